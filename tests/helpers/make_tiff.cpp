// Writes a multi-page fax image as the driver side keeps it: one-bit pages of A4 at 204 x 98 dpi (a standard
// resolution fax), each page showing its number in large letters, so a person sees which page is shown. Each
// PAGE:FIELD=VALUE damages a page (counted from 1): its stated resolution (xres, yres, in dots per inch) or its bits
// per sample (bits, set once the page is written, as a G4 page cannot be written with another).
//   make_tiff FILE PAGES [PAGE:FIELD=VALUE]...
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <tiffio.h>

#include <cstdlib>
#include <map>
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

struct Damage {
    float xres = 204.0f;
    float yres = 98.0f;
    int bits = 0; // 0: as written
};

// "2:bits=10825" into damages[2]; false when the text is no damage.
bool parseDamage(const std::string &text, std::map<int, Damage> &damages) {
    const size_t colon = text.find(':');
    const size_t equals = text.find('=');
    if (colon == std::string::npos || equals == std::string::npos || equals < colon)
        return false;
    Damage &damage = damages[std::atoi(text.c_str())];
    const std::string field = text.substr(colon + 1, equals - colon - 1);
    const char *value = text.c_str() + equals + 1;
    if (field == "xres")
        damage.xres = std::strtof(value, nullptr);
    else if (field == "yres")
        damage.yres = std::strtof(value, nullptr);
    else if (field == "bits")
        damage.bits = std::atoi(value);
    else
        return false;
    return true;
}

// The page's directory written anew with the damaged bits per sample.
bool damageBits(const char *path, int number, int bits) {
    TIFF *tiff = TIFFOpen(path, "r+");
    if (!tiff)
        return false;
    const bool done = TIFFSetDirectory(tiff, static_cast<tdir_t>(number - 1)) == 1 &&
                      TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits) == 1 && TIFFRewriteDirectory(tiff) == 1;
    TIFFClose(tiff);
    return done;
}

bool writePage(TIFF *tiff, const QImage &page, int number, int pages, const Damage &damage) {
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
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, damage.xres);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, damage.yres);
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
    std::map<int, Damage> damages;
    if (argc < 3)
        return 2;
    for (int i = 3; i < argc; ++i)
        if (!parseDamage(argv[i], damages))
            return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int pages = std::atoi(argv[2]);
    TIFF *tiff = TIFFOpen(argv[1], "w");
    if (!tiff || pages < 1)
        return 1;
    bool written = true;
    for (int number = 1; number <= pages && written; ++number)
        written = writePage(tiff, drawPage(number, pages), number, pages, damages[number]);
    TIFFClose(tiff);
    for (const auto &[number, damage] : damages)
        written = written && (damage.bits == 0 || damageBits(argv[1], number, damage.bits));
    return written ? 0 : 1;
}
