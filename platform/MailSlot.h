// Stands in for a Windows mailslot: a Unix socket in the user's own object folder. One message per connection;
// the receiver's reader thread takes each message whole and acknowledges it, so a sender knows it was taken.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// Largest message taken; a forwarded command line is at most 256 KiB of UTF-16.
inline constexpr size_t MAILSLOT_MAX_MESSAGE = 1024 * 1024;

// The socket path for a slot name of this user; empty when no path fits.
std::string mailSlotPath(const std::u16string &name);

class MailSlotServer {
public:
    // Binds the slot of this user; a socket left by a dead owner is replaced. Null on failure.
    static std::unique_ptr<MailSlotServer> create(const std::u16string &name);
    ~MailSlotServer();
    MailSlotServer(const MailSlotServer &) = delete;
    MailSlotServer &operator=(const MailSlotServer &) = delete;

    size_t messageCount() const;
    // The next message; false when none is waiting.
    bool read(std::string &message);

private:
    MailSlotServer(int listenFd, int stopFd, std::string path);
    void run();

    int listenFd_;
    int stopFd_;
    std::string path_;
    mutable std::mutex mutex_;
    std::deque<std::string> messages_;
    std::thread reader_;
};

// Sends one message and waits, within a bound, until the receiver has taken it. False when there is no receiver,
// the receiver belongs to another user, or the message was not acknowledged.
bool sendMailSlotMessage(const std::u16string &name, const std::string &message);

} // namespace platform
