#include "platform/WorkerThread.h"

#include <limits.h>
#include <malloc.h>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// glibc gives every thread that allocates an arena of its own; the threads made here allocate little, and one at a
// time mostly, so a few arenas for the whole process are enough.
constexpr int ARENA_LIMIT = 2;

void boundArenas() {
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_ARENA_MAX, ARENA_LIMIT); });
}

void *run(void *argument) {
    const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()> *>(argument));
    (*body)();
    return nullptr;
}

} // namespace

WorkerThread::~WorkerThread() {
    join();
}

bool WorkerThread::start(std::function<void()> body, std::size_t stackBytes) {
    if (started_ || !body)
        return false;
    boundArenas();
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    const auto least = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    const bool sized = pthread_attr_setstacksize(&attributes, stackBytes < least ? least : stackBytes) == 0;
    auto *argument = new std::function<void()>(std::move(body));
    started_ = sized && pthread_create(&handle_, &attributes, &run, argument) == 0;
    pthread_attr_destroy(&attributes);
    if (!started_)
        delete argument;
    return started_;
}

void WorkerThread::join() {
    if (!started_)
        return;
    pthread_join(handle_, nullptr);
    started_ = false;
}

} // namespace platform
