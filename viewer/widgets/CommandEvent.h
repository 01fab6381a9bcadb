// A command sent to the viewer's main window by id, as WM_COMMAND carries it: sent to run now, posted to run
// from the event loop.
#pragma once

#include <QEvent>

class QWidget;

class CommandEvent : public QEvent {
public:
    static constexpr QEvent::Type eventType = static_cast<QEvent::Type>(QEvent::User + 0x0111);
    static constexpr int detailCommand = 32774;
    static constexpr int refreshCommand = 32776;

    explicit CommandEvent(int id) : QEvent(eventType), id(id) {}

    // Runs the command in the window before returning.
    static void send(QWidget *window, int id);
    // Queues the command for the window's event loop.
    static void post(QWidget *window, int id);

    const int id;
};
