// vr500zkv: shows a printer's fax result history. Started with the command document, inline or after "-f".
#include "common/TraceLog.h"
#include "common/TraceScope.h"
#include "viewer/widgets/FaxHistoryGUIApp.h"

#include <QApplication>

#include <cstdlib>

namespace {

bool isSet(const char *name) {
    const char *value = std::getenv(name);
    return value && *value;
}

// Qt aborts the program when it finds no display to connect to; that start ends like every failed one instead.
bool hasDisplay() {
    return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char **argv) {
    if (!hasDisplay()) {
        registerTraceProvider();
        TRACE_ERROR_IN("main", "No display to show the window on.");
        unregisterTraceProvider();
        return 0;
    }
    // Layout numbers are scaled by the screen's resolution here; Qt must not scale them again.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    FaxHistoryGUIApp app;
    if (!app.InitInstance())
        return app.ExitInstance();
    application.exec();
    return app.ExitInstance();
}
