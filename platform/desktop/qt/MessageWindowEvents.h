// The Qt events that stand in for messages posted to a message-only window (PostMessageW) and its close.
#pragma once

#include <QEvent>

#include <any>

namespace platform {

QEvent::Type postedEventType();
QEvent::Type closeEventType();

// A message posted to a MessageWindow with its payload.
class PostedEvent : public QEvent {
public:
    PostedEvent(unsigned message, std::any payload)
        : QEvent(postedEventType()), message(message), payload(std::move(payload)) {}
    unsigned message;
    std::any payload;
};

} // namespace platform
