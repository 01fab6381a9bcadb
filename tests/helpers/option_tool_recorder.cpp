// Stands in for the option tool beside the widget tests, installed as the name the viewer's windows find beside
// their program: appends each argument, one a line, to the file $VR500_RECORD, then lets the real vr500zkc beside it
// store the options. VR500_RECORDER_DELAY_MS makes it take that long first; VR500_RECORDER_EXIT ends it with that
// status without storing anything (a refused prompt or a failed tool).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv) {
    if (const char *record = std::getenv("VR500_RECORD")) {
        std::ofstream out(record, std::ios::app);
        for (int i = 1; i < argc; ++i)
            out << argv[i] << "\n";
    }
    if (const char *delay = std::getenv("VR500_RECORDER_DELAY_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
    if (const char *status = std::getenv("VR500_RECORDER_EXIT"))
        return std::atoi(status);
    const std::string tool = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vr500zkc";
    argv[0] = const_cast<char *>(tool.c_str());
    ::execv(tool.c_str(), argv);
    return 127;
}
