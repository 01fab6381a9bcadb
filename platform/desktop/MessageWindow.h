// Stands in for a hidden message-only window: timers and messages posted from any thread, handled on the thread
// that runs the message loop.
#pragma once

#include <any>
#include <memory>

namespace platform {

class MessageWindowReceiver;

class MessageWindow {
public:
    MessageWindow();
    virtual ~MessageWindow();
    MessageWindow(const MessageWindow &) = delete;
    MessageWindow &operator=(const MessageWindow &) = delete;

    bool setTimer(unsigned id, int intervalMs);
    void killTimer(unsigned id);
    // Thread-safe. The payload is destroyed with the message when the window goes before it is handled.
    bool postMessage(unsigned message, std::any payload);
    // Asks the loop to call onClose on the window's thread.
    void postClose();

    virtual void onTimer(unsigned id) { (void)id; }
    virtual void onMessage(unsigned message, std::any &payload) {
        (void)message;
        (void)payload;
    }
    virtual void onClose() {}

private:
    std::unique_ptr<MessageWindowReceiver> receiver_;
};

} // namespace platform
