// Stands in for the machine's settings store (the registry values a Windows program reads): a settings file is one
// JSON object, comments allowed.
#pragma once

#include <json/json.h>

#include <string>

namespace platform {

// The object in the file at path; false for a missing or unreadable file or a document that is no object.
bool readSettingsFile(const std::string &path, Json::Value &root);

} // namespace platform
