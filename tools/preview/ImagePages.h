// The pages of one image file (every page of a multi-page TIFF), each read when first asked for.
#pragma once

#include <QImage>
#include <QImageReader>
#include <QString>

#include <map>

class ImagePages {
public:
    explicit ImagePages(const QString &path);

    // The page count when the first page can be read, else 0.
    int open();
    // The page, or a null image when it cannot be read.
    QImage page(int index);

private:
    QImageReader reader_;
    std::map<int, QImage> pages_;
};
