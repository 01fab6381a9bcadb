/*
 * Repeats read, pread and write until the requested bytes have moved, since one call may transfer
 * only part of them. The descriptors are borrowed and stay open, and after a failure the bytes
 * already moved stay moved.
 */
#include "platform/DescriptorIo.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace platform {

bool writeAll(int fd, const void *data, size_t size) {
    const char *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t done = ::write(fd, bytes, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

bool readAllAt(int fd, char *data, size_t size, uint64_t offset) {
    while (size > 0) {
        const ssize_t done = ::pread(fd, data, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR)
            continue;
        // Zero means end of file, which is a failure here because bytes are still owed.
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<size_t>(done);
        offset += static_cast<uint64_t>(done);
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
        // End of file is the success case here; every earlier piece, however short, has already
        // been written.
        if (done == 0)
            return true;
        if (!writeAll(to, buffer.data(), static_cast<size_t>(done)))
            return false;
    }
}

} // namespace platform
