// Child program for the process tests. It records its arguments (one per line) in the file named by PROBE_OUT,
// then, by its options:
//   --fds FILE            writes the numbers of its open descriptors to FILE
//   --wait-for FILE       waits until FILE exists
//   --touch FILE          creates FILE
//   --exit N              ends with exit status N (else 0)
//   --admin x             prints "admin=1" or "admin=0" (isAdministrator)
//   --shell-open PROGRAM PARAMETERS   opens PROGRAM through shellExecuteAndWait and prints "result=R exit=E"
#include "common/StringUtility.h"
#include "common/SystemInfo.h"

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

void recordArguments(int argc, char **argv) {
    const char *out = std::getenv("PROBE_OUT");
    if (!out)
        return;
    std::ofstream file(out, std::ios::trunc);
    for (int i = 0; i < argc; ++i)
        file << argv[i] << "\n";
}

void writeDescriptors(const std::string &path) {
    std::string names;
    if (DIR *folder = ::opendir("/proc/self/fd")) {
        while (const dirent *entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && std::stoi(name) != ::dirfd(folder))
                names += name + "\n";
        }
        ::closedir(folder);
    }
    std::ofstream(path, std::ios::trunc) << names;
}

void waitFor(const std::string &path) {
    struct stat st {};
    while (::stat(path.c_str(), &st) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

int shellOpen(const std::string &program, const std::string &parameters) {
    std::optional<int> exitCode;
    const bool result = shellExecuteAndWait(fromUtf8(program), fromUtf8(parameters), &exitCode);
    std::cout << "result=" << result << " exit=" << (exitCode ? std::to_string(*exitCode) : "none") << std::endl;
    return result ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    recordArguments(argc, argv);
    int status = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--fds")
            writeDescriptors(value);
        else if (option == "--wait-for")
            waitFor(value);
        else if (option == "--touch")
            std::ofstream(value).put('x');
        else if (option == "--admin")
            std::cout << "admin=" << isAdministrator() << std::endl;
        else if (option == "--exit")
            status = std::stoi(value);
        else if (option == "--shell-open" && i + 2 < argc)
            return shellOpen(value, argv[i + 2]);
    }
    return status;
}
