#include "platform/ModuleFile.h"

#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const char programMarker = 0;

// Linux refuses longer paths with ENAMETOOLONG; the bound only stops a runaway loop.
constexpr size_t largestPath = size_t(1) << 20;

// What the kernel adds to the link of a program whose file was removed or replaced while it runs.
constexpr std::string_view deletedSuffix = " (deleted)";

std::optional<std::string> readProgramLink() {
    for (size_t size = 256; size <= largestPath; size *= 2) {
        std::string buffer(size, '\0');
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length <= 0)
            return std::nullopt;
        // A result that fills the buffer may have been cut: read again with more room.
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            return buffer;
        }
    }
    return std::nullopt;
}

// Whether path names the very file the program runs from (a name that really ends in the suffix does).
bool isRunningFile(const std::string &path) {
    struct stat running {};
    struct stat named {};
    return ::stat("/proc/self/exe", &running) == 0 && ::stat(path.c_str(), &named) == 0 &&
           running.st_dev == named.st_dev && running.st_ino == named.st_ino;
}

} // namespace

ModuleHandle programModule() {
    return &programMarker;
}

std::optional<std::string> moduleFileName(ModuleHandle module) {
    if (module != nullptr && module != programModule())
        return std::nullopt;
    std::optional<std::string> path = readProgramLink();
    // After an upgrade replaced the program's file, its siblings are still found beside the path it was started by.
    if (path && path->ends_with(deletedSuffix) && !isRunningFile(*path))
        path->resize(path->size() - deletedSuffix.size());
    return path;
}

} // namespace platform
