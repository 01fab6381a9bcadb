#include "platform/TraceWire.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::tracewire {

namespace {

const char *roleName(Role role) {
    return role == Role::provider ? "provider" : "session";
}

std::string endpointPrefix(const Guid &guid, const char *role) {
    return guidText(guid) + "." + role + ".";
}

// pid plus a random part: a stale name of a dead process with the same pid (maybe another user's) never collides.
std::string uniqueSuffix() {
    uint32_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != sizeof random)
        random = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&random));
    char text[32];
    std::snprintf(text, sizeof text, "%d.%08x", static_cast<int>(::getpid()), random);
    return text;
}

bool makeAddress(const std::string &path, sockaddr_un &address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Never blocking: a peer that stops taking links or packets must not stall the other side.
int newSocket() {
    return ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

bool waitFor(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, timeoutMs);
        if (ready >= 0)
            return ready == 1;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

PacketHeader makeHeader(PacketKind kind) {
    return PacketHeader{packetMagic, packetVersion, static_cast<uint16_t>(kind)};
}

std::optional<PacketKind> packetKind(const void *data, size_t size) {
    PacketHeader header{};
    if (size < sizeof header)
        return std::nullopt;
    std::memcpy(&header, data, sizeof header);
    if (header.magic != packetMagic || header.version != packetVersion)
        return std::nullopt;
    switch (static_cast<PacketKind>(header.kind)) {
    case PacketKind::hello:
        if (size < sizeof(HelloPacket))
            return std::nullopt;
        break;
    case PacketKind::enable:
        if (size < sizeof(EnablePacket))
            return std::nullopt;
        break;
    case PacketKind::disable:
        break;
    case PacketKind::record:
        if (size < sizeof(RecordPacket))
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    return static_cast<PacketKind>(header.kind);
}

int listenEndpoint(const std::string &folder, const Guid &guid, Role role, mode_t mode, std::string &path) {
    const std::string suffix = uniqueSuffix();
    const std::string temporary = folder + "/" + guidText(guid) + ".binding." + suffix;
    const std::string final = folder + "/" + endpointPrefix(guid, roleName(role)) + suffix;
    sockaddr_un address{};
    sockaddr_un finalAddress{};
    if (!makeAddress(final, finalAddress) || !makeAddress(temporary, address))
        return -1;
    const int fd = newSocket();
    if (fd < 0)
        return -1;
    bool bound = false;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        bound = true;
        if (::chmod(temporary.c_str(), mode) == 0 && ::listen(fd, 64) == 0 &&
            ::rename(temporary.c_str(), final.c_str()) == 0) {
            path = final;
            return fd;
        }
    }
    if (bound)
        ::unlink(temporary.c_str());
    ::close(fd);
    return -1;
}

std::vector<std::string> findEndpoints(const std::string &folder, const Guid &guid, Role role) {
    std::vector<std::string> found;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return found;
    const std::string prefix = endpointPrefix(guid, roleName(role));
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            found.push_back(folder + "/" + entry->d_name);
    }
    ::closedir(dir);
    return found;
}

int connectEndpoint(const std::string &path, bool (*ownerAllowed)(uid_t)) {
    sockaddr_un address{};
    if (!makeAddress(path, address))
        return -1;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || !ownerAllowed(st.st_uid))
        return -1;
    const int fd = newSocket();
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    const int error = errno;
    ::close(fd);
    if (error == ECONNREFUSED)
        ::unlink(path.c_str());
    errno = error;
    return -1;
}

int acceptEndpoint(int listener) {
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
}

std::optional<ucred> peerCredentials(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return std::nullopt;
    return credentials;
}

bool sendPacket(int fd, const void *data, size_t size) {
    for (;;) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent >= 0)
            return static_cast<size_t>(sent) == size;
        if (errno != EINTR)
            return false;
    }
}

ssize_t receivePacket(int fd, void *buffer, size_t size) {
    for (;;) {
        const ssize_t received = ::recv(fd, buffer, size, MSG_TRUNC);
        if (received < 0 && errno == EINTR)
            continue;
        if (received > 0 && static_cast<size_t>(received) > size)
            continue;
        return received;
    }
}

bool waitReadable(int fd, int timeoutMs) {
    return waitFor(fd, POLLIN, timeoutMs);
}

bool waitWritable(int fd, int timeoutMs) {
    return waitFor(fd, POLLOUT, timeoutMs);
}

int makeWakeEvent() {
    return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

void signalWakeEvent(int fd) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

} // namespace platform::tracewire
