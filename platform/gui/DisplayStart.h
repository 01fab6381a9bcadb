// Stands in for the desktop a Windows program always finds: Qt ends a program whose display cannot be reached (no
// display named, none answering, no platform plugin) with its message and abort(). While a DisplayStart lives, that
// end goes through the program's own handler instead, silently; Qt's other messages meanwhile are held back and
// passed on when it ends.
#pragma once

#include <string>

namespace platform {

class DisplayStart {
public:
    // Given Qt's reason; returns the exit code the program then ends with.
    using NoDisplay = int (*)(const std::string &reason);

    // Made just before the application object, ended once it stands.
    explicit DisplayStart(NoDisplay noDisplay);
    ~DisplayStart();
    DisplayStart(const DisplayStart &) = delete;
    DisplayStart &operator=(const DisplayStart &) = delete;
};

} // namespace platform
