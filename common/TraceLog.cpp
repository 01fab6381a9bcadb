#include "common/TraceLog.h"

#include "platform/SharedLibrary.h"
#include "platform/TraceProvider.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

TraceControlBlock &traceControlBlock() {
    static TraceControlBlock block;
    return block;
}

namespace {

// A library loaded on first use that cannot serve leaves its feature without a word otherwise.
void traceLibraryFailure(const char *operation, const std::string &fileName, const std::string &reason) {
    const std::string text = fileName + " cannot be used: " + reason;
    traceLog(TRACE_LEVEL_ERROR, TRACE_FLAG_1, __FILE__, __LINE__, operation, text.c_str());
}

} // namespace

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

uint32_t traceControlCallback(uint32_t requestCode, void *context, uint32_t *bufferSize, void *buffer) {
    if (bufferSize)
        *bufferSize = 0;
    uint64_t logger = 0;
    uint8_t level = 0;
    uint32_t flags = 0;
    if (requestCode == platform::TRACE_ENABLE_REQUEST) {
        logger = platform::getTraceLoggerHandle(buffer);
        level = platform::getTraceEnableLevel(logger);
        flags = platform::getTraceEnableFlags(logger);
    } else if (requestCode != platform::TRACE_DISABLE_REQUEST) {
        return platform::TRACE_ERROR_INVALID_PARAMETER;
    }
    auto *block = static_cast<TraceControlBlock *>(context);
    if (!block)
        return platform::TRACE_ERROR_INVALID_PARAMETER;
    block->logger.store(logger);
    block->flags.store(flags);
    block->level.store(level);
    return 0;
}

void registerTraceProvider() {
    TraceControlBlock &block = traceControlBlock();
    block.logger.store(0);
    block.level.store(0);
    block.flags.store(0);
    block.controlGuid.store(&traceControlGuid);
    block.initialised.store(true);
    platform::setLibraryFailureReport(&traceLibraryFailure);
    // A failed registration leaves the provider disabled, which is all it needs to do.
    platform::TraceHandle handle = 0;
    platform::registerTraceGuids(traceControlCallback, &block, traceControlGuid, &handle);
    block.registrationHandle.store(handle);
}

void unregisterTraceProvider() {
    TraceControlBlock &block = traceControlBlock();
    const uint64_t handle = block.registrationHandle.load();
    if (block.initialised.load() && handle != 0) {
        platform::unregisterTraceGuids(handle);
        block.registrationHandle.store(0);
    }
    block.initialised.store(false);
}

void sendTraceMessage(uint64_t logger, int messageNumber, const char *file, int line, const char *function,
                      const char *text) {
    static const char missing[] = "NULL";
    file = file ? file : missing;
    function = function ? function : missing;
    text = text ? text : missing;
    const int32_t line32 = line;
    platform::traceMessage(logger, traceMessageFlags, traceMessageGuid, static_cast<uint16_t>(messageNumber),
                           {{file, std::strlen(file) + 1},
                            {&line32, sizeof line32},
                            {function, std::strlen(function) + 1},
                            {text, std::strlen(text) + 1}});
}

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
