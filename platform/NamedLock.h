// Stands in for the named mutexes of the Global\ kernel-object namespace (CreateMutexW, OpenMutexW,
// WaitForSingleObject, ReleaseMutex, CloseHandle): one lock file per name in the kernel-object folder.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

class SharedAccess;

// A handle to a machine-wide mutex that every fax user can open. Ownership belongs to the thread that waited and is
// recursive; a holder that dies (also by a crash) frees the mutex. A default-made or moved-from object has no handle.
class NamedLock {
public:
    NamedLock() noexcept = default;
    ~NamedLock();
    NamedLock(NamedLock &&other) noexcept;
    NamedLock &operator=(NamedLock &&other) noexcept;
    NamedLock(const NamedLock &) = delete;
    NamedLock &operator=(const NamedLock &) = delete;

    // Creates or opens the mutex of a name; no handle when the name is refused (empty, or a backslash after an
    // optional "Global\" or "Local\" prefix) or the lock file cannot be used.
    static NamedLock open(std::string_view name);
    // The same for a mutex of the calling user alone: its lock file lies in the user's own folder (mode 0700), so
    // no other user can take the name first. Any name is taken, backslashes included.
    static NamedLock openForUser(std::string_view name);

    bool isOpen() const noexcept { return object_ != nullptr; }
    // True when another handle (of any process) was open when this one was made.
    bool existedBefore() const noexcept { return existedBefore_; }
    // A second handle to the same mutex, made without opening anything.
    NamedLock duplicate() const;

    // Blocks until the calling thread owns the mutex; false without a handle or on a system failure.
    bool wait();
    // Takes the mutex only when that needs no waiting.
    bool tryWait();
    // Gives up one level of ownership; false when the calling thread does not own the mutex.
    bool release();
    // Closes the handle; the last handle anywhere removes the lock file (only its owner or root can).
    void close() noexcept;

    // The lock file that stands for a name (for diagnostics and tests).
    static std::string lockFilePath(std::string_view name);
    static std::string userLockFilePath(std::string_view name);

private:
    struct Object;
    NamedLock(std::shared_ptr<Object> object, bool existedBefore) noexcept;
    static NamedLock openFile(const std::string &path, mode_t mode, const SharedAccess *access);
    bool acquire(bool block);

    std::shared_ptr<Object> object_;
    bool existedBefore_ = false;
};

} // namespace platform
