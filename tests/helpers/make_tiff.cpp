// Writes a multi-page fax image as the driver side keeps it: one-bit pages of A4 at 204 x 98 dpi (a standard
// resolution fax), each page showing its number in large letters, so a person sees which page is shown.
//   make_tiff FILE PAGES
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <tiffio.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int width = 1728;
constexpr int height = 1143;

QImage drawPage(int number, int pages) {
    QImage page(width, height, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter painter(&page);
    // Drawn twice as wide as high, as the page's dots are.
    painter.scale(1.0, 98.0 / 204.0);
    painter.setPen(QPen(Qt::black, 6));
    painter.drawRect(80, 80, width - 160, int(height * 204.0 / 98.0) - 160);
    QFont font("DejaVu Sans");
    font.setPixelSize(160);
    painter.setFont(font);
    painter.drawText(QRect(0, 300, width, 300), Qt::AlignCenter, QString("Page %1 of %2").arg(number).arg(pages));
    font.setPixelSize(56);
    painter.setFont(font);
    for (int line = 0; line < 14; ++line)
        painter.drawText(QRect(200, 800 + line * 90, width - 400, 80), Qt::AlignLeft | Qt::AlignVCenter,
                         QString("Line %1 of the sent document, page %2.").arg(line + 1).arg(number));
    return page;
}

bool writePage(TIFF *tiff, const QImage &page, int number, int pages) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 204.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 98.0f);
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, number - 1, pages);
    std::string row((width + 7) / 8, '\0');
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), '\0');
        const uchar *grey = page.constScanLine(y);
        for (int x = 0; x < width; ++x)
            if (grey[x] < 128)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0)
            return false;
    }
    return TIFFWriteDirectory(tiff) == 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int pages = std::atoi(argv[2]);
    TIFF *tiff = TIFFOpen(argv[1], "w");
    if (!tiff || pages < 1)
        return 1;
    bool written = true;
    for (int number = 1; number <= pages && written; ++number)
        written = writePage(tiff, drawPage(number, pages), number, pages);
    TIFFClose(tiff);
    return written ? 0 : 1;
}
