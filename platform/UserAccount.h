// Stands in for the process token's user and groups (OpenProcessToken, GetTokenInformation with TokenUser and
// TokenGroups, LookupAccountSidW) and for the Administrators group.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Account name of the effective user, from the user database; empty when it has no entry.
std::string effectiveUserName();
bool effectiveUserIsRoot();
// The id of a user or group name in the user or group database; none for an unknown name.
std::optional<uint32_t> userIdOf(const std::string &name);
std::optional<uint32_t> groupIdOf(const std::string &name);
// A group name looked up in the group database: found, not there, or the database could not be read.
struct GroupLookup {
    enum class Result { found, missing, failed };
    Result result = Result::failed;
    uint32_t gid = 0;
};
GroupLookup lookupGroup(const std::string &name);
// Whether the effective group or any supplementary group of the process is one of the named groups.
bool inAnyGroup(const std::vector<std::string> &groupNames);
bool processHasGroup(uint32_t gid);
// Whether the user and group databases list the user in the group (as its primary group or a member), whatever
// groups a process of the user was started with.
bool userListedInGroup(uint32_t uid, uint32_t gid);
bool effectiveUserListedInGroup(uint32_t gid);

} // namespace platform
