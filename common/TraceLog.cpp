// Placeholder until the trace transport lands: the enable state exists, nothing is ever enabled.
#include "TraceLog.h"

#include <cstdarg>
#include <cstdio>

TraceControlBlock &traceControlBlock() {
    static TraceControlBlock block;
    return block;
}

int traceMessageNumber(int level, int flag) {
    if (flag != TRACE_FLAG_1 && flag != TRACE_FLAG_2)
        return 0;
    const int offset = flag == TRACE_FLAG_1 ? 0 : 1;
    switch (level) {
    case TRACE_LEVEL_ERROR:
        return 12 + offset;
    case TRACE_LEVEL_INFORMATION:
        return 14 + offset;
    case TRACE_LEVEL_VERBOSE:
        return 16 + offset;
    default:
        return 0;
    }
}

void registerTraceProvider() {
    traceControlBlock().initialised.store(true);
}
void unregisterTraceProvider() {
    traceControlBlock().initialised.store(false);
}

void sendTraceMessage(uint64_t, int, const char *, int, const char *, const char *) {}

void traceLog(int level, int flag, const char *file, int line, const char *function, const char *text) {
    if (!file || !function || !text)
        return;
    const int number = traceMessageNumber(level, flag);
    if (number == 0 || !traceEnabled(level, flag))
        return;
    sendTraceMessage(traceControlBlock().logger.load(), number, file, line, function, text);
}

void traceLogFormat(int level, int flag, const char *file, int line, const char *function, const char *format, ...) {
    if (!file || !function || !format)
        return;
    char buffer[1024] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    buffer[sizeof buffer - 1] = '\0';
    traceLog(level, flag, file, line, function, buffer);
}
