// vr500zkc: stores the history options of the document on its command line (inline, or in a file after "-f") in
// the printer's data. Exit code 0 when they were stored, -1 otherwise.
#include "common/TraceScope.h"
#include "source/CommandLine.h"
#include "source/FaxHistoryOption.h"

namespace {

bool storeOptions() {
    TRACE_FUNCTION("main");
    try {
        return FaxHistoryOptionAccess::set(CommandLine::getJson(u""));
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("main");
        return false;
    }
}

} // namespace

int main() {
    bool stored = false;
    try {
        registerTraceProvider();
        stored = storeOptions();
        unregisterTraceProvider();
    } catch (...) {
        stored = false;
    }
    return stored ? 0 : -1;
}
