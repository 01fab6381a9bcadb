#include "common/FileAccess.h"

#include "platform/FileDescriptor.h"

#include "common/SecurityDescriptor.h"
#include "common/StringUtility.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// readFile's own failures; caught inside readFile.
class inspect_error : public std::exception {};

// Owns the lock of a path while it lives.
class Holding {
public:
    explicit Holding(platform::NamedLock &lock) : lock_(lock), held_(lock.wait()) {}
    ~Holding() {
        if (held_)
            lock_.release();
    }
    Holding(const Holding &) = delete;
    Holding &operator=(const Holding &) = delete;
    bool held() const { return held_; }

private:
    platform::NamedLock &lock_;
    bool held_;
};

std::u16string lockNameOf(const std::u16string &path) {
    return replaceChar(path, u'\\', u'/');
}

// The lock frame every operation shares: without the lock, the given result and nothing touched.
template <typename Result, typename Work> Result underLock(const std::u16string &path, Result unlocked, Work work) {
    try {
        platform::NamedLock lock = createGlobalMutex(lockNameOf(path));
        if (!lock.isOpen())
            return unlocked;
        Holding holding(lock);
        if (!holding.held())
            return unlocked;
        return work();
    } catch (...) {
        return unlocked;
    }
}

bool isFolder(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::u16string folderPart(const std::u16string &path, bool &found) {
    const auto slash = path.rfind(u'/');
    found = slash != std::u16string::npos;
    return found ? path.substr(0, slash) : std::u16string();
}

bool writeAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

bool readAll(int fd, char *data, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t done = ::pread(fd, data, size, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<size_t>(done);
        offset += done;
    }
    return true;
}

bool copyAll(int from, int to) {
    std::string buffer(1 << 16, '\0');
    for (;;) {
        const ssize_t done = ::read(from, buffer.data(), buffer.size());
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return false;
        if (done == 0)
            return true;
        if (!writeAll(to, buffer.data(), static_cast<size_t>(done)))
            return false;
    }
}

struct DescriptorDeleter {
    void operator()(SecurityDescriptor *descriptor) const { freeSecurityDescriptor(descriptor); }
};
using DescriptorPtr = std::unique_ptr<SecurityDescriptor, DescriptorDeleter>;

DescriptorPtr descriptorFor(const AccessRules *rules) {
    return DescriptorPtr(rules ? createSecurityDescriptor(*rules) : nullptr);
}

// The umask must not narrow what the rules give; without a descriptor the file keeps the default.
void applyDescriptor(int fd, const SecurityDescriptor *descriptor, bool folder) {
    struct stat st {};
    if (!descriptor || ::fstat(fd, &st) != 0)
        return;
    const mode_t bits = permissionBits(*descriptor, folder, st.st_uid, st.st_gid);
    ::fchmod(fd, bits | (st.st_mode & S_ISGID));
}

// A new file beside the target, named so no caller's name can meet it.
int createTemporary(const std::string &folder, mode_t mode, std::string &path) {
    std::random_device random;
    static const char hex[] = "0123456789abcdef";
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = ".vr500-";
        for (int i = 0; i < 12; ++i)
            name += hex[random() & 15];
        path = folder + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool moveIntoPlace(const std::string &from, const std::string &to, bool overwrite) {
    if (overwrite)
        return ::rename(from.c_str(), to.c_str()) == 0;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system without RENAME_NOREPLACE: a hard link refuses an existing target just as well.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return ::link(from.c_str(), to.c_str()) == 0 && ::unlink(from.c_str()) == 0;
}

// Writes a complete new file beside the target and only then renames it into place, so a failed or interrupted
// write leaves an old target whole. An existing target keeps its permissions; a new one gets createMode (under the
// umask) or, with a descriptor, the descriptor's bits.
bool replaceFile(const std::string &target, mode_t createMode, const SecurityDescriptor *descriptor, bool overwrite,
                 const std::function<bool(int)> &fill) {
    const auto slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string temporary;
    platform::FileDescriptor fd(createTemporary(folder, createMode, temporary));
    if (!fd.valid())
        return false;
    struct stat old {};
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd.get(), old.st_mode & 0777);
    else
        applyDescriptor(fd.get(), descriptor, false);
    bool ok = fill(fd.get()) && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    ok = ok && moveIntoPlace(temporary, target, overwrite);
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

bool readLocked(const std::string &file, std::string &out, uint64_t offset, uint32_t length) {
    // O_NONBLOCK: a FIFO in place of the file must not hang the reader; only regular files are read.
    platform::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw inspect_error();
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size == 0 || length == 0)
        return true;
    if (offset >= size)
        throw inspect_error();
    const uint64_t count = std::min<uint64_t>(length, size - offset);
    out.resize(count);
    if (!readAll(fd.get(), out.data(), count, static_cast<off_t>(offset))) {
        out.clear();
        return false;
    }
    return true;
}

void makeFolder(const std::string &path, const SecurityDescriptor *descriptor) {
    if (!descriptor) {
        ::mkdir(path.c_str(), 0777);
        return;
    }
    if (::mkdir(path.c_str(), 0700) != 0)
        return;
    platform::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valid())
        applyDescriptor(fd.get(), descriptor, true);
}

struct DirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};

// Walks one folder under its own lock, depth first; symbolic links are never followed below the given folder, and
// only regular files are listed.
void collectFiles(int parentFd, const std::string &name, const std::u16string &folder,
                  std::vector<std::u16string> &out) {
    platform::NamedLock lock = createGlobalMutex(lockNameOf(folder));
    if (!lock.isOpen())
        return;
    Holding holding(lock);
    if (!holding.held())
        return;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (parentFd == AT_FDCWD ? 0 : O_NOFOLLOW);
    const int fd = ::openat(parentFd, name.c_str(), flags);
    if (fd < 0)
        return;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return;
    }
    const std::u16string prefix = normalizePathSeparator(folder, u'/');
    while (const dirent *entry = ::readdir(dir.get())) {
        const std::string child = entry->d_name;
        if (child == "." || child == "..")
            continue;
        const std::u16string wide = fromUtf8(child);
        struct stat st {};
        if (wide.empty() || ::fstatat(::dirfd(dir.get()), child.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            collectFiles(::dirfd(dir.get()), child, folder + wide + u'/', out);
        else if (S_ISREG(st.st_mode))
            out.push_back(prefix + wide);
    }
}

} // namespace

platform::NamedLock createGlobalMutex(const std::u16string &name) {
    try {
        const std::string narrow = toUtf8(name);
        if (narrow.empty() && !name.empty())
            return {};
        // Lock files are open to every user (mode 0666), as the everyone full-access rule asks.
        return platform::NamedLock::open("Global\\" + narrow);
    } catch (...) {
        return {};
    }
}

// "/" is already the native separator, and "\" is an ordinary character of a file name here.
std::u16string normalizePathSeparator(const std::u16string &path, char16_t) {
    return path;
}

bool existFile(const std::u16string &path) {
    return underLock(path, false, [&] {
        const std::string file = toUtf8(path);
        const auto slash = file.find_last_of('/');
        const bool lastNamed = slash == std::string::npos ? !file.empty() : slash + 1 < file.size();
        struct stat st {};
        return lastNamed && ::lstat(file.c_str(), &st) == 0;
    });
}

bool readFile(const std::u16string &path, std::string &out, uint64_t offset, uint32_t length) {
    return underLock(path, false, [&] {
        try {
            return readLocked(toUtf8(path), out, offset, length);
        } catch (...) {
            out.clear();
            return false;
        }
    });
}

bool writeFile(const std::u16string &path, const std::string &bytes, const AccessRules *rules, uint32_t) {
    return underLock(path, false, [&] {
        bool hasFolder = false;
        const std::u16string folder = folderPart(path, hasFolder);
        if (hasFolder)
            createDirectories(folder);
        const DescriptorPtr descriptor = descriptorFor(rules);
        return replaceFile(toUtf8(path), 0666, descriptor.get(), true,
                           [&](int fd) { return writeAll(fd, bytes.data(), bytes.size()); });
    });
}

bool deleteFile(const std::u16string &path) {
    return underLock(path, false, [&] { return ::unlink(toUtf8(path).c_str()) == 0; });
}

bool isDirectory(const std::u16string &path) {
    return underLock(path, false, [&] { return isFolder(toUtf8(path)); });
}

bool copyFile(const std::u16string &source, const std::u16string &target, bool overwrite) {
    try {
        // Both locks exist before either is waited on; they are taken in the order of their names, so two copies
        // in opposite directions cannot deadlock.
        const std::u16string sourceName = lockNameOf(source);
        const std::u16string targetName = lockNameOf(target);
        platform::NamedLock sourceLock = createGlobalMutex(sourceName);
        platform::NamedLock targetLock = createGlobalMutex(targetName);
        if (!sourceLock.isOpen() || !targetLock.isOpen())
            return false;
        const bool sourceFirst = sourceName <= targetName;
        Holding first(sourceFirst ? sourceLock : targetLock);
        Holding second(sourceFirst ? targetLock : sourceLock);
        if (!first.held() || !second.held())
            return false;

        bool hasFolder = false;
        const std::u16string folder = folderPart(target, hasFolder);
        if (hasFolder)
            createDirectories(folder);
        const std::string to = toUtf8(target);
        platform::FileDescriptor from(::open(toUtf8(source).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        struct stat in {};
        if (!from.valid() || ::fstat(from.get(), &in) != 0 || !S_ISREG(in.st_mode))
            return false;
        struct stat out {};
        if (::stat(to.c_str(), &out) == 0) {
            // Copying a file onto itself would only destroy it.
            if (!overwrite || (out.st_dev == in.st_dev && out.st_ino == in.st_ino))
                return false;
        }
        return replaceFile(to, in.st_mode & 0777, nullptr, overwrite, [&](int fd) { return copyAll(from.get(), fd); });
    } catch (...) {
        return false;
    }
}

bool createDirectories(const std::u16string &path, const AccessRules *rules) {
    return underLock(path, true, [&] {
        if (isFolder(toUtf8(path)))
            return true;
        std::u16string prefix;
        for (const std::u16string &piece : split(path, u"/", true)) {
            prefix += piece + u'/';
            const std::string folder = toUtf8(prefix);
            if (isFolder(folder))
                continue;
            // Each new folder gets a descriptor of its own, as the rules are applied folder by folder.
            const DescriptorPtr descriptor = descriptorFor(rules);
            makeFolder(folder, descriptor.get());
        }
        return true;
    });
}

std::vector<std::u16string> getFileList(const std::u16string &folder) {
    std::vector<std::u16string> out;
    try {
        std::u16string base = folder;
        // Entries are the folder's text followed by the relative path, so it must end in a separator.
        if (!base.empty() && base.back() != u'/')
            base += u'/';
        collectFiles(AT_FDCWD, toUtf8(base), base, out);
    } catch (...) {
    }
    return out;
}
