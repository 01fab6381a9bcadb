// A private X server (Xvfb) for tests and benchmarks that run the real windowed programs, on a display number the
// server picks itself, so parallel tests never collide; and the xdotool and screenshot helpers that reach it.
#pragma once

#include "tests/TestSupport.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class XServer {
public:
    // Starts Xvfb with one screen of the given size; running() says whether it came up.
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // Why a test cannot use an X server here ("" when Xvfb and xdotool are both installed).
    static std::string missingTools();

    bool running() const { return !display_.empty(); }
    // Whether the server process is still there, and what it printed, for a failure's message.
    bool alive() const;
    std::string log() const;
    const std::string &display() const { return display_; } // ":N"
    // What a program needs to open its windows on this server with Qt: the display, the xcb platform and a
    // runtime folder of its own.
    std::vector<std::string> environment() const;

    // xdotool with its arguments on this display; its output, trimmed of the last line break.
    ProcessResult xdotool(const std::vector<std::string> &arguments) const;
    // The shown windows of the process (ids in xdotool's order).
    std::vector<std::string> windowsOf(pid_t pid) const;
    // The shown windows whose whole title is title.
    std::vector<std::string> windowsNamed(const std::string &title) const;
    // Saves the window as a PNG file; true when it was written.
    bool screenshot(const std::string &window, const std::string &file) const;

private:
    TempDir dir_;
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace testsupport
