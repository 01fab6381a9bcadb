/*
 * Starts an Xvfb process, learns its display number through a file, and runs xdotool and a
 * screenshot helper against that display. The constructor leaves display_ empty when a step fails,
 * which is what marks the server as not running. The tool methods pass the display in the child's
 * environment, so they need a server that came up. The temporary folder holds the number file, the
 * log and the clients' runtime folder for as long as the object lives.
 */
#include "tests/XServer.h"

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Searches PATH the way a shell does: an empty entry means the current folder, and the first
// executable match wins. The result is empty when nothing matches.
std::string programOnPath(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// xdotool's --name takes an extended regular expression.
std::string exactTitlePattern(const std::string &title) {
    // Anchors and escapes make the title match literally and as a whole: "a.b" becomes "^a\.b$",
    // which does not match "axb" or "a.b.c".
    std::string pattern = "^";
    for (const char c : title) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// The window ids xdotool printed, one a line, leaving out any warning it wrote beside them.
std::vector<std::string> windowIds(const std::string &output) {
    std::vector<std::string> ids;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        bool number = !line.empty();
        for (const char c : line)
            number = number && std::isdigit(static_cast<unsigned char>(c));
        if (number)
            ids.push_back(line);
    }
    return ids;
}

} // namespace

XServer::XServer(int width, int height) {
    const std::string xvfb = programOnPath("Xvfb");
    if (xvfb.empty())
        return;
    ::chmod(dir_.path().c_str(), 0700);
    const std::string numberFile = dir_.path() + "/display";
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The server writes its display number to descriptor 3 once it accepts clients. It never resets when its last
    // client leaves, as xdotool's short connections do while a program is still connecting.
    pid_ = spawnProcess({"/bin/sh", "-c", "exec \"$0\" -displayfd 3 -screen 0 \"$1\" -nolisten tcp -noreset 3>\"$2\"",
                         xvfb, screen, numberFile},
                        dir_.path() + "/xvfb.log");
    // The number is complete only once its line break is there; without that check, "1" could be
    // read while "12" is still being written.
    const bool announced = waitUntil(
        [&] {
            const std::string text = readWholeFile(numberFile);
            return !text.empty() && text.back() == '\n';
        },
        20000);
    const std::string number = readWholeFile(numberFile);
    // announced is tested first because front() needs a non-empty text. Dropping the line break
    // turns "5\n" into ":5".
    if (announced && std::isdigit(static_cast<unsigned char>(number.front())))
        display_ = ":" + number.substr(0, number.size() - 1);
}

XServer::~XServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        // Waiting here lets the server end before dir_, destroyed after this body, takes away the
        // folder with its log.
        waitProcess(pid_);
    }
}

bool XServer::alive() const {
    // With WNOHANG, waitpid does not block and gives 0 while the child is still running.
    return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0;
}

std::string XServer::log() const {
    return readWholeFile(dir_.path() + "/xvfb.log");
}

std::string XServer::missingTools() {
    std::string missing;
    for (const char *tool : {"Xvfb", "xdotool"})
        if (programOnPath(tool).empty())
            missing += std::string(missing.empty() ? "" : ", ") + tool;
    return missing.empty() ? "" : "not installed: " + missing;
}

std::vector<std::string> XServer::environment() const {
    return {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + dir_.path(), "WAYLAND_DISPLAY="};
}

ProcessResult XServer::xdotool(const std::vector<std::string> &arguments) const {
    std::vector<std::string> argv{programOnPath("xdotool")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProcessResult result = runProcess(argv, {"DISPLAY=" + display_});
    if (!result.output.empty() && result.output.back() == '\n')
        result.output.pop_back();
    return result;
}

std::vector<std::string> XServer::windowsOf(pid_t pid) const {
    return windowIds(xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)}).output);
}

std::vector<std::string> XServer::windowsNamed(const std::string &title) const {
    return windowIds(xdotool({"search", "--onlyvisible", "--name", exactTitlePattern(title)}).output);
}

bool XServer::screenshot(const std::string &window, const std::string &file) const {
    return runProcess({binaryPath("x_screenshot"), file, window}, environment()).exitCode == 0;
}

} // namespace testsupport
