/*
 * Exercises a thread wrapper with real threads: its stack size, its refusal of a second start
 * before the join, and its wait for a running body when the owner goes out of scope.
 */
#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <thread>

namespace {

std::size_t ownStackSize() {
    pthread_attr_t attributes;
    std::size_t size = 0;
    // A failed query leaves the size at 0, which the caller's comparison then reports.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
    }
    return size;
}

TEST(WorkerThread, RunsItsBodyOnAThreadWithTheAskedStackOnce) {
    platform::WorkerThread worker;
    EXPECT_FALSE(worker.joinable());
    std::thread::id ranOn;
    std::size_t stack = 0;
    ASSERT_TRUE(worker.start(
        [&] {
            ranOn = std::this_thread::get_id();
            stack = ownStackSize();
        },
        256 * 1024));
    EXPECT_TRUE(worker.joinable());
    // One thread per object, as a poller starts at most one.
    EXPECT_FALSE(worker.start([] {}, 256 * 1024));
    // The join must precede the reads of ranOn and stack, which the body writes without a lock.
    worker.join();
    EXPECT_FALSE(worker.joinable());
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(stack, 256u * 1024);
}

TEST(WorkerThread, TheOwnerJoinsAThreadStillRunning) {
    std::atomic<bool> ended{false};
    {
        // The inner scope ends right after the start, so the check below relies on destruction
        // waiting out the 50 ms sleep.
        platform::WorkerThread worker;
        ASSERT_TRUE(worker.start(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                ended = true;
            },
            64 * 1024));
    }
    EXPECT_TRUE(ended);
}

} // namespace
