// The pages of one image file (every page of a multi-page TIFF). Each page is read by a reader of its own, so that a
// page that fails leaves nothing broken behind for the next; a page of more than MAX_PAGE_PIXELS, or with a side
// longer than MAX_PAGE_SIDE, is not read.
#pragma once

#include <QImage>
#include <QString>

class ImagePages {
public:
    explicit ImagePages(const QString &path);

    // The page count; 0 when the file is not an image, or when its only page cannot be read.
    int open();
    // The page, or a null image when it cannot be read.
    QImage page(int index) const;

private:
    QString path_;
};
