// Stands in for a hidden message-only window: timers and messages posted from any thread, handled on the thread
// that runs the message loop. A window made before the loop runs keeps its timers and messages until it does.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class Desktop;
class DesktopBackend;
class WindowBackend;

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
    friend class Desktop;
    // What was asked of the window before the loop came.
    struct Posted {
        bool close = false;
        unsigned message = 0;
        std::any payload;
    };

    void attach(DesktopBackend &desktop);

    std::mutex mutex_;
    std::unique_ptr<WindowBackend> backend_;
    std::map<unsigned, int> waitingTimers_;
    std::vector<Posted> waitingPosts_;
};

} // namespace platform
