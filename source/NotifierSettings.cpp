/*
 * Fills the settings in layers, where a value that is missing or unfit leaves the one below it in
 * place: the struct's defaults, then the JSON file, then the environment for the slice length.
 */
#include "source/NotifierSettings.h"

#include "platform/MachinePaths.h"
#include "platform/SettingsFile.h"

#include <charconv>
#include <cstdlib>

namespace {

void readText(const Json::Value &root, const char *name, std::string &target) {
    const Json::Value &value = root[name];
    if (value.isString())
        target = value.asString();
}

void readPositive(const Json::Value &root, const char *name, int &target) {
    const Json::Value &value = root[name];
    // isInt also refuses a number too large for an int, so asInt cannot throw here.
    if (value.isInt() && value.asInt() > 0)
        target = value.asInt();
}

bool positiveNumber(const char *text, int &target) {
    if (!text || !*text)
        return false;
    const char *end = text + std::char_traits<char>::length(text);
    int value = 0;
    const auto [last, error] = std::from_chars(text, end, value);
    // The whole text must be one number: for "250ms" the parse stops at "m", last differs from end
    // and target keeps its value.
    if (error != std::errc() || last != end || value <= 0)
        return false;
    target = value;
    return true;
}

} // namespace

NotifierSettings NotifierSettings::read(const std::string &path) {
    NotifierSettings settings;
    Json::Value root;
    if (platform::readSettingsFile(path, root)) {
        readText(root, "ftp_user", settings.ftpUser);
        readText(root, "ftp_password", settings.ftpPassword);
        readPositive(root, "time_slice_ms", settings.timeSliceMs);
        readPositive(root, "ftp_timeout_s", settings.ftpTimeoutSeconds);
        readPositive(root, "balloon_timeout_ms", settings.balloonTimeoutMs);
    }
    positiveNumber(std::getenv("VR500_TIME_SLICE_MS"), settings.timeSliceMs);
    return settings;
}

const NotifierSettings &NotifierSettings::get() {
    // Initialised once even when several polling threads come first together; later edits of the
    // file go unseen.
    static const NotifierSettings settings = read(platform::notifierSettingsFile());
    return settings;
}
