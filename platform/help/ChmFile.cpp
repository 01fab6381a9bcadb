/*
 * Reads a whole help file into memory through a forked child. The child runs chmlib and writes
 * each object as a record into a pipe; the parent collects the stream, reaps the child and parses
 * the records into a map. open hands out an object only if the stream ended in time, the child
 * exited with 0 and the records parse to the last byte. After that, contains and read are plain
 * map look-ups and never touch the file.
 */
#include "platform/help/ChmFile.h"

#include "platform/DescriptorIo.h"
#include "platform/FileDescriptor.h"
#include "platform/HelpFileSize.h"

#include <algorithm>
#include <cerrno>
#include <chm_lib.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr size_t MAX_OBJECTS = 20000;
// Bounds both sides: the child's alarm, whose signal ends it by default, and the parent's wait on
// the pipe.
constexpr int READ_SECONDS = 10;

// Folds ASCII letters only, so the bytes of UTF-8 names pass unchanged. Storing and looking up
// must both go through it, or names would not meet.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

int collectUnit(chmFile *, chmUnitInfo *unit, void *context) {
    auto *units = static_cast<std::vector<chmUnitInfo> *>(context);
    if (units->size() >= MAX_OBJECTS)
        return CHM_ENUMERATOR_SUCCESS;
    units->push_back(*unit);
    return CHM_ENUMERATOR_CONTINUE;
}

// The reading process: every object as [name length, name, byte count, bytes], then exit 0.
[[noreturn]] void readObjects(const std::string &path, int out) {
    ::alarm(READ_SECONDS);
    chmFile *file = chm_open(path.c_str());
    // Leaves by _exit, here and below, so the forked copy neither runs the parent's exit handlers
    // nor flushes its buffered output a second time.
    if (!file)
        ::_exit(1);
    std::vector<chmUnitInfo> units;
    chm_enumerate(file, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collectUnit, &units);
    uint64_t total = 0;
    std::vector<unsigned char> buffer;
    for (chmUnitInfo &unit : units) {
        total += unit.length;
        if (total > HELP_FILE_MAX_BYTES)
            ::_exit(1);
        buffer.resize(static_cast<size_t>(unit.length));
        // Nothing of an object is written before its bytes are in the buffer, so skipping one
        // leaves no half record in the stream.
        if (unit.length > 0 &&
            chm_retrieve_object(file, &unit, buffer.data(), 0, static_cast<LONGINT64>(unit.length)) !=
                static_cast<LONGINT64>(unit.length))
            continue;
        const uint32_t nameLength = static_cast<uint32_t>(::strnlen(unit.path, CHM_MAX_PATHLEN));
        const uint64_t length = unit.length;
        // Lengths travel in the machine's own byte order, as take copies them back. "/a.htm" with
        // 5 bytes of content makes 4 + 6 + 8 + 5 = 23 bytes.
        if (!writeAll(out, &nameLength, sizeof nameLength) || !writeAll(out, unit.path, nameLength) ||
            !writeAll(out, &length, sizeof length) || !writeAll(out, buffer.data(), buffer.size()))
            ::_exit(1);
    }
    chm_close(file);
    ::_exit(0);
}

// Everything the reading process wrote, until it closes the pipe or the time is up.
bool readPipe(int fd, std::string &bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(READ_SECONDS);
    char chunk[65536];
    for (;;) {
        // Worked out afresh on each pass, so neither a slow trickle of data nor an interrupted
        // call extends the deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd watch{fd, POLLIN, 0};
        const int ready = left > 0 ? ::poll(&watch, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        // End of file only says that the write ends are closed; whether the child succeeded is
        // told by its exit status in open.
        if (got == 0)
            return true;
        bytes.append(chunk, static_cast<size_t>(got));
        if (bytes.size() > HELP_FILE_MAX_BYTES + MAX_OBJECTS * 16)
            return false;
    }
}

template <typename T> bool take(const std::string &bytes, size_t &at, T &value) {
    // at never passes the end, so the subtraction cannot wrap; adding an untrusted length to at
    // could.
    if (bytes.size() - at < sizeof value)
        return false;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    at += sizeof value;
    return true;
}

bool parseObjects(const std::string &bytes, std::map<std::string, std::string> &objects) {
    size_t at = 0;
    while (at < bytes.size()) {
        uint32_t nameLength = 0;
        uint64_t length = 0;
        if (!take(bytes, at, nameLength) || bytes.size() - at < nameLength)
            return false;
        std::string name = bytes.substr(at, nameLength);
        at += nameLength;
        if (!take(bytes, at, length) || bytes.size() - at < length)
            return false;
        // emplace keeps the first of two names that differ only in letter case.
        objects.emplace(lowered(std::move(name)), bytes.substr(at, static_cast<size_t>(length)));
        at += static_cast<size_t>(length);
    }
    return true;
}

} // namespace

std::unique_ptr<ChmFile> ChmFile::open(const std::string &path) {
    int ends[2];
    if (path.empty() || ::pipe2(ends, O_CLOEXEC) != 0)
        return nullptr;
    FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);
    const pid_t child = ::fork();
    if (child < 0)
        return nullptr;
    if (child == 0) {
        readEnd.release();
        readObjects(path, writeEnd.get());
    }
    // The parent's copy of the write end must go before reading, or readPipe would never see the
    // end of the stream and would run into its deadline.
    writeEnd.reset();
    std::string bytes;
    const bool complete = readPipe(readEnd.get(), bytes);
    // The child may still be working or blocked on a full pipe; without the kill, waitpid could
    // wait on it.
    if (!complete)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::unique_ptr<ChmFile> file(new ChmFile());
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !parseObjects(bytes, file->objects_))
        return nullptr;
    return file;
}

bool ChmFile::contains(const std::string &objectPath) const {
    return objects_.count(lowered(objectPath)) > 0;
}

bool ChmFile::read(const std::string &objectPath, std::string &out) const {
    const auto found = objects_.find(lowered(objectPath));
    if (found == objects_.end()) {
        out.clear();
        return false;
    }
    out = found->second;
    return true;
}

} // namespace platform
