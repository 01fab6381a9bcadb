/*
 * Reads, replaces, copies, creates and removes files and folders by path, with plain system calls.
 * Both writers go through replaceWith, which makes a temporary file, sets its mode, lets the
 * caller's fill write the bytes, syncs and closes it, and hands it to moveIntoPlace. Both readers
 * get their descriptor from openRegular. No state is kept between calls, so two calls on one path
 * are not tied together here.
 */
#include "platform/PathFile.h"

#include "platform/DescriptorIo.h"
#include "platform/FileDescriptor.h"
#include "platform/TemporaryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The umask must not narrow what the rule gives. The group first: a change of group clears the set-gid bit.
void applyMode(int fd, const ModeRule &mode) {
    struct stat st {};
    if (!mode || ::fstat(fd, &st) != 0)
        return;
    // st holds the mode from before the group change, so a set-gid bit that a new folder took from
    // its parent is put back by the fchmod.
    const NewMode wanted = mode(st.st_uid, st.st_gid);
    if (wanted.group && *wanted.group != st.st_gid)
        ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(*wanted.group));
    ::fchmod(fd, static_cast<mode_t>(wanted.bits) | (st.st_mode & S_ISGID));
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

template <typename Fill>
bool replaceWith(const std::string &target, mode_t createMode, const ModeRule &newFileMode, bool overwrite, Fill fill) {
    const auto slash = target.find_last_of('/');
    // The folder keeps its slash: "a/b.txt" gives "a/", and "b.txt" gives an empty folder. The
    // temporary file must lie beside the target because a rename cannot cross file systems.
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string temporary;
    FileDescriptor fd(createTemporaryFile(AT_FDCWD, folder, createMode, temporary));
    if (!fd.valid())
        return false;
    struct stat old {};
    // lstat does not follow a link, so a link at target counts as a new file and gets the rule's
    // mode.
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd.get(), old.st_mode & 0777);
    else
        applyMode(fd.get(), newFileMode);
    // Synced before the rename, so that after a crash the target's name does not stand for data
    // that had not reached the disk.
    bool ok = fill(fd.get()) && ::fsync(fd.get()) == 0;
    // close comes first in the expression so that it runs even when the fill failed.
    ok = fd.close() && ok;
    ok = ok && moveIntoPlace(temporary, target, overwrite);
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

// O_NONBLOCK: a FIFO in place of the file must not hang the reader.
FileDescriptor openRegular(const std::string &path, struct stat &st) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    // The type is checked on the open descriptor, so it holds for the very file that is read
    // afterwards.
    if (fd.valid() && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)))
        fd.reset();
    return fd;
}

} // namespace

bool isFolderPath(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool pathExists(const std::string &path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool readRegularFile(const std::string &path, std::string &out, uint64_t offset, uint32_t length) {
    struct stat st {};
    const FileDescriptor fd = openRegular(path, st);
    if (!fd.valid())
        return false;
    const auto size = static_cast<uint64_t>(st.st_size);
    // Tested before the offset, so an empty file succeeds at any offset.
    if (size == 0 || length == 0)
        return true;
    if (offset >= size)
        return false;
    // With size 100, offset 90 and length 50 this gives 10. The check above keeps the subtraction
    // from wrapping.
    const uint64_t count = std::min<uint64_t>(length, size - offset);
    out.resize(count);
    if (!readAllAt(fd.get(), out.data(), count, offset)) {
        out.clear();
        return false;
    }
    return true;
}

bool replaceFile(const std::string &target, const std::string &bytes, const ModeRule &newFileMode) {
    return replaceWith(target, 0666, newFileMode, true,
                       [&](int fd) { return writeAll(fd, bytes.data(), bytes.size()); });
}

bool copyRegularFile(const std::string &source, const std::string &target, bool overwrite) {
    struct stat in {};
    const FileDescriptor from = openRegular(source, in);
    if (!from.valid())
        return false;
    struct stat out {};
    // stat follows links, so a target that links to the source is recognised as the same file.
    if (::stat(target.c_str(), &out) == 0) {
        // Copying a file onto itself would only destroy it.
        if (!overwrite || (out.st_dev == in.st_dev && out.st_ino == in.st_ino))
            return false;
    }
    return replaceWith(target, in.st_mode & 0777, {}, overwrite, [&](int fd) { return copyAll(from.get(), fd); });
}

void makeFolder(const std::string &path, const ModeRule &mode) {
    if (!mode) {
        ::mkdir(path.c_str(), 0777);
        return;
    }
    // Closed to others until applyMode sets the final mode. A folder that already exists makes
    // mkdir fail and keeps its mode.
    if (::mkdir(path.c_str(), 0700) != 0)
        return;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valid())
        applyMode(fd.get(), mode);
}

bool removeFile(const std::string &path) {
    return ::unlink(path.c_str()) == 0;
}

} // namespace platform
