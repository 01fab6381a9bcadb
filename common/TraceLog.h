// The trace entries of every program: a provider that a trace session (vr500trace) can enable while the
// program runs. With no session nothing is sent anywhere.
#pragma once

#include <atomic>
#include <cstdint>

// Enable state of this program's provider. The control side writes it from another thread.
struct TraceControlBlock {
    std::atomic<uint64_t> registrationHandle{0};
    std::atomic<uint64_t> logger{0};
    std::atomic<uint8_t> level{0};
    std::atomic<uint32_t> flags{0};
    std::atomic<bool> initialised{false};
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

// Sends one record; makes no enable test of its own. A null string is sent as "NULL".
void sendTraceMessage(uint64_t logger, int messageNumber, const char *file, int line, const char *function,
                      const char *text);

void traceLog(int level, int flag, const char *file, int line, const char *function, const char *text);
void traceLogFormat(int level, int flag, const char *file, int line, const char *function, const char *format, ...)
    __attribute__((format(printf, 6, 7)));
