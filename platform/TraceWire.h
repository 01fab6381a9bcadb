// The wire between trace providers and trace sessions (the stand-in for ETW's own transport): each side listens
// on a socket in the trace folder named after the control GUID and its role, and every provider-session pair talks
// over one sequenced-packet link: the provider says hello, the session enables or disables it, the provider sends
// one packet per record.
#pragma once

#include "platform/Guid.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>
#include <vector>

namespace platform::tracewire {

inline constexpr uint32_t packetMagic = 0x56523554;
inline constexpr uint16_t packetVersion = 1;
// ETW's limit for one event; a bigger record is refused.
inline constexpr size_t maxPacketSize = 64 * 1024;

enum class PacketKind : uint16_t { hello = 1, enable = 2, disable = 3, record = 4 };

struct PacketHeader {
    uint32_t magic;
    uint16_t version;
    uint16_t kind;
};

struct HelloPacket {
    PacketHeader header;
    Guid controlGuid;
};

struct EnablePacket {
    PacketHeader header;
    uint32_t flags;
    uint8_t level;
    uint8_t reserved[3];
};

struct DisablePacket {
    PacketHeader header;
};

// The record's arguments follow the fixed part, as the provider passed them.
struct RecordPacket {
    PacketHeader header;
    uint32_t messageFlags;
    uint16_t messageNumber;
    uint16_t reserved;
    Guid messageGuid;
    uint32_t sequence;
    int32_t pid;
    int32_t tid;
    uint32_t reserved2;
    uint64_t timeNs;
};

PacketHeader makeHeader(PacketKind kind);
// The kind of a received packet, or nothing for a foreign or short one.
std::optional<PacketKind> packetKind(const void *data, size_t size);

enum class Role { provider, session };

// A listening endpoint of this process in folder, with its mode set. It is bound and listening before it appears
// under its final name, so a peer never finds one that refuses it. Returns the socket or -1; path is its name.
int listenEndpoint(const std::string &folder, const Guid &guid, Role role, mode_t mode, std::string &path);
// Every endpoint of that role and GUID in folder.
std::vector<std::string> findEndpoints(const std::string &folder, const Guid &guid, Role role);
// Connects to an endpoint whose file owner is allowed; one that refuses belongs to a dead process and is removed
// where we may. Sockets are non-blocking: a peer whose queue is full is skipped, never waited for.
int connectEndpoint(const std::string &path, bool (*ownerAllowed)(uid_t));
int acceptEndpoint(int listener);

// The peer's user as the kernel saw it at connect time.
std::optional<ucred> peerCredentials(int fd);

// One whole packet without blocking and without SIGPIPE.
bool sendPacket(int fd, const void *data, size_t size);
// One packet without blocking: its size, or -1 with errno (EAGAIN when none is waiting), 0 when the peer is gone.
// A packet bigger than the buffer is dropped.
ssize_t receivePacket(int fd, void *buffer, size_t size);
bool waitReadable(int fd, int timeoutMs);
bool waitWritable(int fd, int timeoutMs);

// Wakes a poll loop from any thread or a signal handler.
int makeWakeEvent();
void signalWakeEvent(int fd);

} // namespace platform::tracewire
