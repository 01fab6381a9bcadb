// A read-only window over the pages of an image: Previous / Next with "page N / M", zoom to 25, 50, 75 or 100 %
// or to the window, and OK to close. A page that cannot be read is shown as a plain grey page. Its texts come from
// the message catalog.
#pragma once

#include <QImage>
#include <QWidget>

class ImagePages;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

class PreviewWindow : public QWidget {
public:
    // Zoom choices in the order of the box; 0 stands for "fit to window".
    static constexpr int zoomFit = 0;
    static constexpr int zoomPercents[] = {zoomFit, 100, 75, 50, 25};

    // pageCount as ImagePages::open gives it; pages must outlive the window.
    PreviewWindow(ImagePages &pages, int pageCount, const QString &fileName);

    int currentPage() const { return page_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    int zoomPercent() const;
    void showPage(int index);
    void render();

    ImagePages &pages_;
    int pageCount_;
    int page_ = 0;
    QImage current_;
    QPushButton *previous_ = nullptr;
    QPushButton *next_ = nullptr;
    QLabel *pageText_ = nullptr;
    QComboBox *zoom_ = nullptr;
    QLabel *image_ = nullptr;
    QScrollArea *area_ = nullptr;
};
