// Stands in for the program's message loop: one per program, run on its main thread.
#pragma once

#include <memory>

namespace platform {

class MessageLoop {
public:
    MessageLoop(int &argc, char **argv);
    ~MessageLoop();
    MessageLoop(const MessageLoop &) = delete;
    MessageLoop &operator=(const MessageLoop &) = delete;

    int run();
    static void quit(int exitCode = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
