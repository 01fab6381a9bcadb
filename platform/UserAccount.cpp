#include "platform/UserAccount.h"

#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

// A name's entry in the user or group database, read into a buffer that grows while the entry does not fit. The
// result code of the lookup (0 for a name that is not there) is kept in rc.
std::optional<uint32_t> lookupId(const std::string &name, bool user, int &rc) {
    const long hint = ::sysconf(user ? _SC_GETPW_R_SIZE_MAX : _SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 1024);
    for (;;) {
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

std::optional<uint32_t> lookupId(const std::string &name, bool user) {
    int rc = 0;
    return lookupId(name, user, rc);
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

GroupLookup lookupGroup(const std::string &name) {
    int rc = 0;
    const std::optional<uint32_t> gid = lookupId(name, false, rc);
    if (gid)
        return {GroupLookup::Result::found, *gid};
    // Some databases say "not there" with one of these instead of a plain empty answer.
    if (rc == 0 || rc == ENOENT || rc == ESRCH)
        return {GroupLookup::Result::missing, 0};
    return {GroupLookup::Result::failed, 0};
}

bool inAnyGroup(const std::vector<std::string> &groupNames) {
    for (const std::string &name : groupNames) {
        const std::optional<uint32_t> wanted = groupIdOf(name);
        if (wanted && processHasGroup(*wanted))
            return true;
    }
    return false;
}

bool processHasGroup(uint32_t gid) {
    const std::vector<gid_t> groups = processGroups();
    return std::find(groups.begin(), groups.end(), static_cast<gid_t>(gid)) != groups.end();
}

bool effectiveUserListedInGroup(uint32_t gid) {
    return userListedInGroup(::geteuid(), gid);
}

bool userListedInGroup(uint32_t uid, uint32_t gid) {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd *found = nullptr;
    if (::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    if (found->pw_gid == gid)
        return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    while (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        if (count <= static_cast<int>(groups.size()))
            return false;
        groups.resize(static_cast<size_t>(count));
    }
    return std::find(groups.begin(), groups.begin() + count, static_cast<gid_t>(gid)) != groups.begin() + count;
}

} // namespace platform
