// Holds a lock in a process of its own for the lock tests.
//   lock_holder path PATH RELEASE    takes the lock of a file path, prints "locked", holds until RELEASE exists
//   lock_holder mutex NAME RELEASE   opens NamedMutex NAME, prints "created 0|1", locks it, prints "locked", holds
//   lock_holder open NAME RELEASE    opens NamedMutex NAME, prints "created 0|1", keeps it open until RELEASE exists
//   lock_holder try LOCKNAME         prints "locked" when the raw lock name can be had without waiting, else "busy"
//   lock_holder cycle LOCKNAME MARKER COUNT
//                                    COUNT times opens the raw lock name, takes it, makes MARKER (O_EXCL) and removes
//                                    it, lets go and closes; exit 3 when MARKER was there (two holders at once)
#include "common/FileAccess.h"
#include "common/NamedMutex.h"
#include "common/StringUtility.h"
#include "platform/NamedLock.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

void say(const char *text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void holdUntil(const std::string &releaseFile) {
    struct stat st {};
    while (::lstat(releaseFile.c_str(), &st) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

int holdPathLock(const std::string &path, const std::string &releaseFile) {
    platform::NamedLock lock = createGlobalMutex(replaceChar(fromUtf8(path), u'\\', u'/'));
    if (!lock.wait())
        return 1;
    say("locked");
    holdUntil(releaseFile);
    lock.release();
    say("released");
    return 0;
}

int holdMutex(const std::string &name, const std::string &releaseFile, bool lockIt) {
    NamedMutex mutex(fromUtf8(name));
    say(mutex.isCreated() ? "created 1" : "created 0");
    NamedMutexLock token;
    if (lockIt) {
        token = mutex.lock();
        if (!token.isLocked())
            return 1;
        say("locked");
    }
    holdUntil(releaseFile);
    token.unlock();
    say("released");
    return 0;
}

int cycle(const std::string &name, const std::string &marker, int count) {
    for (int i = 0; i < count; ++i) {
        platform::NamedLock lock = platform::NamedLock::open(name);
        if (!lock.wait())
            return 1;
        const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return 3;
        ::close(fd);
        ::unlink(marker.c_str());
        lock.release();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "try" && argc == 3) {
        platform::NamedLock lock = platform::NamedLock::open(argv[2]);
        const bool locked = lock.tryWait();
        say(locked ? "locked" : "busy");
        return 0;
    }
    if (mode == "cycle" && argc == 5)
        return cycle(argv[2], argv[3], std::stoi(argv[4]));
    if (argc != 4)
        return 2;
    if (mode == "path")
        return holdPathLock(argv[2], argv[3]);
    if (mode == "mutex" || mode == "open")
        return holdMutex(argv[2], argv[3], mode == "mutex");
    return 2;
}
