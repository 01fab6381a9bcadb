// Stands in for a program the viewer starts (notifier, preview): appends its own command line and a line feed to
// the file named by VR500_RECORD_FILE, then exits 0.
#include "common/StringUtility.h"
#include "platform/WindowsCommandLine.h"

#include <cstdio>
#include <cstdlib>

int main() {
    const char *file = std::getenv("VR500_RECORD_FILE");
    const std::optional<std::u16string> line = platform::processCommandLine();
    if (!file || !line)
        return 2;
    std::FILE *out = std::fopen(file, "a");
    if (!out)
        return 3;
    const std::string bytes = toUtf8(*line) + "\n";
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    return std::fclose(out) == 0 ? 0 : 3;
}
