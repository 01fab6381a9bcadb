// A machine-wide mutex "Global\" + name that every user can open, and whether this construction created it.
#pragma once

#include "common/NamedMutexLock.h"
#include "platform/NamedLock.h"

#include <string>

class NamedMutex {
public:
    explicit NamedMutex(const std::u16string &name);
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    bool isCreated() const { return created_; }
    // Waits until this thread owns the mutex; a mutex without a handle locks nothing.
    NamedMutexLock lock();

private:
    std::u16string name_;
    platform::NamedLock handle_;
    bool created_ = false;
};
