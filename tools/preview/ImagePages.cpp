#include "tools/preview/ImagePages.h"

#include "tools/preview/PageSize.h"

#include <QImageReader>

#include <algorithm>

namespace {

// Qt counts at least 4 bytes a pixel against the limit, whatever the page's depth.
constexpr int ALLOCATION_LIMIT_MB = static_cast<int>(MAX_PAGE_PIXELS * 4 / (1024 * 1024));

bool withinSides(QSize size) {
    return size.width() <= MAX_PAGE_SIDE && size.height() <= MAX_PAGE_SIDE;
}

} // namespace

ImagePages::ImagePages(const QString &path) : path_(path) {}

int ImagePages::open() {
    QImageReader reader(path_);
    const int count = reader.supportsAnimation() ? 1 : std::max(1, reader.imageCount());
    // A damaged first page hides no other: the window opens on its grey page.
    return count > 1 || !page(0).isNull() ? count : 0;
}

QImage ImagePages::page(int index) const {
    QImageReader reader(path_);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(ALLOCATION_LIMIT_MB);
    if ((index > 0 && !reader.jumpToImage(index)) || !withinSides(reader.size()))
        return {};
    const QImage image = reader.read();
    return withinSides(image.size()) ? image : QImage();
}
