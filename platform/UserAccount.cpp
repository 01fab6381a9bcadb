#include "platform/UserAccount.h"

#include <cerrno>
#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace platform {

namespace {

// A name's entry in the user or group database, read into a buffer that grows while the entry does not fit.
std::optional<uint32_t> lookupId(const std::string &name, bool user) {
    const long hint = ::sysconf(user ? _SC_GETPW_R_SIZE_MAX : _SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 1024);
    for (;;) {
        int rc = 0;
        std::optional<uint32_t> id;
        if (user) {
            passwd entry{}, *found = nullptr;
            rc = ::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
            if (rc == 0 && found)
                id = found->pw_uid;
        } else {
            group entry{}, *found = nullptr;
            rc = ::getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
            if (rc == 0 && found)
                id = found->gr_gid;
        }
        if (rc != ERANGE || buffer.size() > (1u << 20))
            return id;
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<gid_t> processGroups() {
    std::vector<gid_t> groups{::getegid()};
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> supplementary(static_cast<size_t>(count));
        const int got = ::getgroups(count, supplementary.data());
        if (got > 0)
            groups.insert(groups.end(), supplementary.begin(), supplementary.begin() + got);
    }
    return groups;
}

} // namespace

std::string effectiveUserName() {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return found->pw_name;
}

std::optional<uint32_t> userIdOf(const std::string &name) {
    return lookupId(name, true);
}

std::optional<uint32_t> groupIdOf(const std::string &name) {
    return lookupId(name, false);
}

bool effectiveUserIsRoot() {
    return ::geteuid() == 0;
}

std::vector<std::string> administratorGroupNames() {
    const char *setting = std::getenv("VR500_ADMIN_GROUPS");
    if (!setting)
        return {"sudo", "wheel"};
    std::vector<std::string> names;
    std::string_view rest(setting);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        if (!name.empty())
            names.emplace_back(name);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    return names;
}

bool inAnyGroup(const std::vector<std::string> &groupNames) {
    const std::vector<gid_t> groups = processGroups();
    for (const std::string &name : groupNames) {
        const std::optional<uint32_t> wanted = groupIdOf(name);
        if (!wanted)
            continue;
        for (const gid_t gid : groups) {
            if (gid == *wanted)
                return true;
        }
    }
    return false;
}

} // namespace platform
