/*
 * Swaps Qt's message handler for as long as a DisplayStart lives, with the state in the file-wide
 * current. The constructor installs holdMessage, which queues copies of the messages; the
 * destructor puts the previous handler back and replays them in order. A fatal message ends the
 * process inside the handler instead, so nothing is replayed then.
 */
#include "platform/gui/DisplayStart.h"

#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// Owns its strings, since the pointers in a QMessageLogContext need not outlive the handler call.
struct HeldMessage {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

// One start at a time: the application object is made once, on the main thread.
struct Start {
    DisplayStart::NoDisplay noDisplay = nullptr;
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> held;
};
Start *current = nullptr;

std::string reasonOf(const std::vector<HeldMessage> &held, const QString &fatal) {
    QString reason;
    for (const HeldMessage &message : held)
        reason += message.text + QStringLiteral(" | ");
    reason += fatal;
    // Line breaks and runs of spaces become single spaces: held "a" and fatal "b\n" give "a | b".
    return reason.simplified().toStdString();
}

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (!current)
        return;
    if (type == QtFatalMsg) {
        // Qt would abort right after this: the program ends as its own failed starts do.
        std::_Exit(current->noDisplay(reasonOf(current->held, text)));
    }
    current->held.push_back({type, context.file ? context.file : "", context.line,
                             context.function ? context.function : "", context.category ? context.category : "", text});
}

} // namespace

DisplayStart::DisplayStart(NoDisplay noDisplay) {
    current = new Start{noDisplay, nullptr, {}};
    // current is set first, because holdMessage drops whatever arrives while it is null.
    current->previous = qInstallMessageHandler(holdMessage);
}

DisplayStart::~DisplayStart() {
    Start *ended = current;
    current = nullptr;
    qInstallMessageHandler(ended->previous);
    for (const HeldMessage &message : ended->held) {
        const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                         message.category.c_str());
        if (ended->previous)
            ended->previous(message.type, context, message.text);
    }
    delete ended;
}

} // namespace platform
