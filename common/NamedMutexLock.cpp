#include "common/NamedMutexLock.h"

#include <utility>

NamedMutexLock::NamedMutexLock(platform::NamedLock handle) : handle_(std::move(handle)) {
    owned_ = handle_.wait();
}

NamedMutexLock::~NamedMutexLock() {
    unlock();
}

NamedMutexLock::NamedMutexLock(NamedMutexLock &&other) noexcept
    : handle_(std::move(other.handle_)), owned_(std::exchange(other.owned_, false)) {}

NamedMutexLock &NamedMutexLock::operator=(NamedMutexLock &&other) noexcept {
    if (this != &other) {
        unlock();
        handle_ = std::move(other.handle_);
        owned_ = std::exchange(other.owned_, false);
    }
    return *this;
}

// Releases at most once, so a later release never gives up what another token of the same thread holds.
void NamedMutexLock::unlock() {
    if (owned_)
        handle_.release();
    owned_ = false;
}
