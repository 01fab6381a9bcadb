// Stands in for the ETW provider calls (RegisterTraceGuidsW, UnregisterTraceGuids, GetTraceLoggerHandle,
// GetTraceEnableLevel, GetTraceEnableFlags, TraceMessage). A registered provider can be enabled, while it runs, by a
// trace session (TraceSession) of its own user or of root; with no session nothing is sent.
#pragma once

#include "platform/Guid.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace platform {

using TraceHandle = uint64_t;

// Called on a thread of the provider's own (or inside registration) when a session enables or disables it.
using TraceControlCallback = uint32_t (*)(uint32_t requestCode, void *context, uint32_t *bufferSize, void *buffer);

inline constexpr uint32_t TRACE_ENABLE_REQUEST = 4;
inline constexpr uint32_t TRACE_DISABLE_REQUEST = 5;

inline constexpr uint32_t TRACE_MESSAGE_SEQUENCE = 0x01;
inline constexpr uint32_t TRACE_MESSAGE_GUID = 0x02;
inline constexpr uint32_t TRACE_MESSAGE_TIMESTAMP = 0x08;
inline constexpr uint32_t TRACE_MESSAGE_SYSTEMINFO = 0x20;

inline constexpr uint32_t TRACE_ERROR_ACCESS_DENIED = 5;
inline constexpr uint32_t TRACE_ERROR_INVALID_HANDLE = 6;
inline constexpr uint32_t TRACE_ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr uint32_t TRACE_ERROR_INVALID_PARAMETER = 87;

// What an enable request hands to the control callback as its buffer.
struct TraceEnableBuffer {
    TraceHandle logger;
};

// A logger handle names the session's link and carries the level and flags it enabled.
TraceHandle makeTraceLogger(uint32_t link, uint8_t level, uint32_t flags);

uint32_t registerTraceGuids(TraceControlCallback callback, void *context, const Guid &controlGuid,
                            TraceHandle *registrationHandle);
uint32_t unregisterTraceGuids(TraceHandle registrationHandle);

TraceHandle getTraceLoggerHandle(const void *buffer);
uint8_t getTraceEnableLevel(TraceHandle logger);
uint32_t getTraceEnableFlags(TraceHandle logger);

struct TraceArgument {
    const void *data;
    size_t size;
};

// Sends one record to the session behind logger; the arguments travel as they are, one after another.
uint32_t traceMessage(TraceHandle logger, uint32_t messageFlags, const Guid &messageGuid, uint16_t messageNumber,
                      std::initializer_list<TraceArgument> arguments);

} // namespace platform
