#include "platform/NoFollowFolder.h"

#include "platform/DescriptorIo.h"
#include "platform/SharedAccess.h"
#include "platform/TemporaryFile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The components of a relative path; false for an absolute path, a ".." component or nothing at all.
bool splitRelative(const std::string &path, std::vector<std::string> &components) {
    if (path.empty() || path.front() == '/') {
        errno = EINVAL;
        return false;
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            errno = EINVAL;
            return false;
        }
        if (!part.empty() && part != ".")
            components.push_back(part);
        start = end + 1;
    }
    if (components.empty())
        errno = EINVAL;
    return !components.empty();
}

bool isPlainName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

int openChildFolder(int parent, const std::string &name, bool create) {
    int fd = ::openat(parent, name.c_str(), folderFlags);
    if (fd < 0 && errno == ENOENT && create) {
        if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
            return -1;
        fd = ::openat(parent, name.c_str(), folderFlags);
    }
    return fd;
}

} // namespace

NoFollowFolder::~NoFollowFolder() {
    if (fd_ >= 0)
        ::close(fd_);
}

NoFollowFolder::NoFollowFolder(NoFollowFolder &&other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

NoFollowFolder &NoFollowFolder::operator=(NoFollowFolder &&other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

NoFollowFolder NoFollowFolder::open(const std::string &path) {
    return NoFollowFolder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

NoFollowFolder NoFollowFolder::folder(const std::string &relativePath, bool create) const {
    std::vector<std::string> components;
    if (!valid() || !splitRelative(relativePath, components))
        return {};
    NoFollowFolder current(::dup(fd_));
    for (const std::string &name : components) {
        if (!current.valid())
            break;
        current = NoFollowFolder(openChildFolder(current.fd_, name, create));
    }
    return current;
}

NoFollowFolder NoFollowFolder::usersFolder(const std::string &relativePath, const SharedAccess &access,
                                           std::string &refused) const {
    std::vector<std::string> components;
    refused.clear();
    if (!valid() || !splitRelative(relativePath, components))
        return {};
    const mode_t mode = static_cast<mode_t>(access.folderMode());
    NoFollowFolder current(::dup(fd_));
    for (const std::string &name : components) {
        refused += refused.empty() ? name : "/" + name;
        int fd = ::openat(current.fd_, name.c_str(), folderFlags);
        bool made = false;
        // Made private first, so nobody can enter it before its group and mode are set.
        if (fd < 0 && errno == ENOENT) {
            made = ::mkdirat(current.fd_, name.c_str(), 0700) == 0;
            if (made || errno == EEXIST)
                fd = ::openat(current.fd_, name.c_str(), folderFlags);
        }
        current = NoFollowFolder(fd);
        if (!current.valid() || !(made ? access.share(fd, mode) : access.admit(fd, mode)))
            return {};
    }
    refused.clear();
    return current;
}

bool NoFollowFolder::openRegularFile(const std::string &relativePath, FileDescriptor &file) const {
    std::vector<std::string> components;
    if (!valid() || !splitRelative(relativePath, components))
        return false;
    const std::string name = components.back();
    components.pop_back();
    NoFollowFolder parent = components.empty() ? NoFollowFolder(::dup(fd_)) : NoFollowFolder();
    if (!components.empty()) {
        std::string path;
        for (const std::string &component : components)
            path += component + "/";
        parent = folder(path, false);
    }
    if (!parent.valid())
        return false;
    // O_NONBLOCK: a FIFO in the file's place must not hang the reader.
    file.reset(::openat(parent.fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file.valid() || ::fstat(file.get(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        file.reset();
        errno = EINVAL;
        return false;
    }
    return true;
}

std::vector<NoFollowFolder::Entry> NoFollowFolder::entries() const {
    std::vector<Entry> out;
    const int fd = valid() ? ::dup(fd_) : -1;
    if (fd < 0)
        return out;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::fdopendir(fd), ::closedir);
    if (!dir) {
        ::close(fd);
        return out;
    }
    ::rewinddir(dir.get());
    while (const dirent *entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        struct stat st {};
        if (name == "." || name == ".." || ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        out.push_back({name, S_ISDIR(st.st_mode), S_ISREG(st.st_mode)});
    }
    return out;
}

bool NoFollowFolder::replaceFile(const std::string &name, const std::string &bytes) const {
    return replaceWith(name, [&](int fd) { return writeAll(fd, bytes.data(), bytes.size()); });
}

bool NoFollowFolder::replaceFile(const std::string &name, const FileDescriptor &source) const {
    return replaceWith(name, [&](int fd) { return copyAll(source.get(), fd); });
}

template <typename Fill> bool NoFollowFolder::replaceWith(const std::string &name, Fill fill) const {
    if (!valid() || !isPlainName(name)) {
        errno = EINVAL;
        return false;
    }
    std::string temporary;
    FileDescriptor file(createTemporaryFile(fd_, "", 0666, temporary));
    if (!file.valid())
        return false;
    bool ok = fill(file.get()) && ::fsync(file.get()) == 0;
    ok = file.close() && ok;
    // rename replaces whatever stands at the name, a link included, and never writes through it.
    ok = ok && ::renameat(fd_, temporary.c_str(), fd_, name.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        ::unlinkat(fd_, temporary.c_str(), 0);
        errno = error;
    }
    return ok;
}

} // namespace platform
