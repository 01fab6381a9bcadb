#include "platform/RegularFileBelow.h"

#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

bool splitComponents(const std::string &path, std::vector<std::string> &components) {
    if (path.empty() || path.front() == '/')
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            components.push_back(part);
        start = end + 1;
    }
    return !components.empty();
}

} // namespace

bool isRegularFileBelow(const std::string &folder, const std::string &relativePath) {
    std::vector<std::string> components;
    if (!splitComponents(relativePath, components))
        return false;
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (size_t i = 0; dir.valid() && i + 1 < components.size(); ++i)
        dir.reset(::openat(dir.get(), components[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid())
        return false;
    struct stat st {};
    return ::fstatat(dir.get(), components.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

} // namespace platform
