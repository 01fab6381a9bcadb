#include "tools/preview/ImagePages.h"

#include <algorithm>

ImagePages::ImagePages(const QString &path) : reader_(path) {
    reader_.setAutoTransform(true);
}

int ImagePages::open() {
    // Counted before the first read: the TIFF plugin counts from the start of the file.
    const int count = reader_.supportsAnimation() ? 1 : std::max(1, reader_.imageCount());
    return page(0).isNull() ? 0 : count;
}

QImage ImagePages::page(int index) {
    if (const auto found = pages_.find(index); found != pages_.end())
        return found->second;
    if (index > 0 && !reader_.jumpToImage(index))
        return {};
    const QImage image = reader_.read();
    if (!image.isNull())
        pages_[index] = image;
    return image;
}
