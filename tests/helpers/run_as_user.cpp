// Runs a program as another user, for tests run as root: run_as_user UID GID PROGRAM [ARGUMENTS...].
// Ends with 127 when it cannot switch or start the program.
#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: run_as_user UID GID PROGRAM [ARGUMENTS...]\n");
        return 127;
    }
    const auto uid = static_cast<uid_t>(std::strtoul(argv[1], nullptr, 10));
    const auto gid = static_cast<gid_t>(std::strtoul(argv[2], nullptr, 10));
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
        std::perror("run_as_user");
        return 127;
    }
    ::execv(argv[3], argv + 3);
    std::perror("run_as_user");
    return 127;
}
