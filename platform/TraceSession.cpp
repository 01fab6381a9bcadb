/*
 * Runs the receiving end of tracing: it enables the providers of one control GUID and passes their
 * records to a consumer. start opens the session's endpoint and connects to providers already
 * there; run then polls until requestStop signals the wake event. On each link serviceLink answers
 * the provider's hello with an enable and then delivers its records. links_ and buffer_ have no
 * lock, so start and run must not overlap, while requestStop touches only the wake event.
 */
#include "platform/TraceSession.h"

#include "platform/MachinePaths.h"
#include "platform/TraceWire.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace platform {

using namespace tracewire;

namespace {

// Root's session takes every user's records; any other session only its own user's.
bool providerUserAllowed(uid_t uid) {
    return ::geteuid() == 0 || uid == ::geteuid();
}

} // namespace

TraceSession::TraceSession(const Guid &controlGuid, uint8_t level, uint32_t flags)
    : controlGuid_(controlGuid), level_(level), flags_(flags), wake_(makeWakeEvent()), buffer_(maxPacketSize) {}

TraceSession::~TraceSession() {
    close();
    if (wake_ >= 0)
        ::close(wake_);
}

bool TraceSession::start() {
    folder_ = traceFolder();
    if (wake_ < 0 || !ensureSharedFolder(folder_))
        return false;
    // Every user's providers may reach root's session.
    const mode_t mode = ::geteuid() == 0 ? 0666 : 0600;
    // Listens before searching, so a provider that registers meanwhile can find this session
    // itself.
    listener_ = listenEndpoint(folder_, controlGuid_, Role::session, mode, path_);
    if (listener_ < 0)
        return false;
    for (const auto &path : findEndpoints(folder_, controlGuid_, Role::provider)) {
        const int fd = connectEndpoint(path, providerUserAllowed);
        if (fd >= 0)
            addLink(fd);
    }
    return true;
}

void TraceSession::requestStop() {
    signalWakeEvent(wake_);
}

bool TraceSession::peerAllowed(int fd, pid_t &pid) const {
    const auto peer = peerCredentials(fd);
    if (!peer)
        return false;
    pid = peer->pid;
    return providerUserAllowed(peer->uid);
}

void TraceSession::addLink(int fd) {
    pid_t pid = 0;
    if (!peerAllowed(fd, pid)) {
        ::close(fd);
        return;
    }
    // Not enabled yet: that waits for the provider's hello, and a record arriving earlier is
    // ignored.
    links_.push_back(Link{fd, pid, false});
}

void TraceSession::run(TraceConsumer &consumer) {
    if (listener_ < 0)
        return;
    for (;;) {
        std::vector<pollfd> waits{{wake_, POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const auto &link : links_)
            waits.push_back({link.fd, POLLIN, 0});
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (waits[0].revents != 0)
            break;
        // waits[i + 2] belongs to links_[i], so the links are serviced before a newly accepted one
        // is added below. The copy is made after serviceLink has updated the link.
        std::vector<Link> kept;
        for (size_t i = 0; i < links_.size(); ++i) {
            if (waits[i + 2].revents == 0 || serviceLink(links_[i], consumer))
                kept.push_back(links_[i]);
        }
        links_.swap(kept);
        if (waits[1].revents != 0) {
            const int fd = acceptEndpoint(listener_);
            if (fd >= 0)
                addLink(fd);
        }
    }
    // Records already on their way are still shown; later ones are the providers' to drop.
    const DisablePacket disable{makeHeader(PacketKind::disable)};
    for (auto &link : links_)
        sendPacket(link.fd, &disable, sizeof disable);
    for (auto &link : links_)
        serviceLink(link, consumer);
    close();
}

// Takes every packet waiting on a link; false once the provider is gone.
bool TraceSession::serviceLink(Link &link, TraceConsumer &consumer) {
    for (;;) {
        const ssize_t size = receivePacket(link.fd, buffer_.data(), buffer_.size());
        if (size < 0 && errno == EAGAIN)
            return true;
        if (size <= 0) {
            // A provider that leaves before it was enabled was not announced, so its end is not
            // told either.
            if (link.enabled)
                consumer.providerEnded(link.pid);
            ::close(link.fd);
            // Marks the descriptor as closed. The last pass in run leaves the link in links_, and
            // close would otherwise close the same number twice.
            link.fd = -1;
            return false;
        }
        const auto kind = packetKind(buffer_.data(), static_cast<size_t>(size));
        // The first hello decides: another GUID or a failed answer ends the link, and a further
        // hello on an enabled link is ignored.
        if (kind == PacketKind::hello && !link.enabled) {
            HelloPacket hello{};
            std::memcpy(&hello, buffer_.data(), sizeof hello);
            EnablePacket enable{makeHeader(PacketKind::enable), flags_, level_, {}};
            if (!(hello.controlGuid == controlGuid_) || !sendPacket(link.fd, &enable, sizeof enable)) {
                ::close(link.fd);
                link.fd = -1;
                return false;
            }
            link.enabled = true;
            consumer.providerEnabled(link.pid);
        } else if (kind == PacketKind::record && link.enabled) {
            deliverRecord(static_cast<size_t>(size), consumer);
        }
    }
}

void TraceSession::deliverRecord(size_t size, TraceConsumer &consumer) const {
    RecordPacket packet{};
    // Copied out because the byte buffer need not be aligned for a RecordPacket.
    std::memcpy(&packet, buffer_.data(), sizeof packet);
    TraceRecord record;
    record.messageFlags = packet.messageFlags;
    record.messageGuid = packet.messageGuid;
    record.messageNumber = packet.messageNumber;
    record.sequence = packet.sequence;
    record.pid = packet.pid;
    record.tid = packet.tid;
    record.timeNs = packet.timeNs;
    // What follows the fixed head is the arguments, back to back and without lengths: a packet 12
    // bytes longer than the head carries 12 bytes of them.
    record.arguments = std::string_view(buffer_.data() + sizeof packet, size - sizeof packet);
    consumer.record(record);
}

// A second call finds nothing left to close, which matters because run closes at its end and the
// destructor calls this again.
void TraceSession::close() {
    for (auto &link : links_) {
        if (link.fd >= 0)
            ::close(link.fd);
    }
    links_.clear();
    if (listener_ >= 0) {
        // Gone from the folder before it stops listening, so no provider finds it refusing.
        ::unlink(path_.c_str());
        ::close(listener_);
        listener_ = -1;
    }
}

} // namespace platform
