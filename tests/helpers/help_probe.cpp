// Asks the viewer's help for a topic as the viewer does, from wherever this program is placed (the help archive is
// found beside it). "path PRINTER" prints the help file's path; "extract LANGUAGE ARCHIVE FOLDER" unpacks the
// language's help file from the archive into the folder and prints its path and the most memory the program held; "show
// PRINTER TOPIC [TOPIC...]" shows each topic in the help window and prints whether it was shown, the window's title and
// its first text line; with "--png FILE" last, the screen is saved once the window is up; with "--close-main" last, a
// main window shown first is closed and the program says whether it ended and whether the help window outlived the end.
#include "catalog/MessageCatalog.h"
#include "common/StringUtility.h"
#include "platform/help/HtmlHelp.h"
#include "viewer/Help.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

void printWindow(QWidget *window) {
    const auto *browser = qobject_cast<QTextBrowser *>(window);
    if (!browser) {
        std::printf("window: none\n");
        return;
    }
    const QString text = browser->toPlainText().trimmed();
    std::printf("window: %p\ntitle: %s\ntext: %s\n", static_cast<void *>(window),
                browser->windowTitle().toStdString().c_str(), text.section(QChar('\n'), 0, 0).toStdString().c_str());
}

// This program's own peak (VmHWM): the maximum resident set a parent reads with wait4 counts the memory of the
// process it was started from too.
long peakMemoryKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::atol(line.c_str() + 6);
    return -1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc >= 3 && std::strcmp(argv[1], "path") == 0) {
        std::printf("%s\n", toUtf8(Help().getHelpFilePath(fromUtf8(argv[2]), getUILanguageName())).c_str());
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "extract") == 0) {
        std::printf("%s\n",
                    toUtf8(Help().extractFile(fromUtf8(argv[2]), fromUtf8(argv[3]), fromUtf8(argv[4]))).c_str());
        std::printf("peak memory: %ld KB\n", peakMemoryKb());
        return 0;
    }
    if (argc < 4 || std::strcmp(argv[1], "show") != 0)
        return 2;
    QApplication app(argc, argv);
    Help::setHelpWindow(platform::htmlHelpDisplayTopic);
    std::vector<std::string> topics(argv + 3, argv + argc);
    std::string png;
    if (topics.size() >= 3 && topics[topics.size() - 2] == "--png") {
        png = topics.back();
        topics.resize(topics.size() - 2);
    }
    const bool closeMain = topics.size() >= 2 && topics.back() == "--close-main";
    if (closeMain)
        topics.pop_back();
    QWidget mainWindow;
    if (closeMain)
        mainWindow.show();
    for (const std::string &topic : topics) {
        const bool shown = Help().showHelp(nullptr, fromUtf8(argv[2]), fromUtf8(topic));
        std::printf("shown: %d\n", shown ? 1 : 0);
        printWindow(platform::currentHelpWindow());
    }
    std::fflush(stdout);
    if (closeMain) {
        QTimer::singleShot(100, &mainWindow, &QWidget::close);
        QTimer::singleShot(10000, &app, [&] { app.exit(3); });
        const int code = app.exec();
        std::printf("ended: %d\nhelp window after the end: %s\n", code,
                    platform::currentHelpWindow() ? "open" : "none");
        return 0;
    }
    if (png.empty())
        return 0;
    QTimer::singleShot(1500, &app, [&] {
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(png), "PNG");
        app.quit();
    });
    return app.exec();
}
