#include "platform/AccessSettings.h"

#include "platform/MachinePaths.h"

#include <fstream>
#include <json/json.h>
#include <memory>
#include <sstream>

namespace platform {

namespace {

bool parseObject(const std::string &text, Json::Value &root) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors) && root.isObject();
}

} // namespace

AccessSettings AccessSettings::read(const std::string &path) {
    AccessSettings settings;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return settings;
    std::ostringstream text;
    text << in.rdbuf();
    Json::Value root;
    if (!parseObject(text.str(), root))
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
