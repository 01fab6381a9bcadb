// The widget tests run in one application object per process, offscreen, with Qt's own high-dpi scaling off as in
// the viewer and with its help window; the screen's dpi comes from QT_FONT_DPI (96 unless set).
#include "platform/help/HtmlHelp.h"
#include "viewer/Help.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // The expected texts are the English ones, whatever language the caller uses.
    qputenv("LC_ALL", "en_US.UTF-8");
    // Qt's own settings (the folder picker's) stay out of the user's configuration.
    QTemporaryDir configuration;
    qputenv("XDG_CONFIG_HOME", configuration.path().toLocal8Bit());
    QApplication application(argc, argv);
    // As the viewer does: help topics open in the help window of platform/help.
    Help::setHelpWindow(platform::htmlHelpDisplayTopic);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
