// A machine-wide mutex "Global\" + name that every user can open, and whether this construction created it.
#pragma once

#include "common/NamedMutexLock.h"
#include "platform/NamedLock.h"

#include <string>

class NamedMutex {
public:
    // Machine: every user reaches the name. User: the name is the calling user's alone (kept in the user's own
    // folder), so another user cannot take it first, and any name is valid.
    enum class Scope { Machine, User };

    explicit NamedMutex(const std::u16string &name, Scope scope = Scope::Machine);
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    bool isCreated() const { return created_; }
    // Waits until this thread owns the mutex; a mutex without a handle locks nothing.
    NamedMutexLock lock();

private:
    platform::NamedLock openHandle() const;

    std::u16string name_;
    Scope scope_;
    platform::NamedLock handle_;
    bool created_ = false;
};
