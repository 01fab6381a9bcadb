#include "platform/UserAccount.h"

#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace platform {

namespace {

bool groupId(const std::string &name, gid_t &gid) {
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group *found = nullptr;
    if (::getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    gid = found->gr_gid;
    return true;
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
        gid_t wanted = 0;
        if (!groupId(name, wanted))
            continue;
        for (const gid_t gid : groups) {
            if (gid == wanted)
                return true;
        }
    }
    return false;
}

} // namespace platform
