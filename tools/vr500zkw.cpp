// Stands in for the image preview program beside the viewer: shows a sent fax image, read-only.
//   vr500zkw IMAGE [readonly]
// Multi-page TIFF (and every other format Qt's image plugins read) is paged with Previous / Next and zoomed to
// 25, 50, 75 or 100 % or to the window. A file that is missing or not an image, or no display to show it on, ends the
// program, nothing shown.
#include "catalog/LanguageLocale.h"
#include "catalog/MessageCatalog.h"
#include "common/TraceLog.h"
#include "common/TraceScope.h"
#include "platform/gui/DisplayStart.h"
#include "platform/gui/QtTranslation.h"
#include "tools/preview/ImagePages.h"
#include "tools/preview/PreviewWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr int exitShown = 0;
constexpr int exitNoImage = 1;
constexpr int exitUsage = 2;

// 800 x 900 at 96 dpi, scaled by the screen's resolution as the viewer's windows are, and never beyond the screen.
QSize initialSize(const QWidget &window) {
    const QScreen *screen = window.screen();
    const double scale = screen ? screen->logicalDotsPerInchX() / 96.0 : 1.0;
    QSize size(static_cast<int>(800 * scale), static_cast<int>(900 * scale));
    if (screen)
        size = size.boundedTo(screen->availableSize() * 0.9);
    return size;
}

// No display to open the window on: the start ends as every failed one does, silently and traced.
int noDisplay(const std::string &reason) {
    TRACE_ERROR_FORMAT("vr500zkw::run", "No display to show the image on: %s", reason.c_str());
    unregisterTraceProvider();
    return exitNoImage;
}

int run(int argc, char **argv) {
    TRACE_FUNCTION("vr500zkw::run");
    if (argc < 2 || argc > 3) {
        TRACE_ERROR_IN("vr500zkw::run", "Usage: vr500zkw IMAGE [readonly].");
        return exitUsage;
    }
    // Sizes are pixels at the screen's own resolution, as in the viewer's windows.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Until the application object stands: Qt would abort a start without a reachable display.
    auto start = std::make_unique<platform::DisplayStart>(noDisplay);
    QApplication application(argc, argv);
    start.reset();
    // Qt's own texts in the language the viewer's catalog chooses.
    const std::string locale = localeOfLanguage(getCurrentLanguageName());
    if (!platform::installQtTranslation(locale))
        TRACE_INFO_FORMAT("vr500zkw::run", "Qt has no translation for \"%s\": its own texts stay English.",
                          locale.c_str());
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
    window.resize(initialSize(window));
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
