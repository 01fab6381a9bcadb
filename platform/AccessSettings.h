// Stands in for the machine's group memberships that Windows security descriptors name (the users who may use the
// shared places, the Administrators group): which local groups they are, from the machine's access settings file.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct AccessSettings {
    // The group of the users who send faxes: only they (and root) reach the shared places.
    std::string usersGroup = "vr500";
    // Groups whose members count as administrators.
    std::vector<std::string> adminGroups{"sudo", "wheel"};

    // The settings in the JSON file at path; a missing or unreadable file or member takes the default. Read anew on
    // every call, so a changed file counts at once.
    static AccessSettings read(const std::string &path);
    // The machine's own file (accessSettingsFile()).
    static AccessSettings machine();
};

} // namespace platform
