// Stands in for a program the viewer starts (notifier, preview): appends its own command line and a NUL byte (the
// line may hold line feeds) to the file named by VR500_RECORD_FILE, then exits 0.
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
    std::string bytes = toUtf8(*line);
    bytes += '\0';
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    return std::fclose(out) == 0 ? 0 : 3;
}
