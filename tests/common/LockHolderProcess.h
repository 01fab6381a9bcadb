// A child process (tests/helpers/lock_holder) that holds a path lock or a named mutex until told or killed.
#pragma once

#include "tests/TestSupport.h"

#include <csignal>
#include <string>
#include <utility>
#include <vector>

class LockHolderProcess {
public:
    // mode: "path", "mutex" or "open", as lock_holder takes them; number keeps several holders' files apart;
    // command starts the program (another user's copy, for instance).
    LockHolderProcess(const std::string &folder, const std::string &mode, const std::string &name, int number = 0,
                      std::vector<std::string> command = {testsupport::binaryPath("lock_holder")})
        : output_(folder + "/holder" + std::to_string(number) + ".out"),
          release_(folder + "/holder" + std::to_string(number) + ".release") {
        command.insert(command.end(), {mode, name, release_});
        pid_ = testsupport::spawnProcess(command, output_);
    }
    ~LockHolderProcess() {
        if (pid_ > 0)
            kill();
    }
    LockHolderProcess(const LockHolderProcess &) = delete;
    LockHolderProcess &operator=(const LockHolderProcess &) = delete;

    bool says(const std::string &text) const {
        return testsupport::waitUntil(
            [&] { return testsupport::readWholeFile(output_).find(text) != std::string::npos; });
    }
    // "created 1", "created 0", or empty when the child never got that far.
    std::string created() const {
        says("created ");
        const std::string output = testsupport::readWholeFile(output_);
        const auto at = output.find("created ");
        return at == std::string::npos ? std::string() : output.substr(at, 9);
    }
    // Tells the child to let go and waits for it to end.
    int letGo() {
        testsupport::writeWholeFile(release_, "");
        return testsupport::waitProcess(std::exchange(pid_, -1));
    }
    int kill() {
        ::kill(pid_, SIGKILL);
        return testsupport::waitProcess(std::exchange(pid_, -1));
    }

private:
    std::string output_;
    std::string release_;
    pid_t pid_ = -1;
};
