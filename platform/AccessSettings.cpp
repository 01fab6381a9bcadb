#include "platform/AccessSettings.h"

#include "platform/MachinePaths.h"
#include "platform/SettingsFile.h"

namespace platform {

AccessSettings AccessSettings::read(const std::string &path) {
    AccessSettings settings;
    Json::Value root;
    if (!readSettingsFile(path, root))
        return settings;
    if (const Json::Value &group = root["users_group"]; group.isString() && !group.asString().empty())
        settings.usersGroup = group.asString();
    if (const Json::Value &groups = root["admin_groups"]; groups.isArray()) {
        settings.adminGroups.clear();
        for (const Json::Value &name : groups) {
            if (name.isString() && !name.asString().empty())
                settings.adminGroups.push_back(name.asString());
        }
    }
    return settings;
}

AccessSettings AccessSettings::machine() {
    return read(accessSettingsFile());
}

} // namespace platform
