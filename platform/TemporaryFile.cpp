/*
 * Creates a randomly named file, drawing a new name when one is taken.
 */
#include "platform/TemporaryFile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>

namespace platform {

int createTemporaryFile(int folder, const std::string &prefix, mode_t mode, std::string &name) {
    std::random_device random;
    static const char hex[] = "0123456789abcdef";
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = prefix + ".vr500-";
        for (int i = 0; i < 12; ++i)
            name += hex[random() & 15];
        const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        // Only a taken name is worth another try; after 16 of them the result is -1 with errno
        // still EEXIST.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace platform
