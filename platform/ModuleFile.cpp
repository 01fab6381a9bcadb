#include "platform/ModuleFile.h"

#include <unistd.h>

namespace platform {

namespace {

const char programMarker = 0;

// Linux refuses longer paths with ENAMETOOLONG; the bound only stops a runaway loop.
constexpr size_t largestPath = size_t(1) << 20;

} // namespace

ModuleHandle programModule() {
    return &programMarker;
}

std::optional<std::string> moduleFileName(ModuleHandle module) {
    if (module != nullptr && module != programModule())
        return std::nullopt;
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

} // namespace platform
