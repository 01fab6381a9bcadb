// Prints the command document of this process's own command line, then deletes its document file as the
// notifier does; exits with 3 when the command line cannot be split.
#include "CommandLine.h"

#include <cstdio>

int main() {
    const std::string json = CommandLine::getJson(u"");
    std::fwrite(json.data(), 1, json.size(), stdout);
    return CommandLine::deleteSettingFile(u"") ? 0 : 3;
}
