// The Qt object behind a message-only window: receives its posted events and its timer (SetTimer) ticks.
#pragma once

#include "platform/desktop/DesktopBackend.h"

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

namespace platform {

class MessageWindow;

// The Qt object behind a MessageWindow.
class MessageWindowReceiver : public QObject, public WindowBackend {
    Q_OBJECT
public:
    explicit MessageWindowReceiver(MessageWindow &window) : window_(window) {}

    void setTimer(unsigned id, int intervalMs) override;
    void killTimer(unsigned id) override;
    void post(unsigned message, std::any payload) override;
    void postClose() override;

protected:
    bool event(QEvent *event) override;

private:
    MessageWindow &window_;
    std::map<unsigned, std::unique_ptr<QTimer>> timers_;
};

} // namespace platform
