// The trace entries of every program: a provider that a trace session (vr500trace) can enable while the
// program runs. With no session nothing is sent anywhere.
#pragma once

#include "platform/Guid.h"

#include <atomic>
#include <cstdint>

// The provider's control GUID, the same in every program.
inline constexpr platform::Guid traceControlGuid{
    0xAE65CF10, 0x2EB4, 0x40A3, {0x88, 0x12, 0xEC, 0x03, 0xE1, 0x96, 0x4C, 0xD5}};
// The message GUID of every record (messages 12 to 17).
inline constexpr platform::Guid traceMessageGuid{
    0x3F11BD8C, 0x35B9, 0xC4F7, {0x10, 0x4C, 0x01, 0x45, 0xCE, 0xC9, 0xB9, 0xE3}};
// Sequence number, message GUID, time stamp, thread and process.
inline constexpr uint32_t traceMessageFlags = 0x2B;

// Enable state of this program's provider. The control side writes it from another thread.
struct TraceControlBlock {
    std::atomic<uint64_t> registrationHandle{0};
    std::atomic<uint64_t> logger{0};
    std::atomic<uint8_t> level{0};
    std::atomic<uint32_t> flags{0};
    std::atomic<bool> initialised{false};
    std::atomic<const platform::Guid *> controlGuid{nullptr};
};

TraceControlBlock &traceControlBlock();

inline constexpr int TRACE_LEVEL_ERROR = 1;
inline constexpr int TRACE_LEVEL_INFORMATION = 4;
inline constexpr int TRACE_LEVEL_VERBOSE = 5;
inline constexpr int TRACE_FLAG_1 = 1;
inline constexpr int TRACE_FLAG_2 = 2;

// Message number for (level, flag), or 0 when the pair sends nothing.
int traceMessageNumber(int level, int flag);

// The enable test: initialised, flag bit set, level at or above the record's threshold.
inline bool traceEnabled(int level, int flag) {
    const TraceControlBlock &block = traceControlBlock();
    if (!block.initialised.load(std::memory_order_acquire))
        return false;
    if ((block.flags.load(std::memory_order_relaxed) & static_cast<uint32_t>(flag)) == 0)
        return false;
    const uint8_t enabled = block.level.load(std::memory_order_relaxed);
    if (level == TRACE_LEVEL_ERROR)
        return enabled != 0;
    return enabled >= level;
}

void registerTraceProvider();
void unregisterTraceProvider();

// Called when a session enables (request 4) or disables (request 5) the provider; context is the block to set.
// Returns 0, or 87 for any other request. The buffer size is set to 0 in every case.
uint32_t traceControlCallback(uint32_t requestCode, void *context, uint32_t *bufferSize, void *buffer);

// Sends one record; makes no enable test of its own. A null string is sent as "NULL".
void sendTraceMessage(uint64_t logger, int messageNumber, const char *file, int line, const char *function,
                      const char *text);

void traceLog(int level, int flag, const char *file, int line, const char *function, const char *text);
void traceLogFormat(int level, int flag, const char *file, int line, const char *function, const char *format, ...)
    __attribute__((format(printf, 6, 7)));
