// vr500zkv: shows a printer's fax result history. Started with the command document, inline or after "-f".
#include "common/TraceLog.h"
#include "common/TraceScope.h"
#include "platform/gui/DisplayStart.h"
#include "viewer/widgets/FaxHistoryGUIApp.h"

#include <QApplication>

#include <memory>

namespace {

// No display to open the window on: the start ends as every failed one does, silently and traced.
int noDisplay(const std::string &reason) {
    registerTraceProvider();
    TRACE_ERROR_FORMAT("main", "No display to show the window on: %s", reason.c_str());
    unregisterTraceProvider();
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // Layout numbers are scaled by the screen's resolution here; Qt must not scale them again.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Until the application object stands: Qt would abort a start without a reachable display.
    auto start = std::make_unique<platform::DisplayStart>(noDisplay);
    QApplication application(argc, argv);
    start.reset();
    FaxHistoryGUIApp app;
    if (!app.InitInstance())
        return app.ExitInstance();
    application.exec();
    return app.ExitInstance();
}
