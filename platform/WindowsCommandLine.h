// Stands in for CommandLineToArgvW and GetCommandLineW: a command line is one UTF-16 text that the receiver splits
// into arguments by the Windows rules; this module splits such a text, writes one from a list of arguments, and
// gives this process's own arguments in that form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits by the rules of CommandLineToArgvW. The first argument is the program: it runs to the next quote when it
// starts with one, otherwise to the first blank or tab, and backslashes in it are plain characters. In the others
// 2n backslashes before a quote give n backslashes and the quote opens or closes a quoted part, 2n+1 give n
// backslashes and a literal quote, and "" inside a quoted part gives a literal quote and ends that part. The line
// ends at its first NUL unit; an empty line gives this program's path alone, as that call does. False only when
// memory runs out.
bool splitCommandLine(std::u16string_view commandLine, std::vector<std::u16string> &arguments);

// One argument (not the program) written so that splitting gives it back unchanged; quoted only when needed.
std::u16string quoteArgument(std::u16string_view argument);

// The program and its arguments as one command line that splits back into the same list. Nothing for an empty
// list, or for a program name that the rules cannot carry (one that starts with a quote, or holds a quote and a
// blank or tab).
std::optional<std::u16string> joinCommandLine(const std::vector<std::u16string> &arguments);

// This process's arguments (as it was started) joined into one command line. Nothing when they cannot be read or
// one of them is not UTF-8.
std::optional<std::u16string> processCommandLine();

} // namespace platform
