// The desktop of this process: the Qt module comes only when the loop starts or a balloon is shown, so a start that
// records a job before its loop runs, or only forwards its command line, loads no Qt at all. Windows made before it
// comes wait, with their timers and posted messages, and are attached when it does.
#pragma once

#include "platform/desktop/DesktopBackend.h"

#include <string>

namespace platform {

class Desktop {
public:
    static void setArguments(int &argc, char **argv);
    // The backend, loaded on the first call (every waiting window is attached then); null when the module cannot
    // be loaded. Called on the loop's thread.
    static DesktopBackend *start();
    // Why start gave no backend; empty while it has not failed.
    static std::string startError();
    // Null before start.
    static DesktopBackend *backend();
    // Ends the backend (its windows must be gone); the module stays loaded, as Qt cannot be unloaded.
    static void stop();

    // The backend for a new window, or null when the window is to wait for start.
    static DesktopBackend *join(MessageWindow &window);
    static void remove(MessageWindow &window);
};

} // namespace platform
