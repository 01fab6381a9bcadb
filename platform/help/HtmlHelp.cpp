/*
 * Splits a request into file and topic, finds or makes the one help window and brings it to the
 * front once the topic is loaded. The window is held in a QPointer, which turns null when Qt
 * deletes it along with its owner, so the next request makes a new one.
 */
#include "platform/help/HtmlHelp.h"

#include "platform/help/HelpWindow.h"

#include <QApplication>
#include <QPointer>

namespace platform {

namespace {

QPointer<HelpWindow> &theWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

// The window goes when the program's event loop ends, owned or not.
void closeWithProgram() {
    static bool connected = false;
    if (connected)
        return;
    connected = true;
    // Connected once, yet it covers later windows too, since the pointer is read only when the
    // signal comes.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { delete theWindow().data(); });
}

HelpWindow *windowOver(QWidget *owner) {
    QPointer<HelpWindow> &window = theWindow();
    if (!window) {
        window = new HelpWindow(owner);
        closeWithProgram();
    } else if (window->parentWidget() != owner) {
        // setParent hides the window, and the flag keeps it top-level; the caller's show() brings
        // it back.
        window->setParent(owner, Qt::Window);
    }
    return window.data();
}

} // namespace

QWidget *htmlHelpDisplayTopic(QWidget *owner, const std::u16string &fileAndTopic) {
    const QString text = QString::fromStdU16String(fileAndTopic);
    // "/a/b.chm::/p.htm" splits at 8 into "/a/b.chm" and "/p.htm". A missing separator or an empty
    // file name is refused below.
    const qsizetype separator = text.lastIndexOf(QStringLiteral("::"));
    if (separator <= 0 || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    const std::string file = text.left(separator).toStdString();
    const std::string topic = text.mid(separator + 2).toStdString();
    HelpWindow *window = windowOver(owner);
    if (!window->showTopic(file, topic))
        return nullptr;
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QWidget *currentHelpWindow() {
    return theWindow().data();
}

} // namespace platform
