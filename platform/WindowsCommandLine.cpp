#include "platform/WindowsCommandLine.h"

#include "platform/CodePageText.h"

#include <fstream>
#include <iterator>
#include <limits.h>
#include <unistd.h>

namespace platform {

namespace {

bool isBlank(char16_t unit) {
    return unit == u' ' || unit == u'\t';
}

size_t skipBlanks(std::u16string_view line, size_t pos) {
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    return pos;
}

// The program token: no backslash rules, a leading quote runs to the next quote.
size_t readProgram(std::u16string_view line, std::u16string &program) {
    size_t pos = 0;
    if (!line.empty() && line[0] == u'"') {
        const size_t close = line.find(u'"', 1);
        const size_t end = close == std::u16string_view::npos ? line.size() : close;
        program.assign(line.substr(1, end - 1));
        return close == std::u16string_view::npos ? end : close + 1;
    }
    while (pos < line.size() && !isBlank(line[pos]))
        ++pos;
    program.assign(line.substr(0, pos));
    return pos;
}

size_t readArgument(std::u16string_view line, size_t pos, std::u16string &argument) {
    bool quoted = false;
    while (pos < line.size()) {
        const char16_t unit = line[pos];
        if (isBlank(unit) && !quoted)
            break;
        if (unit == u'\\') {
            size_t count = 0;
            while (pos + count < line.size() && line[pos + count] == u'\\')
                ++count;
            const bool beforeQuote = pos + count < line.size() && line[pos + count] == u'"';
            argument.append(beforeQuote ? count / 2 : count, u'\\');
            pos += count;
            if (beforeQuote && count % 2 == 1) {
                argument.push_back(u'"');
                ++pos;
            }
        } else if (unit == u'"') {
            if (quoted && pos + 1 < line.size() && line[pos + 1] == u'"') {
                argument.push_back(u'"');
                quoted = false;
                pos += 2;
            } else {
                quoted = !quoted;
                ++pos;
            }
        } else {
            argument.push_back(unit);
            ++pos;
        }
    }
    return pos;
}

std::optional<std::string> ownExecutable() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return std::nullopt;
    return std::string(buffer, static_cast<size_t>(length));
}

bool programNameFits(std::u16string_view program) {
    if (!program.empty() && program[0] == u'"')
        return false;
    const bool hasQuote = program.find(u'"') != std::u16string_view::npos;
    const bool hasBlank = program.find_first_of(u" \t") != std::u16string_view::npos;
    return !(hasQuote && hasBlank);
}

std::u16string quoteProgram(std::u16string_view program) {
    // Unquoted, a program name is taken as it stands up to the first blank; a quote inside it stays literal.
    if (!program.empty() && program.find_first_of(u" \t") == std::u16string_view::npos)
        return std::u16string(program);
    return u"\"" + std::u16string(program) + u"\"";
}

} // namespace

bool splitCommandLine(std::u16string_view commandLine, std::vector<std::u16string> &arguments) {
    try {
        // The Windows call reads a NUL-terminated text.
        commandLine = commandLine.substr(0, commandLine.find(u'\0'));
        std::vector<std::u16string> result;
        if (commandLine.empty()) {
            const std::optional<std::string> executable = ownExecutable();
            result.push_back(executable ? fromUtf8(*executable) : std::u16string());
            arguments.swap(result);
            return true;
        }
        result.emplace_back();
        size_t pos = skipBlanks(commandLine, readProgram(commandLine, result.back()));
        while (pos < commandLine.size()) {
            result.emplace_back();
            pos = skipBlanks(commandLine, readArgument(commandLine, pos, result.back()));
        }
        arguments.swap(result);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

std::u16string quoteArgument(std::u16string_view argument) {
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string_view::npos)
        return std::u16string(argument);
    std::u16string quoted = u"\"";
    size_t backslashes = 0;
    for (char16_t unit : argument) {
        if (unit == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there they are doubled, and the quote itself is escaped.
        if (unit == u'"')
            quoted.append(backslashes * 2 + 1, u'\\');
        else
            quoted.append(backslashes, u'\\');
        quoted.push_back(unit);
        backslashes = 0;
    }
    quoted.append(backslashes * 2, u'\\');
    quoted.push_back(u'"');
    return quoted;
}

std::optional<std::u16string> joinCommandLine(const std::vector<std::u16string> &arguments) {
    if (arguments.empty() || !programNameFits(arguments.front()))
        return std::nullopt;
    std::u16string line = quoteProgram(arguments.front());
    for (size_t i = 1; i < arguments.size(); ++i) {
        line.push_back(u' ');
        line += quoteArgument(arguments[i]);
    }
    return line;
}

std::optional<std::u16string> processCommandLine() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (bytes.empty() || file.bad())
        return std::nullopt;
    std::vector<std::u16string> arguments;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string_view argument(bytes.data() + start, end - start);
        std::u16string wide = fromUtf8(argument);
        if (wide.empty() && !argument.empty())
            return std::nullopt;
        arguments.push_back(std::move(wide));
        start = end + 1;
    }
    return joinCommandLine(arguments);
}

} // namespace platform
