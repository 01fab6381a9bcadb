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
// The administrators groups: the comma-separated names in VR500_ADMIN_GROUPS, else "sudo" and "wheel".
std::vector<std::string> administratorGroupNames();
// Whether the effective group or any supplementary group of the process is one of the named groups.
bool inAnyGroup(const std::vector<std::string> &groupNames);

} // namespace platform
