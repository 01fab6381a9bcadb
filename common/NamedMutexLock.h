// Ownership of a named mutex, released when the token goes.
#pragma once

#include "platform/NamedLock.h"

class NamedMutexLock {
public:
    NamedMutexLock() = default;
    // Waits on the handle; a token without a handle locks nothing.
    explicit NamedMutexLock(platform::NamedLock handle);
    ~NamedMutexLock();
    NamedMutexLock(NamedMutexLock &&other) noexcept;
    NamedMutexLock &operator=(NamedMutexLock &&other) noexcept;
    NamedMutexLock(const NamedMutexLock &) = delete;
    NamedMutexLock &operator=(const NamedMutexLock &) = delete;

    // Gives the mutex up early; the handle stays open.
    void unlock();
    bool isLocked() const { return owned_; }

private:
    platform::NamedLock handle_;
    bool owned_ = false;
};
