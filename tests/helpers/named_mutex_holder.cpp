// Holds a handle on a named mutex (without owning it) until killed: "holding" is printed once it is open.
#include "common/NamedMutex.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc != 2)
        return 2;
    const std::string name(argv[1]);
    NamedMutex mutex(std::u16string(name.begin(), name.end()));
    std::printf("holding %s\n", mutex.isCreated() ? "created" : "existing");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
