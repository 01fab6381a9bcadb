// Prints this process's own command line in UTF-8; exits with 2 when there is none.
#include "common/StringUtility.h"
#include "platform/WindowsCommandLine.h"

#include <cstdio>

int main() {
    const std::optional<std::u16string> line = platform::processCommandLine();
    if (!line)
        return 2;
    const std::string bytes = toUtf8(*line);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return 0;
}
