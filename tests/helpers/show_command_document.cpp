// Prints the command document of this process's own command line, then deletes its document file as the
// notifier does; exits with 3 when the command line cannot be split. Traces like a program of the system.
#include "common/TraceLog.h"
#include "source/CommandLine.h"

#include <cstdio>

int main() {
    registerTraceProvider();
    const std::string json = CommandLine::getJson(u"");
    std::fwrite(json.data(), 1, json.size(), stdout);
    const bool deleted = CommandLine::deleteSettingFile(u"");
    unregisterTraceProvider();
    return deleted ? 0 : 3;
}
