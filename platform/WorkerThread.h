// Stands in for CreateThread with a stack size: a joinable thread with a small stack of its own. Many such threads
// share a few malloc arenas instead of one arena each, so a process with a hundred of them stays small.
#pragma once

#include <cstddef>
#include <functional>
#include <pthread.h>

namespace platform {

class WorkerThread {
public:
    WorkerThread() = default;
    // Joins a thread that was started and not joined.
    ~WorkerThread();
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Runs body on a new thread with a stack of stackBytes; false when it cannot be made or one was started before.
    bool start(std::function<void()> body, std::size_t stackBytes);
    // True from a successful start until join.
    bool joinable() const { return started_; }
    void join();

private:
    pthread_t handle_{};
    bool started_ = false;
};

} // namespace platform
