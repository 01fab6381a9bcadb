#include "platform/desktop/MessageLoop.h"
#include "platform/desktop/MessageWindow.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

namespace {

class RecordingWindow : public platform::MessageWindow {
public:
    void onTimer(unsigned id) override { ++ticks[id]; }
    void onMessage(unsigned message, std::any &payload) override {
        messages.push_back({message, std::any_cast<int>(payload)});
    }
    void onClose() override { closed = true; }

    std::map<unsigned, int> ticks;
    std::vector<std::pair<unsigned, int>> messages;
    bool closed = false;
};

platform::MessageLoop &loop() {
    static int argc = 1;
    static char name[] = "test_notifier";
    static char *argv[] = {name, nullptr};
    // Never destroyed: Qt, loaded after this, takes its own statics down first at exit.
    static auto *shared = new platform::MessageLoop(argc, argv);
    return *shared;
}

// The notifier makes its window, starts its timer and may get balloons posted from a polling thread before its loop
// runs: all of it happens once the loop comes, messages in the order they were posted.
TEST(MessageWindow, WhatIsAskedBeforeTheLoopRunsHappensOnceItDoes) {
    RecordingWindow window;
    window.setTimer(1, 10);
    window.setTimer(2, 10);
    window.killTimer(2);
    std::thread poster([&] {
        for (int i = 0; i < 5; ++i)
            window.postMessage(0x8064, i);
    });
    poster.join();
    window.postClose();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        loop().processEvents();
        return window.ticks[1] >= 2 && window.closed;
    }));
    EXPECT_EQ(window.messages,
              (std::vector<std::pair<unsigned, int>>{{0x8064, 0}, {0x8064, 1}, {0x8064, 2}, {0x8064, 3}, {0x8064, 4}}));
    EXPECT_EQ(window.ticks.count(2), 0u);
}

} // namespace
