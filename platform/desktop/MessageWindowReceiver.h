// The Qt object behind a message-only window: receives its posted events and its timer (SetTimer) ticks.
#pragma once

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

namespace platform {

class MessageWindow;

// The Qt object behind a MessageWindow.
class MessageWindowReceiver : public QObject {
    Q_OBJECT
public:
    explicit MessageWindowReceiver(MessageWindow &window) : window_(window) {}

    bool setTimer(unsigned id, int intervalMs);
    void killTimer(unsigned id);

protected:
    bool event(QEvent *event) override;

private:
    MessageWindow &window_;
    std::map<unsigned, std::unique_ptr<QTimer>> timers_;
};

} // namespace platform
