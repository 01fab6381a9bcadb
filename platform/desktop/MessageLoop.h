// Stands in for the program's message loop: one per program, run on its main thread. The loop's machinery (Qt) is
// loaded only when it starts to run.
#pragma once

#include <string>

namespace platform {

class MessageLoop {
public:
    // argc and argv must outlive the loop. A local of main: destroyed after the exit handlers began, it would find
    // Qt's own statics gone.
    MessageLoop(int &argc, char **argv);
    ~MessageLoop();
    MessageLoop(const MessageLoop &) = delete;
    MessageLoop &operator=(const MessageLoop &) = delete;

    // -1 when the loop's module cannot be loaded; startError then says why.
    int run();
    static std::string startError();
    static void quit(int exitCode = 0);
    // Handles what is due now and returns, for tests that drive the loop themselves.
    void processEvents();
};

} // namespace platform
