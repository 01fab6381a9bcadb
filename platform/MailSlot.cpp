/*
 * Passes messages between processes of one user over a Unix stream socket, where closing the
 * sending direction marks the end of a message. The sender connects, checks the peer's user,
 * writes, shuts down its writing side and waits for one ACK byte. On the other side a reader
 * thread polls the listener and all open connections, gathers bytes per connection and queues each
 * finished message before acknowledging it. The queue is shared with the callers of read and
 * messageCount under mutex_; an eventfd ends the thread.
 */
#include "platform/MailSlot.h"

#include "platform/CodePageText.h"
#include "platform/MachinePaths.h"
#include "platform/ObjectFileName.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int SEND_LIMIT_MS = 10000;
constexpr char ACK = 'A';
// A hashed slot name keeps 160 bits of the digest, so a deep session folder still leaves room for it.
constexpr std::size_t SLOT_DIGEST_DIGITS = 40;

bool fillAddress(const std::string &path, sockaddr_un &address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The terminating NUL must fit too, so a path as long as sun_path is already refused.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int remainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Never negative, because poll takes a negative timeout as "wait forever".
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    pollfd entry{fd, events, 0};
    for (;;) {
        // The time left is worked out anew on each round, so signals cannot stretch the wait past
        // the deadline.
        const int rc = ::poll(&entry, 1, remainingMs(deadline));
        // An error or hang-up also counts as ready; the caller's next send or read then reports
        // it.
        if (rc > 0)
            return true;
        if (rc == 0 || errno != EINTR)
            return false;
    }
}

bool sameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

} // namespace

std::string mailSlotPath(const std::u16string &name) {
    const std::string folder = userSessionFolder(::geteuid()) + "/";
    const std::string_view suffix = ".slot";
    sockaddr_un address;
    // On Linux sun_path holds 108 bytes, so room is 107. With the folder
    // /dev/shm/vr500/session-1000/ (28 bytes) and the suffix (5), 74 bytes remain for the file
    // name.
    const std::size_t room = sizeof address.sun_path - 1;
    if (folder.size() + suffix.size() >= room)
        return {};
    // A name that is no valid UTF-16 is named by its own bytes behind 0xFF, a byte UTF-8 never holds.
    std::string bytes = toUtf8(name);
    if (bytes.empty() && !name.empty())
        bytes = "\xFF" + std::string(reinterpret_cast<const char *>(name.data()), name.size() * sizeof(char16_t));
    const std::string file = objectFileName(bytes, room - folder.size() - suffix.size(), SLOT_DIGEST_DIGITS);
    if (file.empty())
        return {};
    const std::string path = folder + file + std::string(suffix);
    return fillAddress(path, address) ? path : std::string();
}

std::unique_ptr<MailSlotServer> MailSlotServer::create(const std::u16string &name) {
    if (!ensureUserSessionFolder(::geteuid()))
        return nullptr;
    const std::string path = mailSlotPath(name);
    sockaddr_un address;
    if (!fillAddress(path, address))
        return nullptr;
    // Only the instance that owns the slot's name gets here, so a socket still in place was left by a dead owner.
    struct stat st {};
    // Anything other than a socket is left in place, and bind then fails.
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        ::unlink(path.c_str());
    // Non-blocking, so that the accept loop in run ends once no sender is waiting.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return nullptr;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return nullptr;
    }
    const int stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return nullptr;
    }
    return std::unique_ptr<MailSlotServer>(new MailSlotServer(fd, stopFd, path));
}

MailSlotServer::MailSlotServer(int listenFd, int stopFd, std::string path)
    : listenFd_(listenFd), stopFd_(stopFd), path_(std::move(path)) {
    // Started last, when the descriptors, the mutex and the queue that run uses are all
    // initialised.
    reader_ = std::thread([this] { run(); });
}

MailSlotServer::~MailSlotServer() {
    const uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(stopFd_, &one, sizeof one);
    // The thread must have ended before the descriptors it polls are closed.
    reader_.join();
    ::close(listenFd_);
    ::close(stopFd_);
    ::unlink(path_.c_str());
}

size_t MailSlotServer::messageCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return messages_.size();
}

bool MailSlotServer::read(std::string &message) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (messages_.empty())
        return false;
    // When the queue is empty, message is left as it was.
    message = std::move(messages_.front());
    messages_.pop_front();
    return true;
}

// Accepts senders and reads every connection to its end, several at once, so no sender waits on another.
void MailSlotServer::run() {
    // Bytes received so far, by connection; only the reader thread touches this map, so it needs
    // no lock.
    std::map<int, std::string> open;
    for (;;) {
        // Rebuilt on each pass: the two fixed entries come first, so connections start at index 2.
        std::vector<pollfd> entries = {{stopFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const auto &[fd, bytes] : open)
            entries.push_back({fd, POLLIN, 0});
        // An interrupted poll leaves every revents at zero, so the pass does nothing and polls
        // again.
        if (::poll(entries.data(), entries.size(), -1) < 0 && errno != EINTR)
            break;
        // Stopping wins over pending input: unfinished connections are closed without an ACK.
        if (entries[0].revents)
            break;
        if (entries[1].revents & POLLIN) {
            // Connections accepted here are polled from the next pass on. Accepting comes before
            // the closes below, so a descriptor number in entries cannot have been reused.
            for (int fd; (fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
                if (sameUser(fd))
                    open.emplace(fd, std::string());
                else
                    ::close(fd); // another user's message is dropped unread
            }
        }
        for (size_t i = 2; i < entries.size(); ++i) {
            if (!entries[i].revents)
                continue;
            const int fd = entries[i].fd;
            std::string &bytes = open[fd];
            char buffer[65536];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A piece that would push the message over the limit falls through to the close below,
            // and the sender gets no ACK.
            if (n > 0 && bytes.size() + static_cast<size_t>(n) <= MAILSLOT_MAX_MESSAGE) {
                bytes.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            // The sender has shut down its writing side, so the message ends here; it may be
            // empty.
            if (n == 0) {
                {
                    std::lock_guard<std::mutex> guard(mutex_);
                    // Queued before the ACK is written, so an acknowledged message can already be
                    // read.
                    messages_.push_back(std::move(bytes));
                }
                [[maybe_unused]] auto acked = ::write(fd, &ACK, 1);
            }
            ::close(fd);
            open.erase(fd);
        }
    }
    for (const auto &[fd, bytes] : open)
        ::close(fd);
}

bool sendMailSlotMessage(const std::u16string &name, const std::string &message) {
    sockaddr_un address;
    if (!fillAddress(mailSlotPath(name), address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // One deadline covers connecting, sending and waiting for the ACK: 10 seconds together, not
    // for each step.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SEND_LIMIT_MS);
    bool sent = false;
    for (;;) {
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            break;
        // A full backlog answers EAGAIN at once: try again shortly, within the bound.
        if (errno != EAGAIN || remainingMs(deadline) == 0) {
            ::close(fd);
            return false;
        }
        ::usleep(10000);
    }
    // Checked before the first byte is sent, so another user's listener never sees the message.
    if (!sameUser(fd)) {
        ::close(fd);
        return false;
    }
    size_t offset = 0;
    while (offset < message.size()) {
        // MSG_NOSIGNAL turns a vanished receiver into an error return instead of a SIGPIPE that
        // could end the process.
        const ssize_t n = ::send(fd, message.data() + offset, message.size() - offset, MSG_NOSIGNAL);
        if (n > 0) {
            offset += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLOUT, deadline))
                break;
        } else {
            break;
        }
    }
    // Gives the receiver its end of input while this side can still read the ACK. An empty message
    // skips the loop above and consists of this step alone.
    if (offset == message.size() && ::shutdown(fd, SHUT_WR) == 0) {
        char ack = 0;
        while (waitFor(fd, POLLIN, deadline)) {
            const ssize_t n = ::read(fd, &ack, 1);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            // A connection closed without an ACK reads as 0 bytes and counts as not sent. After a
            // timeout the result is also false, although the receiver may still queue the message
            // later.
            sent = n == 1 && ack == ACK;
            break;
        }
    }
    ::close(fd);
    return sent;
}

} // namespace platform
