// Stands in for the image preview program beside the viewer: shows a sent fax image, read-only.
//   vr500zkw IMAGE [readonly]
// Multi-page TIFF (and every other format Qt's image plugins read) is paged with Previous / Next and zoomed to
// 25, 50, 75 or 100 % or to the window. A file that is missing or not an image ends the program, nothing shown.
#include "catalog/MessageCatalog.h"
#include "common/TraceLog.h"
#include "common/TraceScope.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <map>
#include <string>

namespace {

constexpr int exitShown = 0;
constexpr int exitNoImage = 1;
constexpr int exitUsage = 2;
// Zoom choices in the order of the box; 0 stands for "fit to window".
constexpr int zoomFit = 0;
const int zoomPercents[] = {zoomFit, 100, 75, 50, 25};
const char16_t *const zoomKeys[] = {u"preview_sizefit", u"preview_size100", u"preview_size75", u"preview_size50",
                                    u"preview_size25"};

QString text(const char16_t *key) {
    return QString::fromStdU16String(getMessage(getCurrentMessageTable(), key));
}

// The pages of one image file, read when first shown.
class ImagePages {
public:
    explicit ImagePages(const QString &path) : reader_(path) { reader_.setAutoTransform(true); }

    // The page count when the first page can be read, else 0.
    int open() {
        // Counted before the first read: the TIFF plugin counts from the start of the file.
        const int count = reader_.supportsAnimation() ? 1 : std::max(1, reader_.imageCount());
        return page(0).isNull() ? 0 : count;
    }
    QImage page(int index) {
        if (const auto found = pages_.find(index); found != pages_.end())
            return found->second;
        if (index > 0 && !reader_.jumpToImage(index))
            return {};
        const QImage image = reader_.read();
        if (!image.isNull())
            pages_[index] = image;
        return image;
    }

private:
    QImageReader reader_;
    std::map<int, QImage> pages_;
};

// Fax pages are often scanned at another vertical than horizontal resolution; shown square they look squashed.
QSize naturalSize(const QImage &image) {
    const int dotsX = image.dotsPerMeterX();
    const int dotsY = image.dotsPerMeterY();
    if (dotsX <= 0 || dotsY <= 0 || dotsX == dotsY)
        return image.size();
    return QSize(image.width(), static_cast<int>(static_cast<qint64>(image.height()) * dotsX / dotsY));
}

// The scroll area tells the window when its room changes, so "fit to window" follows the window's size.
class PageArea : public QScrollArea {
public:
    std::function<void()> resized;

protected:
    void resizeEvent(QResizeEvent *event) override {
        QScrollArea::resizeEvent(event);
        if (resized)
            resized();
    }
};

class PreviewWindow : public QWidget {
public:
    PreviewWindow(ImagePages &pages, int pageCount, const QString &fileName) : pages_(pages), pageCount_(pageCount) {
        setWindowTitle(text(u"preview_title") + " - " + fileName);
        buildControls();
        showPage(0);
    }

private:
    void buildControls() {
        previous_ = new QPushButton(text(u"preview_previous"));
        next_ = new QPushButton(text(u"preview_next"));
        pageText_ = new QLabel;
        zoom_ = new QComboBox;
        for (const char16_t *key : zoomKeys)
            zoom_->addItem(text(key));
        auto *ok = new QPushButton(text(u"preview_ok"));
        auto *bar = new QHBoxLayout;
        bar->addWidget(previous_);
        bar->addWidget(pageText_);
        bar->addWidget(next_);
        bar->addSpacing(16);
        bar->addWidget(zoom_);
        bar->addStretch();
        bar->addWidget(ok);

        image_ = new QLabel;
        image_->setAlignment(Qt::AlignCenter);
        area_ = new PageArea;
        area_->setAlignment(Qt::AlignCenter);
        area_->setWidget(image_);
        area_->setWidgetResizable(false);
        area_->resized = [this] {
            if (zoomPercent() == zoomFit)
                render();
        };

        auto *layout = new QVBoxLayout(this);
        layout->addLayout(bar);
        layout->addWidget(area_, 1);

        connect(previous_, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
        connect(next_, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
        connect(zoom_, &QComboBox::currentIndexChanged, this, [this] { render(); });
        connect(ok, &QPushButton::clicked, this, &QWidget::close);
    }

    int zoomPercent() const { return zoomPercents[std::max(0, zoom_->currentIndex())]; }

    void showPage(int index) {
        TRACE_FUNCTION("PreviewWindow::showPage");
        if (index < 0 || index >= pageCount_)
            return;
        const QImage image = pages_.page(index);
        if (image.isNull()) {
            TRACE_ERROR_IN("PreviewWindow::showPage", "The page cannot be read.");
            return;
        }
        page_ = index;
        current_ = image;
        pageText_->setText(QString("%1 %2 / %3").arg(text(u"preview_page")).arg(page_ + 1).arg(pageCount_));
        previous_->setEnabled(page_ > 0);
        next_->setEnabled(page_ + 1 < pageCount_);
        render();
    }

    void render() {
        const QSize natural = naturalSize(current_);
        QSize shown;
        if (zoomPercent() == zoomFit)
            shown = natural.scaled(area_->viewport()->size(), Qt::KeepAspectRatio);
        else
            shown = natural * (zoomPercent() / 100.0);
        shown = shown.expandedTo(QSize(1, 1));
        // Smooth scaling of a one-bit page needs grey levels to draw its thin lines.
        const QImage grey = current_.depth() == 1 ? current_.convertToFormat(QImage::Format_Grayscale8) : current_;
        image_->setPixmap(QPixmap::fromImage(grey.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        image_->resize(shown);
    }

    ImagePages &pages_;
    int pageCount_;
    int page_ = 0;
    QImage current_;
    QPushButton *previous_ = nullptr;
    QPushButton *next_ = nullptr;
    QLabel *pageText_ = nullptr;
    QComboBox *zoom_ = nullptr;
    QLabel *image_ = nullptr;
    PageArea *area_ = nullptr;
};

int run(int argc, char **argv) {
    TRACE_FUNCTION("vr500zkw::run");
    if (argc < 2 || argc > 3) {
        TRACE_ERROR_IN("vr500zkw::run", "Usage: vr500zkw IMAGE [readonly].");
        return exitUsage;
    }
    // Sizes are pixels at the screen's own resolution, as in the viewer's windows.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QFileInfo file(path);
    if (!file.isFile()) {
        TRACE_ERROR_IN("vr500zkw::run", "The image file does not exist.");
        return exitNoImage;
    }
    ImagePages pages(path);
    const int pageCount = pages.open();
    if (pageCount == 0) {
        TRACE_ERROR_IN("vr500zkw::run", "The file is not an image that can be read.");
        return exitNoImage;
    }
    PreviewWindow window(pages, pageCount, file.fileName());
    window.resize(800, 900);
    window.show();
    application.exec();
    return exitShown;
}

} // namespace

int main(int argc, char **argv) {
    registerTraceProvider();
    int result = exitNoImage;
    try {
        result = run(argc, argv);
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("vr500zkw::main");
    }
    unregisterTraceProvider();
    return result;
}
