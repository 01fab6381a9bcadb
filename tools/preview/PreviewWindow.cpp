#include "tools/preview/PreviewWindow.h"

#include "catalog/MessageCatalog.h"
#include "common/TraceScope.h"
#include "tools/preview/ImagePages.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char16_t *const zoomKeys[] = {u"preview_sizefit", u"preview_size100", u"preview_size75", u"preview_size50",
                                    u"preview_size25"};

QString text(const char16_t *key) {
    return QString::fromStdU16String(getMessage(getCurrentMessageTable(), key));
}

// Fax pages are often scanned at another vertical than horizontal resolution; shown square they look squashed.
QSize naturalSize(const QImage &image) {
    const int dotsX = image.dotsPerMeterX();
    const int dotsY = image.dotsPerMeterY();
    if (dotsX <= 0 || dotsY <= 0 || dotsX == dotsY)
        return image.size();
    return QSize(image.width(), static_cast<int>(static_cast<qint64>(image.height()) * dotsX / dotsY));
}

} // namespace

PreviewWindow::PreviewWindow(ImagePages &pages, int pageCount, const QString &fileName)
    : pages_(pages), pageCount_(pageCount) {
    setWindowTitle(text(u"preview_title") + " - " + fileName);
    buildControls();
    showPage(0);
}

void PreviewWindow::buildControls() {
    previous_ = new QPushButton(text(u"preview_previous"));
    previous_->setObjectName("previous");
    next_ = new QPushButton(text(u"preview_next"));
    next_->setObjectName("next");
    pageText_ = new QLabel;
    pageText_->setObjectName("page");
    zoom_ = new QComboBox;
    zoom_->setObjectName("zoom");
    for (const char16_t *key : zoomKeys)
        zoom_->addItem(text(key));
    auto *ok = new QPushButton(text(u"preview_ok"));
    ok->setObjectName("ok");
    auto *bar = new QHBoxLayout;
    bar->addWidget(previous_);
    bar->addWidget(pageText_);
    bar->addWidget(next_);
    bar->addSpacing(16);
    bar->addWidget(zoom_);
    bar->addStretch();
    bar->addWidget(ok);

    image_ = new QLabel;
    image_->setObjectName("image");
    image_->setAlignment(Qt::AlignCenter);
    area_ = new QScrollArea;
    area_->setAlignment(Qt::AlignCenter);
    area_->setWidget(image_);
    area_->setWidgetResizable(false);
    // "Fit to window" follows the room the window gives the page.
    area_->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(area_, 1);

    connect(previous_, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(zoom_, &QComboBox::currentIndexChanged, this, [this] { render(); });
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
}

bool PreviewWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == area_->viewport() && event->type() == QEvent::Resize && zoomPercent() == zoomFit)
        render();
    return QWidget::eventFilter(watched, event);
}

int PreviewWindow::zoomPercent() const {
    return zoomPercents[std::max(0, zoom_->currentIndex())];
}

void PreviewWindow::showPage(int index) {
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

void PreviewWindow::render() {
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
