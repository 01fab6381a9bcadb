// "Called." on entry and "End." on every exit of a traced operation.
#pragma once

#include "common/TraceLog.h"

class TraceScope {
public:
    TraceScope(const char *file, int line, const char *function) : file_(file), line_(line), function_(function) {
        if (traceEnabled(TRACE_LEVEL_VERBOSE, TRACE_FLAG_1))
            sendTraceMessage(traceControlBlock().logger.load(std::memory_order_relaxed), 16, file_, line_, function_,
                             "Called.");
    }
    ~TraceScope() {
        if (traceEnabled(TRACE_LEVEL_VERBOSE, TRACE_FLAG_1))
            sendTraceMessage(traceControlBlock().logger.load(std::memory_order_relaxed), 16, file_, line_, function_,
                             "End.");
    }
    TraceScope(const TraceScope &) = delete;
    TraceScope &operator=(const TraceScope &) = delete;

private:
    const char *file_;
    int line_;
    const char *function_;
};

// One line per traced function: TRACE_FUNCTION("Class::method");
#define TRACE_FUNCTION(name) TraceScope traceScope_(__FILE__, __LINE__, name)
#define TRACE_INFO_IN(name, text) traceLog(TRACE_LEVEL_INFORMATION, TRACE_FLAG_1, __FILE__, __LINE__, name, text)
#define TRACE_INFO_FORMAT(name, ...)                                                                                   \
    traceLogFormat(TRACE_LEVEL_INFORMATION, TRACE_FLAG_1, __FILE__, __LINE__, name, __VA_ARGS__)
#define TRACE_ERROR_IN(name, text) traceLog(TRACE_LEVEL_ERROR, TRACE_FLAG_1, __FILE__, __LINE__, name, text)
#define TRACE_ERROR_FORMAT(name, ...)                                                                                  \
    traceLogFormat(TRACE_LEVEL_ERROR, TRACE_FLAG_1, __FILE__, __LINE__, name, __VA_ARGS__)
#define TRACE_UNKNOWN_EXCEPTION(name) TRACE_ERROR_IN(name, "Unknown exception.")
