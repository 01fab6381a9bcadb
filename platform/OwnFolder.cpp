#include "platform/OwnFolder.h"

#include "platform/MachinePaths.h"

#include <unistd.h>

namespace platform {

std::string ownFolder(const std::string &name) {
    const uid_t uid = ::geteuid();
    const std::string session = userSessionFolder(uid);
    const std::string folder = session + "/" + name;
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return {};
    if (!ensureUserSessionFolder(uid) || !ensureUserFolder(folder, uid))
        return {};
    return folder + "/";
}

} // namespace platform
