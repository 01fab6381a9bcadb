// A program that traces: registers its provider, sends its first records at once, unregisters and ends.
//   trace_provider TAG   (TAG goes into the records' texts)
#include "common/TraceScope.h"

int main(int argc, char **argv) {
    const char *tag = argc > 1 ? argv[1] : "";
    registerTraceProvider();
    TRACE_ERROR_IN("trace_provider::main", tag);
    {
        TRACE_FUNCTION("trace_provider::main");
        TRACE_INFO_FORMAT("trace_provider::main", "info %s", tag);
    }
    unregisterTraceProvider();
    return 0;
}
