// Stands in for an elevation prompt that becomes the program it was asked for, as pkexec does.
//   prompt_launcher DELAY_MS EXIT|PROGRAM [ARGUMENTS...]
// Waits DELAY_MS (the person answering), then runs PROGRAM in its own place with exec; a number instead of a
// program path ends the launcher with that exit status instead (a refused prompt).
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[1])));
    const std::string program = argv[2];
    if (program.find('/') == std::string::npos)
        return std::atoi(argv[2]);
    ::execv(argv[2], argv + 2);
    return 127;
}
