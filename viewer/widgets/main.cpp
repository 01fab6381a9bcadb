// vr500zkv: shows a printer's fax result history. Started with the command document, inline or after "-f".
#include "viewer/widgets/FaxHistoryGUIApp.h"

#include <QApplication>

int main(int argc, char **argv) {
    // Layout numbers are scaled by the screen's resolution here; Qt must not scale them again.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    FaxHistoryGUIApp app;
    if (!app.InitInstance())
        return app.ExitInstance();
    application.exec();
    return app.ExitInstance();
}
