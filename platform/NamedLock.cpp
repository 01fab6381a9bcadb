#include "platform/NamedLock.h"

#include "platform/MachinePaths.h"
#include "platform/ObjectFileName.h"
#include "platform/SharedAccess.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Every open handle holds this byte shared, so a new handle can tell whether anyone else has the name open.
constexpr off_t presenceByte = 0;
// The owner holds this byte exclusively.
constexpr off_t ownerByte = 1;

bool validName(std::string_view name) {
    for (std::string_view prefix : {std::string_view("Global\\"), std::string_view("Local\\")}) {
        if (name.substr(0, prefix.size()) == prefix) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    return !name.empty() && name.find('\\') == std::string_view::npos;
}

bool setLock(int fd, short type, off_t byte, bool block) {
    struct flock region {};
    region.l_type = type;
    region.l_whence = SEEK_SET;
    region.l_start = byte;
    region.l_len = 1;
    while (::fcntl(fd, block ? F_OFD_SETLKW : F_OFD_SETLK, &region) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Opened without O_CREAT first: protected_regular refuses O_CREAT on another user's file in a sticky folder. With
// access, a new file gets the fax users' group.
int openLockFile(const std::string &path, mode_t mode, const SharedAccess *access) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd < 0 && errno == EEXIST)
                continue;
            // A shared lock must be writable by every user of it, whatever the umask.
            if (fd >= 0 && !(access ? access->share(fd, mode) : ::fchmod(fd, mode) == 0)) {
                ::close(fd);
                return -1;
            }
        }
        if (fd < 0)
            return -1;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    return -1;
}

bool sameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The last holder of a name removes its lock file while it holds the presence byte exclusively; a descriptor opened
// just before that names a file nobody else can find any more.
bool isStillAtPath(int fd, const std::string &path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && opened.st_nlink != 0 && ::lstat(path.c_str(), &named) == 0 &&
           sameFile(opened, named);
}

// Only the last holder anywhere gets the presence byte exclusively. In the sticky object folder only the file's owner
// (or root) may remove it: another user's file stays, which is normal.
void removeIfLast(int fd, const std::string &path) {
    if (!setLock(fd, F_WRLCK, presenceByte, false))
        return;
    if (isStillAtPath(fd, path))
        ::unlink(path.c_str());
}

} // namespace

// The state of one name inside this process, shared by all of its handles here.
struct NamedLock::Object {
    std::string path;
    int fd = -1;
    size_t handles = 0;
    std::mutex mutex;
    std::condition_variable freed;
    std::thread::id owner;
    unsigned depth = 0;

    // The objects of this process by lock file. Leaked on purpose: handles in static objects may close after
    // static destruction has begun.
    static std::mutex &registryMutex() {
        static auto *mutex = new std::mutex;
        return *mutex;
    }
    static std::map<std::string, std::shared_ptr<Object>> &registry() {
        static auto *objects = new std::map<std::string, std::shared_ptr<Object>>;
        return *objects;
    }
};

NamedLock::NamedLock(std::shared_ptr<Object> object, bool existedBefore) noexcept
    : object_(std::move(object)), existedBefore_(existedBefore) {}

NamedLock::~NamedLock() {
    close();
}

NamedLock::NamedLock(NamedLock &&other) noexcept
    : object_(std::move(other.object_)), existedBefore_(other.existedBefore_) {}

NamedLock &NamedLock::operator=(NamedLock &&other) noexcept {
    if (this != &other) {
        close();
        object_ = std::move(other.object_);
        existedBefore_ = other.existedBefore_;
    }
    return *this;
}

std::string NamedLock::lockFilePath(std::string_view name) {
    if (!validName(name))
        return {};
    const std::string file = objectFileName(name, NAME_MAX);
    return file.empty() ? std::string() : kernelObjectFolder() + "/" + file;
}

std::string NamedLock::userLockFilePath(std::string_view name) {
    const std::string file = name.empty() ? std::string() : objectFileName(name, NAME_MAX);
    return file.empty() ? std::string() : userSessionFolder(::geteuid()) + "/" + file;
}

NamedLock NamedLock::open(std::string_view name) {
    const std::string path = lockFilePath(name);
    if (path.empty())
        return {};
    const SharedAccess access = SharedAccess::machine();
    if (!access.ensureFolder(kernelObjectFolder(), true, false))
        return {};
    return openFile(path, static_cast<mode_t>(access.fileMode()), &access);
}

NamedLock NamedLock::openForUser(std::string_view name) {
    const std::string path = userLockFilePath(name);
    if (path.empty() || !ensureUserSessionFolder(::geteuid()))
        return {};
    return openFile(path, 0600, nullptr);
}

NamedLock NamedLock::openFile(const std::string &path, mode_t mode, const SharedAccess *access) {
    std::lock_guard guard(Object::registryMutex());
    auto &objects = Object::registry();
    if (const auto found = objects.find(path); found != objects.end()) {
        ++found->second->handles;
        return NamedLock(found->second, true);
    }
    int fd = -1;
    bool created = false;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        fd = openLockFile(path, mode, access);
        if (fd < 0)
            return {};
        // Nobody else holds the presence byte exactly when it can be had exclusively; then it is shared for good.
        created = setLock(fd, F_WRLCK, presenceByte, false);
        if ((!created && errno != EAGAIN && errno != EACCES) || !setLock(fd, F_RDLCK, presenceByte, true)) {
            ::close(fd);
            return {};
        }
        if (!isStillAtPath(fd, path)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return {};
    auto object = std::make_shared<Object>();
    object->path = path;
    object->fd = fd;
    object->handles = 1;
    objects.emplace(path, object);
    return NamedLock(std::move(object), !created);
}

NamedLock NamedLock::duplicate() const {
    if (!object_)
        return {};
    std::lock_guard guard(Object::registryMutex());
    ++object_->handles;
    return NamedLock(object_, true);
}

void NamedLock::close() noexcept {
    if (!object_)
        return;
    {
        std::lock_guard guard(Object::registryMutex());
        if (--object_->handles == 0) {
            Object::registry().erase(object_->path);
            removeIfLast(object_->fd, object_->path);
            ::close(object_->fd);
            object_->fd = -1;
        }
    }
    object_.reset();
}

bool NamedLock::wait() {
    return acquire(true);
}

bool NamedLock::tryWait() {
    return acquire(false);
}

// Threads of this process queue on the condition variable; only the one that won there waits on the file, so the
// file lock (one per process) always belongs to the owning thread.
bool NamedLock::acquire(bool block) {
    if (!object_)
        return false;
    Object &object = *object_;
    const auto self = std::this_thread::get_id();
    std::unique_lock guard(object.mutex);
    if (object.owner == self) {
        ++object.depth;
        return true;
    }
    if (!block && object.owner != std::thread::id())
        return false;
    object.freed.wait(guard, [&] { return object.owner == std::thread::id(); });
    object.owner = self;
    guard.unlock();
    const bool locked = setLock(object.fd, F_WRLCK, ownerByte, block);
    guard.lock();
    if (!locked) {
        object.owner = std::thread::id();
        object.freed.notify_one();
        return false;
    }
    object.depth = 1;
    return true;
}

bool NamedLock::release() {
    if (!object_)
        return false;
    Object &object = *object_;
    std::lock_guard guard(object.mutex);
    if (object.owner != std::this_thread::get_id() || object.depth == 0)
        return false;
    if (--object.depth == 0) {
        setLock(object.fd, F_UNLCK, ownerByte, false);
        object.owner = std::thread::id();
        object.freed.notify_one();
    }
    return true;
}

} // namespace platform
