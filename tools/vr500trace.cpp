// Trace session: enables the trace provider of every vr500 program of this user (of every user, for root), those
// running and those started later, and prints each record until SIGINT or SIGTERM.
//   vr500trace [--level L] [--flags F]
#include "common/TraceLog.h"
#include "platform/TraceSession.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace {

// A signal handler is given only the signal number, so stopSession finds the session through this
// pointer; null means there is nothing to stop.
std::atomic<platform::TraceSession *> activeSession{nullptr};

void stopSession(int) {
    if (platform::TraceSession *session = activeSession.load())
        session->requestStop();
}

// The flags stay zero, without SA_RESTART, so a blocking system call that the signal interrupts
// can return with EINTR instead of resuming.
void installStopHandlers() {
    struct sigaction action {};
    action.sa_handler = stopSession;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Base 0 takes decimal, 0x hex and, after a leading 0, octal: "0x1F" gives 31 and "010" gives 8. A
// leading minus is refused first, since strtoul would wrap "-1" round to its largest value. errno
// is cleared because strtoul sets it on overflow but never resets it.
std::optional<unsigned long> parseNumber(const char *text, unsigned long maximum) {
    if (!text || !*text || *text == '-')
        return std::nullopt;
    char *end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (errno != 0 || *end != '\0' || value > maximum)
        return std::nullopt;
    return value;
}

// Texts come from other programs (other users' too, for root): control characters are shown, never obeyed.
std::string printable(std::string_view text) {
    // One final line feed is dropped, since the record's own line adds one; any other is escaped.
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    std::string shown;
    for (const char c : text) {
        // Where char is signed, the bytes of UTF-8 letters would be negative and count as control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
            // Holds a backslash, x, two digits and the NUL: an escape byte is shown as \x1b.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

// The four arguments of messages 12 to 17: file, line, function, text.
class RecordReader {
public:
    explicit RecordReader(std::string_view arguments) : rest_(arguments) {}
    // The view points into the record's arguments and is valid only as long as they are. Without a
    // NUL nothing is consumed.
    std::optional<std::string_view> text() {
        const auto end = rest_.find('\0');
        if (end == std::string_view::npos)
            return std::nullopt;
        const auto value = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return value;
    }
    std::optional<int32_t> integer() {
        int32_t value = 0;
        if (rest_.size() < sizeof value)
            return std::nullopt;
        // The number follows a text of any length and may be unaligned, so its bytes are copied
        // rather than read through a cast pointer.
        std::memcpy(&value, rest_.data(), sizeof value);
        rest_.remove_prefix(sizeof value);
        return value;
    }

private:
    std::string_view rest_;
};

std::string timeText(uint64_t timeNs) {
    const time_t seconds = static_cast<time_t>(timeNs / 1000000000u);
    tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    // Appends the microseconds, cut and not rounded: 1500000999 ns is second 1 and ".500000".
    std::snprintf(text + length, sizeof text - length, ".%06u", static_cast<unsigned>(timeNs % 1000000000u / 1000));
    return text;
}

// Records go to standard output and notices to standard error, so that redirected records stay
// free of notices.
class RecordPrinter : public platform::TraceConsumer {
public:
    void providerEnabled(pid_t pid) override { std::fprintf(stderr, "vr500trace: enabled process %d\n", pid); }
    void providerEnded(pid_t pid) override { std::fprintf(stderr, "vr500trace: process %d ended tracing\n", pid); }
    void record(const platform::TraceRecord &record) override {
        std::printf("%s pid %d tid %d seq %u msg %u %s\n", timeText(record.timeNs).c_str(), record.pid, record.tid,
                    record.sequence, record.messageNumber, body(record).c_str());
    }

private:
    static std::string body(const platform::TraceRecord &record) {
        if (!(record.messageGuid == traceMessageGuid) || record.messageNumber < 12 || record.messageNumber > 17)
            return "(unknown message, " + std::to_string(record.arguments.size()) + " bytes)";
        // The reads must keep this order, since each starts where the one before ended. One failed
        // read discards the whole record, as the fields after it could be misplaced.
        RecordReader reader(record.arguments);
        const auto file = reader.text();
        const auto line = reader.integer();
        const auto function = reader.text();
        const auto text = reader.text();
        if (!file || !line || !function || !text)
            return "(malformed record)";
        return printable(*file) + "(" + std::to_string(*line) + ") " + printable(*function) + ": " + printable(*text);
    }
};

void usage() {
    std::fprintf(stderr, "usage: vr500trace [--level L] [--flags F]\n"
                         "  L: enable level 0 to 255 (1 errors, 4 information, 5 every call; default 5)\n"
                         "  F: enable flags, decimal or 0x hex (default 1)\n"
                         "Prints the records of the running and later-started programs until SIGINT or SIGTERM.\n");
}

} // namespace

int main(int argc, char **argv) {
    unsigned long level = 5;
    unsigned long flags = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            usage();
            return 0;
        }
        // An option without a value after it counts as an invalid number, so both end in the usage
        // text and exit code 2.
        const auto value =
            i + 1 < argc ? parseNumber(argv[i + 1], option == "--level" ? 255 : 0xFFFFFFFFu) : std::nullopt;
        if ((option != "--level" && option != "--flags") || !value) {
            usage();
            return 2;
        }
        (option == "--level" ? level : flags) = *value;
        ++i;
    }
    // Line buffering passes each record on at its line feed, even into a pipe or file, where
    // stdout would otherwise hold back a full block.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    platform::TraceSession session(traceControlGuid, static_cast<uint8_t>(level), static_cast<uint32_t>(flags));
    // The pointer is set before the handlers are installed, and both before the start, so that a
    // signal during the start asks the session to stop instead of killing the process.
    activeSession = &session;
    installStopHandlers();
    if (!session.start()) {
        std::fprintf(stderr, "vr500trace: cannot open a session in the trace folder %s\n", session.folder().c_str());
        return 1;
    }
    std::fprintf(stderr, "vr500trace: session started (level %lu, flags 0x%lx)\n", level, flags);
    RecordPrinter printer;
    session.run(printer);
    std::fprintf(stderr, "vr500trace: session ended\n");
    // Cleared before the session is destroyed on return, so that a late signal finds null.
    activeSession = nullptr;
    return 0;
}
