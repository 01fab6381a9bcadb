/*
 * Delivers command ids to a window as Qt events.
 */
#include "viewer/widgets/CommandEvent.h"

#include <QCoreApplication>
#include <QWidget>

void CommandEvent::send(QWidget *window, int id) {
    if (!window)
        return;
    CommandEvent event(id);
    QCoreApplication::sendEvent(window, &event);
}

void CommandEvent::post(QWidget *window, int id) {
    // Qt's queue deletes posted events, hence new.
    if (window)
        QCoreApplication::postEvent(window, new CommandEvent(id));
}
