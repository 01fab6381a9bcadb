/*
 * Loads a whole file into memory and parses it as JSON with JsonCpp.
 */
#include "platform/SettingsFile.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace platform {

bool readSettingsFile(const std::string &path, Json::Value &root) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    const std::string document = text.str();
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // A document such as [1] parses but is refused here, so callers should use root only after
    // true.
    return reader->parse(document.data(), document.data() + document.size(), &root, &errors) && root.isObject();
}

} // namespace platform
