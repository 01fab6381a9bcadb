/*
 * Holds a window's requests until a backend exists, then passes them on. Without a backend, timers
 * and posts collect in the waiting containers until Desktop::start calls attach, which replays
 * them. Requests test backend_ under mutex_, so each goes either to the containers or to the
 * backend.
 */
#include "platform/desktop/MessageWindow.h"

#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopBackend.h"

namespace platform {

MessageWindow::MessageWindow() {
    if (DesktopBackend *desktop = Desktop::join(*this))
        backend_ = desktop->makeWindow(*this);
}

MessageWindow::~MessageWindow() {
    // Leaving Desktop's queue comes first, so that a later start does not find a pointer to a
    // destroyed window.
    Desktop::remove(*this);
    // Messages still queued for the window go with its backend.
    const std::lock_guard<std::mutex> lock(mutex_);
    backend_.reset();
}

// Before attach a repeated id keeps its last interval: id 1 at 500 and then at 200 starts once, at
// 200.
bool MessageWindow::setTimer(unsigned id, int intervalMs) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (backend_)
        backend_->setTimer(id, intervalMs);
    else
        waitingTimers_[id] = intervalMs;
    return true;
}

void MessageWindow::killTimer(unsigned id) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (backend_)
        backend_->killTimer(id);
    else
        waitingTimers_.erase(id);
}

bool MessageWindow::postMessage(unsigned message, std::any payload) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (backend_)
        backend_->post(message, std::move(payload));
    else
        waitingPosts_.push_back({false, message, std::move(payload)});
    return true;
}

// Shares the queue with messages, so a close keeps its place among them.
void MessageWindow::postClose() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (backend_)
        backend_->postClose();
    else
        waitingPosts_.push_back({true, 0, {}});
}

// Timers start counting now; messages keep the order in which they were posted.
void MessageWindow::attach(DesktopBackend &desktop) {
    // Held through the whole replay: a message posted meanwhile from another thread waits and
    // lands behind the older ones.
    const std::lock_guard<std::mutex> lock(mutex_);
    backend_ = desktop.makeWindow(*this);
    for (const auto &[id, intervalMs] : waitingTimers_)
        backend_->setTimer(id, intervalMs);
    for (auto &posted : waitingPosts_) {
        if (posted.close)
            backend_->postClose();
        else
            backend_->post(posted.message, std::move(posted.payload));
    }
    waitingTimers_.clear();
    waitingPosts_.clear();
}

} // namespace platform
