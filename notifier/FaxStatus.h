// The notifier's hidden window: owns the tray, the printer's history and the instance server, runs the timer that
// drains forwarded command lines and ends the program when nothing is left to watch or show.
#pragma once

#include "notifier/FaxStatusServer.h"
#include "notifier/NotifyRecord.h"
#include "notifier/TaskTray.h"
#include "platform/desktop/MessageWindow.h"
#include "source/FaxHistory.h"
#include "source/JobInfo.h"

#include <atomic>
#include <memory>
#include <string>

class FaxStatus : public platform::MessageWindow {
public:
    static constexpr unsigned WM_MYMESSAGE = 0x8064;
    static constexpr unsigned TIMER_ID = 1;

    // Throws std::runtime_error when the printer's history cannot be created.
    FaxStatus(const std::string &printerName, std::unique_ptr<FaxStatusServer> server);
    ~FaxStatus() override;

    // True when the job is stored (or nothing was to be stored).
    bool addJob(const JobInfo &job);
    void updateJob(const std::string &trackid);
    // Runs on a polling thread.
    void onJobStatusChange(const std::string &trackid, const FieldMap &change);

    void onTimer(unsigned id) override;
    void onMessage(unsigned message, std::any &payload) override;
    void onClose() override;

    // The balloon title: the printer name cut to 47 units, never inside a surrogate pair.
    static std::u16string balloonTitle(const std::string &printerName);
    static NotifyRecord makeRecord(const std::string &printerName, const std::string &status);

private:
    void OnCreate();
    void OnTimer();
    void OnMyMessage(std::any &payload);
    void OnDestroy();
    void carryOut(const std::u16string &commandLine);

    std::string printerName;
    unsigned timerId = 0;
    std::unique_ptr<TaskTray> tray;
    std::unique_ptr<FaxHistory> history;
    std::unique_ptr<FaxStatusServer> server;
    // Balloon records posted by polling threads and not yet taken by the tray: they keep the notifier alive.
    std::atomic<int> pendingRecords{0};
};
