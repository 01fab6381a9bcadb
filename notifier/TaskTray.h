// The notifier's balloons, one at a time in arrival order; the front of the queue is the balloon on show.
#pragma once

#include "notifier/NotifyRecord.h"
#include "platform/desktop/MessageWindow.h"
#include "platform/desktop/NotificationArea.h"

#include <cstdint>
#include <deque>

class TaskTray : public platform::MessageWindow {
public:
    // balloonTimeoutMs: how long a balloon stays; one that never reports its end is dropped after a bound.
    explicit TaskTray(int balloonTimeoutMs);
    ~TaskTray() override;

    void addNotify(const NotifyRecord &record);
    bool empty() const;
    void sendNotify(const NotifyRecord &record);
    void close();

    void OnTrayNotify(uint32_t id, platform::NotificationArea::Event event);
    void onTimer(unsigned id) override;

private:
    void advance();

    platform::NotificationArea area_;
    std::deque<NotifyRecord> queue_;
    uint32_t shownId_ = 0;
    int balloonTimeoutMs_;
};
