/*
 * Checks or deletes a regular file under a folder by opening one path component at a time. Both
 * public functions split the path, open the folder of the last component and test the name there,
 * so they accept the same files.
 */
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
    // "a//./b/" gives "a" and "b". The <= lets a trailing slash yield one last empty part, which
    // is skipped.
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

// The folder that holds the last component, opened without following a link on the way.
void openParentBelow(const std::string &folder, const std::vector<std::string> &components, FileDescriptor &dir) {
    // Links in folder itself are followed; the ban starts with the components below it.
    dir.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Each openat runs on the current folder before reset replaces it. A failure leaves dir
    // invalid and ends the walk.
    for (size_t i = 0; dir.valid() && i + 1 < components.size(); ++i)
        dir.reset(::openat(dir.get(), components[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool isRegularAt(const FileDescriptor &dir, const std::string &name) {
    struct stat st {};
    return dir.valid() && ::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool isRegularFileBelow(const std::string &folder, const std::string &relativePath) {
    std::vector<std::string> components;
    if (!splitComponents(relativePath, components))
        return false;
    FileDescriptor dir;
    openParentBelow(folder, components, dir);
    return isRegularAt(dir, components.back());
}

bool removeRegularFileBelow(const std::string &folder, const std::string &relativePath) {
    std::vector<std::string> components;
    if (!splitComponents(relativePath, components))
        return false;
    FileDescriptor dir;
    openParentBelow(folder, components, dir);
    // The test and the unlink share one descriptor, so renaming a parent folder in between cannot
    // redirect the deletion.
    return isRegularAt(dir, components.back()) && ::unlinkat(dir.get(), components.back().c_str(), 0) == 0;
}

} // namespace platform
