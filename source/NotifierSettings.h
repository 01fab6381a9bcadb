// The notifier's own settings: the device FTP account and the timing of polls and transfers.
#pragma once

#include <string>

struct NotifierSettings {
    std::string ftpUser;
    std::string ftpPassword;
    int timeSliceMs = 1000;
    int ftpTimeoutSeconds = 60;
    // How long a balloon stays on show.
    int balloonTimeoutMs = 5000;

    // The settings of this process, read from platform::notifierSettingsFile() on first use and kept.
    static const NotifierSettings &get();
    // Reads one settings file: a missing file, a bad document or a bad member gives the default for it.
    // VR500_TIME_SLICE_MS, when it holds a positive number, overrides the slice length.
    static NotifierSettings read(const std::string &path);
};
