#include "tools/preview/PreviewWindow.h"

#include "catalog/MessageCatalog.h"
#include "common/TraceScope.h"
#include "tools/preview/ImagePages.h"
#include "tools/preview/PageSize.h"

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

// What stands for a page that cannot be read: a plain grey sheet of A4 at a fax page's width.
QImage greyPage() {
    QImage page(1728, 2444, QImage::Format_Grayscale8);
    page.fill(Qt::lightGray);
    return page;
}

// Smooth scaling of a one-bit page needs grey levels to draw its thin lines. A page of more than 32 bits a pixel is
// scaled at 32, so that a shown page takes at most 4 bytes a pixel.
QImage scaledPage(const QImage &page, QSize shown) {
    QImage source = page;
    if (page.depth() == 1)
        source = page.convertToFormat(QImage::Format_Grayscale8);
    else if (page.depth() > 32)
        source =
            page.convertToFormat(page.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return source.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    current_ = pages_.page(index);
    if (current_.isNull()) {
        TRACE_ERROR_IN("PreviewWindow::showPage", "The page cannot be read; it is shown grey.");
        current_ = greyPage();
    }
    page_ = index;
    pageText_->setText(QString("%1 %2 / %3").arg(text(u"preview_page")).arg(page_ + 1).arg(pageCount_));
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < pageCount_);
    render();
}

void PreviewWindow::render() {
    const QSize natural = naturalPageSize(current_.size(), current_.dotsPerMeterX(), current_.dotsPerMeterY());
    const QSize shown = shownPageSize(natural, zoomPercent(), area_->viewport()->size());
    // The page shown before is let go first: two large pages at once could take twice the memory.
    image_->clear();
    image_->setPixmap(QPixmap::fromImage(scaledPage(current_, shown)));
    image_->resize(shown);
}
