/*
 * Registers trace providers and sends their records to the sessions that enable them. Registration
 * opens a listening endpoint, joins running sessions and then starts the provider's control
 * thread, which accepts sessions and reads their enable and disable packets. These pass through
 * setLinkState to the program's callback, which gets a logger handle holding the link's id.
 * traceMessage finds the link by that id and sends from the tracing thread itself. While a
 * provider is registered, its links change under the registry's lock held exclusively, and senders
 * use them under it held shared.
 */
#include "platform/TraceProvider.h"

#include "platform/MachinePaths.h"
#include "platform/TraceWire.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <shared_mutex>
#include <string>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

using namespace tracewire;

// A registering provider waits this long for a running session's answer, so its first records reach it.
constexpr int enableAnswerLimitMs = 2000;
// A sender waits at most this long for a full link once; while the link stays full, records are dropped.
constexpr int congestionLimitMs = 1000;
// Sizes the array on traceMessage's stack; a call with more arguments is refused.
constexpr size_t maxArguments = 8;

// One connection to a session. level and flags are what the session asked for, and enableOrder
// ranks the links, the highest enabled one being the provider's current state. congested is atomic
// because several senders may change it while they hold the lock only shared.
struct Link {
    uint32_t id = 0;
    int fd = -1;
    bool enabled = false;
    uint8_t level = 0;
    uint32_t flags = 0;
    uint64_t enableOrder = 0;
    std::atomic<bool> congested{false};
};

struct Provider {
    TraceHandle handle = 0;
    TraceControlCallback callback = nullptr;
    void *context = nullptr;
    Guid guid{};
    int listener = -1;
    int wake = -1;
    std::string path;
    std::thread control;
    // Changed under the registry's mutex held exclusively; read by the control thread without it (it is the only
    // writer).
    std::vector<std::unique_ptr<Link>> links;
    // Id of the link the callback was last told of; 0 while disabled, a value newLinkId does not
    // hand out.
    uint32_t currentLink = 0;
    uint64_t enableCount = 0;
};

// A reader-writer lock that lets a waiting writer in first, so threads that trace without pause never hold off the
// control thread.
class WriterFirstLock {
public:
    // The kind is nonrecursive: a thread that holds the lock shared must not ask for it shared
    // again, since a writer waiting between the two requests would block both for good.
    WriterFirstLock() {
        pthread_rwlockattr_t attributes;
        pthread_rwlockattr_init(&attributes);
        pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
        pthread_rwlock_init(&lock_, &attributes);
        pthread_rwlockattr_destroy(&attributes);
    }
    WriterFirstLock(const WriterFirstLock &) = delete;
    WriterFirstLock &operator=(const WriterFirstLock &) = delete;
    void lock() { pthread_rwlock_wrlock(&lock_); }
    void unlock() { pthread_rwlock_unlock(&lock_); }
    void lock_shared() { pthread_rwlock_rdlock(&lock_); }
    void unlock_shared() { pthread_rwlock_unlock(&lock_); }

private:
    pthread_rwlock_t lock_;
};

struct Registry {
    // Senders hold it shared while they use a link, so a link's socket is never closed (and its number reused)
    // under them.
    WriterFirstLock mutex;
    std::vector<std::unique_ptr<Provider>> providers;
    // Keeps registration and unregistration one at a time.
    std::mutex registration;
};

// Never destroyed: a program that ends without unregistering must not stop on a running control thread, and
// records from static destructors find it still there.
Registry &registry() {
    static Registry *instance = new Registry;
    return *instance;
}

std::atomic<uint32_t> nextLinkId{0};
std::atomic<uint32_t> nextSequence{0};
std::atomic<TraceHandle> nextProviderHandle{0};

constexpr uint32_t linkIdMask = 0xFFFFFF;

// Ids keep to the 24 bits a logger handle has for them: after 0xFFFFFF the mask gives 0, which is
// skipped because it stands for no link, and then 1.
uint32_t newLinkId() {
    for (;;) {
        const uint32_t id = (nextLinkId.fetch_add(1) + 1) & linkIdMask;
        if (id != 0)
            return id;
    }
}

uint32_t linkOf(TraceHandle logger) {
    return static_cast<uint32_t>(logger >> 40) & linkIdMask;
}

// Records go only to a session of this user or of root.
bool sessionUserAllowed(uid_t uid) {
    return uid == ::geteuid() || uid == 0;
}

bool sessionAllowed(int fd) {
    const auto peer = peerCredentials(fd);
    return peer && sessionUserAllowed(peer->uid);
}

// Tells the session which provider this is; the session answers with an enable when the GUID is
// its own.
bool sendHello(int fd, const Guid &guid) {
    const HelloPacket hello{makeHeader(PacketKind::hello), guid};
    return sendPacket(fd, &hello, sizeof hello);
}

Link *findLink(Provider &provider, uint32_t id) {
    for (auto &link : provider.links) {
        if (link->id == id)
            return link.get();
    }
    return nullptr;
}

// Must be called with the registry's lock released: the callback may trace, and traceMessage takes
// that lock shared. A null link goes with a disable request and passes no buffer.
void callControl(Provider &provider, uint32_t request, const Link *link) {
    TraceEnableBuffer buffer{link ? makeTraceLogger(link->id, link->level, link->flags) : 0};
    uint32_t size = sizeof buffer;
    provider.callback(request, provider.context, &size, link ? &buffer : nullptr);
}

// The latest enable of a live link wins; when the link behind the current state goes, an older one still enabled
// takes over, else the provider is disabled.
void refreshState(Provider &provider) {
    // With link 3 enabled at order 1 and link 4 at order 2, dropping 4 makes 3 current and hands
    // its level and flags to the callback; dropping 3 instead leaves 4 current and calls nothing.
    const Link *latest = nullptr;
    for (const auto &link : provider.links) {
        if (link->enabled && (!latest || link->enableOrder > latest->enableOrder))
            latest = link.get();
    }
    const uint32_t current = latest ? latest->id : 0;
    if (current == provider.currentLink)
        return;
    provider.currentLink = current;
    callControl(provider, latest ? TRACE_ENABLE_REQUEST : TRACE_DISABLE_REQUEST, latest);
}

// Takes over fd. The link starts disabled, so no record goes out on it before an enable packet
// arrives. The returned pointer stays good when the vector grows, since the vector holds pointers
// to the links.
Link *addLink(Provider &provider, int fd) {
    auto link = std::make_unique<Link>();
    link->id = newLinkId();
    link->fd = fd;
    Link *added = link.get();
    std::unique_lock lock(registry().mutex);
    provider.links.push_back(std::move(link));
    return added;
}

// Unhooks the link under the exclusive lock, which waits for senders to finish, and closes the
// socket after that, when no sender can find the link any more. refreshState comes last so that it
// chooses among the remaining links.
void dropLink(Provider &provider, uint32_t id) {
    std::unique_ptr<Link> dropped;
    {
        std::unique_lock lock(registry().mutex);
        auto found = std::find_if(provider.links.begin(), provider.links.end(),
                                  [id](const auto &link) { return link->id == id; });
        if (found == provider.links.end())
            return;
        dropped = std::move(*found);
        provider.links.erase(found);
    }
    ::close(dropped->fd);
    refreshState(provider);
}

// Stores the state under the exclusive lock and gives the link the next order number, so the
// newest enable wins in refreshState. The callback runs afterwards: when the program hears of a
// disable, the link already refuses records.
void setLinkState(Provider &provider, Link &link, bool enabled, uint8_t level, uint32_t flags) {
    {
        std::unique_lock lock(registry().mutex);
        link.enabled = enabled;
        link.level = level;
        link.flags = flags;
        link.enableOrder = ++provider.enableCount;
    }
    // refreshState compares only link ids and would return without a call here.
    if (enabled && provider.currentLink == link.id) {
        // A new enable by the current session replaces its level and flags.
        callControl(provider, TRACE_ENABLE_REQUEST, &link);
        return;
    }
    refreshState(provider);
}

// Reads the session's requests waiting on a link; a link whose session went away is dropped.
void serviceLink(Provider &provider, uint32_t id) {
    // Reads on until nothing is waiting, so one wake-up handles queued requests in the order they
    // came.
    for (;;) {
        Link *link = findLink(provider, id);
        if (!link)
            return;
        char packet[256];
        const ssize_t size = receivePacket(link->fd, packet, sizeof packet);
        if (size < 0 && errno == EAGAIN)
            return;
        // Zero or an error other than EAGAIN ends the link. dropLink frees the Link, so its
        // pointer must not be used after this.
        if (size <= 0) {
            dropLink(provider, id);
            return;
        }
        const auto kind = packetKind(packet, static_cast<size_t>(size));
        if (kind == PacketKind::enable) {
            EnablePacket enable{};
            std::memcpy(&enable, packet, sizeof enable);
            setLinkState(provider, *link, true, enable.level, enable.flags);
        } else if (kind == PacketKind::disable) {
            setLinkState(provider, *link, false, 0, 0);
        }
    }
}

// The peer is checked before the hello goes out, so another user's session neither learns the GUID
// nor gets a link. Until addLink takes fd over, each refusal has to close it here.
void acceptSession(Provider &provider) {
    const int fd = acceptEndpoint(provider.listener);
    if (fd < 0)
        return;
    if (!sessionAllowed(fd) || !sendHello(fd, provider.guid)) {
        ::close(fd);
        return;
    }
    addLink(provider, fd);
}

void controlLoop(Provider *provider) {
    for (;;) {
        // Built anew each round because links come and go; the wake event and the listener hold
        // the first two places.
        std::vector<pollfd> waits{{provider->wake, POLLIN, 0}, {provider->listener, POLLIN, 0}};
        // ids[i] belongs to waits[i + 2]. Ids are kept instead of pointers because servicing a
        // link may free it. A link accepted in this round is polled from the next one on.
        std::vector<uint32_t> ids;
        for (const auto &link : provider->links) {
            waits.push_back({link->fd, POLLIN, 0});
            ids.push_back(link->id);
        }
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before the other descriptors, so unregistration does not wait for further
        // requests to be handled.
        if (waits[0].revents != 0)
            return;
        if (waits[1].revents != 0)
            acceptSession(*provider);
        for (size_t i = 0; i < ids.size(); ++i) {
            if (waits[i + 2].revents != 0)
                serviceLink(*provider, ids[i]);
        }
    }
}

// Sessions already running enable the provider before registration returns.
void joinRunningSessions(Provider &provider, const std::string &folder) {
    // Runs on the registering thread before the control thread starts, so the links still have a
    // single writer.
    for (const auto &path : findEndpoints(folder, provider.guid, Role::session)) {
        const int fd = connectEndpoint(path, sessionUserAllowed);
        if (fd < 0)
            continue;
        if (!sessionAllowed(fd) || !sendHello(fd, provider.guid)) {
            ::close(fd);
            continue;
        }
        const uint32_t id = addLink(provider, fd)->id;
        // A session that does not answer in time keeps its link; a later enable is read by the
        // control thread.
        if (waitReadable(fd, enableAnswerLimitMs))
            serviceLink(provider, id);
    }
}

// The control thread takes no signal meant for the program.
void startControlThread(Provider &provider) {
    // A new thread inherits its creator's signal mask, so signals are blocked around the creation
    // and the old mask is put back afterwards, also when std::thread throws.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        provider.control = std::thread(controlLoop, &provider);
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Expects that the control thread has ended or was not started, and that no sender can reach the
// provider. It also cleans up after a registration that failed halfway, where the path may be
// empty and descriptors negative.
void closeProvider(Provider &provider) {
    if (!provider.path.empty())
        ::unlink(provider.path.c_str());
    for (auto &link : provider.links)
        ::close(link->fd);
    provider.links.clear();
    if (provider.listener >= 0)
        ::close(provider.listener);
    if (provider.wake >= 0)
        ::close(provider.wake);
}

// Passes ownership to the caller, or null for an unknown handle. The exclusive lock waits for
// senders, so once this returns none of them still uses the provider's links.
std::unique_ptr<Provider> takeProvider(TraceHandle handle) {
    std::unique_lock lock(registry().mutex);
    auto &providers = registry().providers;
    auto found = std::find_if(providers.begin(), providers.end(),
                              [handle](const auto &provider) { return provider->handle == handle; });
    if (found == providers.end())
        return nullptr;
    auto provider = std::move(*found);
    providers.erase(found);
    return provider;
}

// The pointer outlives the lock taken here. It stays valid because the caller holds the
// registration mutex, under which providers are removed.
Provider *providerOf(TraceHandle handle) {
    std::shared_lock lock(registry().mutex);
    for (auto &provider : registry().providers) {
        if (provider->handle == handle)
            return provider.get();
    }
    return nullptr;
}

// Takes no lock itself: the caller must hold the registry's lock and keep it for as long as it
// uses the link.
Link *findLinkAnywhere(uint32_t id) {
    for (auto &provider : registry().providers) {
        if (Link *link = findLink(*provider, id))
            return link;
    }
    return nullptr;
}

// Sends the parts as one message. Once congested is set, a sender gives up at the first EAGAIN
// without waiting; each record still tries one send, so the first that goes through clears the
// mark.
bool sendRecord(Link &link, iovec *parts, size_t count) {
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = count;
    for (int attempt = 0;; ++attempt) {
        const ssize_t sent = ::sendmsg(link.fd, &message, MSG_NOSIGNAL);
        if (sent >= 0) {
            link.congested.store(false, std::memory_order_relaxed);
            return true;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || attempt > 0 || link.congested.load(std::memory_order_relaxed))
            break;
        if (!waitWritable(link.fd, congestionLimitMs))
            break;
    }
    if (errno == EAGAIN)
        link.congested.store(true, std::memory_order_relaxed);
    return false;
}

// Fields whose flag is not set stay zero, and the flags travel in the record to tell which ones
// count.
RecordPacket recordHeader(uint32_t messageFlags, const Guid &messageGuid, uint16_t messageNumber) {
    RecordPacket record{};
    record.header = makeHeader(PacketKind::record);
    record.messageFlags = messageFlags;
    record.messageNumber = messageNumber;
    if (messageFlags & TRACE_MESSAGE_GUID)
        record.messageGuid = messageGuid;
    // One counter serves the whole process and starts at 1. The number is drawn before the link is
    // looked up, so a record that is refused or dropped leaves a gap.
    if (messageFlags & TRACE_MESSAGE_SEQUENCE)
        record.sequence = nextSequence.fetch_add(1, std::memory_order_relaxed) + 1;
    if (messageFlags & TRACE_MESSAGE_SYSTEMINFO) {
        record.pid = static_cast<int32_t>(::getpid());
        record.tid = static_cast<int32_t>(::gettid());
    }
    if (messageFlags & TRACE_MESSAGE_TIMESTAMP) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // Widened before the multiplication: 5 s and 7 ns give 5000000007, which does not fit in
        // 32 bits.
        record.timeNs = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    }
    return record;
}

} // namespace

// Packs 24 bits of link id, 8 of level and 32 of flags: link 5, level 4 and flags 3 give
// 0x0000050400000003. linkOf, getTraceEnableLevel and getTraceEnableFlags take the parts out
// again.
TraceHandle makeTraceLogger(uint32_t link, uint8_t level, uint32_t flags) {
    return (static_cast<TraceHandle>(link & linkIdMask) << 40) | (static_cast<TraceHandle>(level) << 32) | flags;
}

TraceHandle getTraceLoggerHandle(const void *buffer) {
    // A disable request comes with a null buffer and gives 0, a handle that names no link.
    return buffer ? static_cast<const TraceEnableBuffer *>(buffer)->logger : 0;
}

uint8_t getTraceEnableLevel(TraceHandle logger) {
    // The cast keeps the low 8 of the shifted bits and so drops the link id above them.
    return static_cast<uint8_t>(logger >> 32);
}

uint32_t getTraceEnableFlags(TraceHandle logger) {
    return static_cast<uint32_t>(logger);
}

// The provider listens before it looks for running sessions, so one that starts in between can
// still find it. It enters the registry before joining them, because the callback may already run
// and trace in there, and traceMessage finds links only through the registry. The handle is
// written only on success.
uint32_t registerTraceGuids(TraceControlCallback callback, void *context, const Guid &controlGuid,
                            TraceHandle *registrationHandle) {
    if (!callback || !registrationHandle)
        return TRACE_ERROR_INVALID_PARAMETER;
    std::lock_guard serial(registry().registration);
    try {
        const std::string folder = traceFolder();
        if (!ensureSharedFolder(folder))
            return TRACE_ERROR_ACCESS_DENIED;
        auto owned = std::make_unique<Provider>();
        // The reference stays good when owned moves into the registry, since the object itself
        // stays in place.
        Provider &provider = *owned;
        provider.callback = callback;
        provider.context = context;
        provider.guid = controlGuid;
        provider.wake = makeWakeEvent();
        provider.listener = listenEndpoint(folder, controlGuid, Role::provider, 0600, provider.path);
        if (provider.wake < 0 || provider.listener < 0) {
            closeProvider(provider);
            return TRACE_ERROR_ACCESS_DENIED;
        }
        provider.handle = nextProviderHandle.fetch_add(1) + 1;
        {
            std::unique_lock lock(registry().mutex);
            registry().providers.push_back(std::move(owned));
        }
        joinRunningSessions(provider, folder);
        try {
            startControlThread(provider);
        } catch (...) {
            auto taken = takeProvider(provider.handle);
            closeProvider(*taken);
            return TRACE_ERROR_NOT_ENOUGH_MEMORY;
        }
        *registrationHandle = provider.handle;
        return 0;
    } catch (...) {
        return TRACE_ERROR_NOT_ENOUGH_MEMORY;
    }
}

// Ends the control thread while the provider is still registered, so a callback in progress can
// still trace, and only then takes it out and closes its sockets. The callback must not call this:
// the control thread would wait for itself, and during registration the mutex is already held.
uint32_t unregisterTraceGuids(TraceHandle registrationHandle) {
    std::lock_guard serial(registry().registration);
    Provider *provider = providerOf(registrationHandle);
    if (!provider)
        return TRACE_ERROR_INVALID_HANDLE;
    signalWakeEvent(provider->wake);
    if (provider->control.joinable())
        provider->control.join();
    auto taken = takeProvider(registrationHandle);
    closeProvider(*taken);
    return 0;
}

// Arguments are checked and gathered before the lock is taken. The shared lock then stays held
// through the send, so dropLink cannot close the socket meanwhile.
uint32_t traceMessage(TraceHandle logger, uint32_t messageFlags, const Guid &messageGuid, uint16_t messageNumber,
                      std::initializer_list<TraceArgument> arguments) {
    if (arguments.size() > maxArguments)
        return TRACE_ERROR_INVALID_PARAMETER;
    RecordPacket record = recordHeader(messageFlags, messageGuid, messageNumber);
    iovec parts[1 + maxArguments];
    parts[0] = {&record, sizeof record};
    size_t count = 1;
    size_t total = sizeof record;
    for (const TraceArgument &argument : arguments) {
        if (!argument.data && argument.size != 0)
            return TRACE_ERROR_INVALID_PARAMETER;
        parts[count++] = {const_cast<void *>(argument.data), argument.size};
        total += argument.size;
    }
    // The session reads into a buffer of maxPacketSize, so a larger record would not fit.
    if (total > maxPacketSize)
        return TRACE_ERROR_NOT_ENOUGH_MEMORY;
    std::shared_lock lock(registry().mutex);
    Link *link = findLinkAnywhere(linkOf(logger));
    // A program may still hold the handle of a session that has gone or disabled it; such records
    // are refused here.
    if (!link || !link->enabled)
        return TRACE_ERROR_INVALID_HANDLE;
    return sendRecord(*link, parts, count) ? 0 : TRACE_ERROR_NOT_ENOUGH_MEMORY;
}

} // namespace platform
