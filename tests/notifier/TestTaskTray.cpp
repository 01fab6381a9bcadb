/*
 * Runs a TaskTray against a session bus made anew for each test and checks, from what a
 * notification recorder on that bus noted, that queued balloons come out singly and in order. Each
 * test queues its records and then pumps the process-wide message loop until the tray reports
 * itself empty. The recorder's mode decides how a balloon ends: by itself, by a click or not at
 * all.
 */
#include "notifier/TaskTray.h"
#include "platform/desktop/MessageLoop.h"
#include "tests/SessionBus.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace testsupport;

namespace {

class TaskTrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus_ = std::make_unique<SessionBus>();
        bus_->exportToProcess();
    }

    // One loop serves the whole test process, while the bus changes with each test. The arguments
    // are static too, so they outlive the loop that was given them.
    static platform::MessageLoop &loop() {
        static int argc = 1;
        static char name[] = "test_notifier";
        static char *argv[] = {name, nullptr};
        // Never destroyed: Qt, loaded after this, takes its own statics down first at exit.
        static auto *shared = new platform::MessageLoop(argc, argv);
        return *shared;
    }

    // The tray moves on only while events are processed, so each poll pumps the loop before it
    // looks at the condition.
    bool runUntil(const std::function<bool()> &condition, int limitMs = 15000) {
        return waitUntil(
            [&] {
                loop().processEvents();
                return condition();
            },
            limitMs);
    }

    static NotifyRecord record(int icon, const std::u16string &text) { return NotifyRecord{icon, u"Office Fax", text}; }

    std::unique_ptr<SessionBus> bus_;
};

// Each balloon is shown only after the one before it has ended.
void expectOneAtATime(const std::vector<Json::Value> &records, size_t count) {
    std::vector<int> shown;
    // The id of the balloon on show, 0 for none. The records notify 1, closed 1, notify 2 pass;
    // notify 1, notify 2 fails at the second. An end signalled for another id leaves it as it is.
    int open = 0;
    for (const auto &r : records) {
        if (r["event"].asString() == "notify") {
            EXPECT_EQ(open, 0) << "a balloon was shown while another was on show";
            open = r["id"].asInt();
            shown.push_back(open);
        } else if ((r["event"].asString() == "closed" || r["event"].asString() == "close_request") &&
                   r["id"].asInt() == open) {
            open = 0;
        }
    }
    EXPECT_EQ(shown.size(), count);
}

TEST_F(TaskTrayTest, QueuedBalloonsAreShownOneAtATimeInOrder) {
    NotificationRecorder recorder(*bus_, "expire", 150);
    TaskTray tray(300);
    EXPECT_TRUE(tray.empty());
    // The icon numbers 1, 2 and 3 must reach the service as the information, warning and error
    // icon names checked below.
    tray.addNotify(record(1, u"Completed"));
    tray.addNotify(record(2, u"Failed"));
    tray.addNotify(record(3, u"Failed again"));
    EXPECT_FALSE(tray.empty());
    ASSERT_TRUE(runUntil([&] { return tray.empty(); }));
    const auto shown = recorder.notifications();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0]["summary"].asString(), "Office Fax");
    EXPECT_EQ(shown[0]["body"].asString(), "Completed");
    EXPECT_EQ(shown[0]["icon"].asString(), "dialog-information");
    EXPECT_EQ(shown[1]["icon"].asString(), "dialog-warning");
    EXPECT_EQ(shown[2]["body"].asString(), "Failed again");
    EXPECT_EQ(shown[2]["icon"].asString(), "dialog-error");
    EXPECT_EQ(shown[0]["app_name"].asString(), "Mirrane");
    expectOneAtATime(recorder.records(), 3);
}

TEST_F(TaskTrayTest, OnlyTheBalloonOnShowAdvancesTheQueueAndOnlyOnce) {
    // A click brings both ActionInvoked and NotificationClosed, and other clients' ids are signalled too.
    NotificationRecorder recorder(*bus_, "click", 100, true);
    TaskTray tray(300);
    for (int i = 0; i < 3; ++i)
        tray.addNotify(record(1, u"balloon " + std::u16string(1, u'1' + i)));
    ASSERT_TRUE(runUntil([&] { return tray.empty(); }));
    expectOneAtATime(recorder.records(), 3);
}

TEST_F(TaskTrayTest, BalloonThatNeverEndsStillLeavesTheQueue) {
    // No end is ever reported here, so the second balloon appears only if the tray gives up on the
    // first by itself.
    NotificationRecorder recorder(*bus_, "ignore");
    TaskTray tray(100);
    tray.addNotify(record(1, u"stuck"));
    tray.addNotify(record(3, u"next"));
    ASSERT_TRUE(runUntil([&] { return tray.empty(); }));
    EXPECT_EQ(recorder.notifications().size(), 2u);
}

TEST_F(TaskTrayTest, WithoutANotificationServiceTheQueueStillEmpties) {
    // With no recorder on the bus nobody answers the tray, and the record must still leave the
    // queue.
    TaskTray tray(100);
    tray.addNotify(record(1, u"nobody sees this"));
    ASSERT_TRUE(runUntil([&] { return tray.empty(); }));
}

} // namespace
