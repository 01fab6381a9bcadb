// Both ends of a mailslot in a process of their own.
//   mailslot_probe send NAME FILE              sends the file's bytes as one message; exit 0 when taken
//   mailslot_probe receive NAME COUNT OUTDIR   prints "ready", writes each message to OUTDIR/N, exits after COUNT
// With --as-uid UID first, the probe gives up root for that user before anything else.
#include "platform/MailSlot.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

std::u16string wide(const std::string &text) {
    return std::u16string(text.begin(), text.end());
}

int receive(const std::string &name, int count, const std::string &outDir) {
    auto slot = platform::MailSlotServer::create(wide(name));
    if (!slot) {
        std::printf("no slot\n");
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int received = 0;
    while (received < count && std::chrono::steady_clock::now() < deadline) {
        std::string message;
        if (!slot->read(message)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        std::ofstream(outDir + "/" + std::to_string(received++), std::ios::binary) << message;
    }
    return received == count ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--as-uid") {
        const uid_t uid = static_cast<uid_t>(std::atoi(argv[2]));
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
            return 3;
        first = 3;
    }
    if (argc - first == 3 && std::string(argv[first]) == "send") {
        std::ifstream in(argv[first + 2], std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return platform::sendMailSlotMessage(wide(argv[first + 1]), bytes.str()) ? 0 : 1;
    }
    if (argc - first == 4 && std::string(argv[first]) == "receive")
        return receive(argv[first + 1], std::atoi(argv[first + 2]), argv[first + 3]);
    std::fprintf(stderr, "usage: mailslot_probe [--as-uid UID] send NAME FILE | receive NAME COUNT OUTDIR\n");
    return 2;
}
