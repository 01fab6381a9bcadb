// Sets printers up in the printer store as the spooler's administration and the fax driver's installer would.
//   vr500printer add NAME --driver D [--folder F] [--v4-dir X] [--server S]
//   vr500printer set NAME KEY VALUENAME VALUE
//   vr500printer get NAME KEY VALUENAME
//   vr500printer remove NAME
//   vr500printer --help
// KEY "" or "\" is the root key. Values set here are text, stored as UTF-16LE with a final NUL. The store keeps no
// type with a value, so get prints UTF-8 without NUL bytes as it stands (the stored options, for instance), NUL-ended
// UTF-16LE converted to UTF-8 with a line feed, and anything else as hexadecimal digits with a line feed.
// Exit codes: 0 done, 1 the store refused or has no such printer or value, 2 wrong command line.
#include "common/StringUtility.h"
#include "platform/PrinterStore.h"
#include "platform/Utf16LeText.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

constexpr const char *usageText = "usage: vr500printer add NAME --driver D [--folder F] [--v4-dir X] [--server S]\n"
                                  "       vr500printer set NAME KEY VALUENAME VALUE\n"
                                  "       vr500printer get NAME KEY VALUENAME\n"
                                  "       vr500printer remove NAME\n"
                                  "       vr500printer --help\n";

int usage() {
    std::cerr << usageText;
    return exitUsage;
}

bool isUtf8Text(const std::string &bytes) {
    return bytes.find('\0') == std::string::npos && (bytes.empty() || !fromUtf8(bytes).empty());
}

// An even number of bytes whose last unit, and only that one, is NUL.
bool isUtf16Text(const std::string &bytes) {
    if (bytes.size() < 2 || bytes.size() % 2 != 0 || bytes[bytes.size() - 1] != 0 || bytes[bytes.size() - 2] != 0)
        return false;
    const std::u16string text = platform::utf16LeText(bytes);
    return text.size() == bytes.size() / 2 - 1 && (text.empty() || !toUtf8(text).empty());
}

std::string hexText(const std::string &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// The printing of a value whose type the store does not keep.
std::string printable(const std::string &bytes) {
    if (isUtf8Text(bytes))
        return bytes;
    if (isUtf16Text(bytes))
        return toUtf8(platform::utf16LeText(bytes)) + "\n";
    return hexText(bytes) + "\n";
}

int failed(const std::string &what) {
    std::cerr << "vr500printer: " << what << ": " << std::strerror(errno) << "\n";
    return exitFailed;
}

// Text values must be valid UTF-8 to become UTF-16.
std::optional<std::string> textBytes(const std::string &value) {
    const std::u16string wide = fromUtf8(value);
    if (wide.empty() && !value.empty())
        return std::nullopt;
    return platform::utf16LeBytes(wide);
}

bool openPrinter(platform::Printer &printer, const std::string &name) {
    if (printer.open(name))
        return true;
    if (errno == ENOENT)
        std::cerr << "vr500printer: no printer named \"" << name << "\"\n";
    else
        failed("cannot open printer \"" + name + "\"");
    return false;
}

struct Value {
    std::string key;
    std::string name;
    std::string text;
};

bool writeText(platform::Printer &printer, const Value &value) {
    const auto bytes = textBytes(value.text);
    if (!bytes) {
        std::cerr << "vr500printer: the value of " << value.name << " is not valid UTF-8\n";
        return false;
    }
    if (printer.setDataEx(value.key, value.name, *bytes))
        return true;
    failed("cannot write " + value.name);
    return false;
}

int add(const std::vector<std::string> &args) {
    if (args.size() < 2 || args[1].empty())
        return usage();
    std::map<std::string, std::string> options;
    for (size_t i = 2; i < args.size(); i += 2) {
        const std::string &option = args[i];
        if (i + 1 >= args.size() ||
            (option != "--driver" && option != "--folder" && option != "--v4-dir" && option != "--server"))
            return usage();
        options[option] = args[i + 1];
    }
    if (options["--driver"].empty())
        return usage();
    const std::string &name = args[1];
    std::vector<Value> values{{"\\", "Printer Driver", options["--driver"]}};
    if (options.count("--folder"))
        values.push_back({"\\PrinterDriverData", "common_scope::PrinterDirectoryName", options["--folder"]});
    if (options.count("--v4-dir"))
        values.push_back({"\\", "PrintQueueV4DriverDirectory", options["--v4-dir"]});
    if (!platform::addPrinter(name, options["--server"])) {
        if (errno == EEXIST) {
            std::cerr << "vr500printer: a printer named \"" << name << "\" exists already\n";
            return exitFailed;
        }
        return failed("cannot add printer \"" + name + "\"");
    }
    platform::Printer printer;
    bool ok = openPrinter(printer, name);
    for (const Value &value : values)
        ok = ok && writeText(printer, value);
    if (!ok) {
        printer.close();
        platform::removePrinter(name);
        return exitFailed;
    }
    return 0;
}

int set(const std::vector<std::string> &args) {
    if (args.size() != 5)
        return usage();
    platform::Printer printer;
    if (!openPrinter(printer, args[1]))
        return exitFailed;
    return writeText(printer, {args[2], args[3], args[4]}) ? 0 : exitFailed;
}

int get(const std::vector<std::string> &args) {
    if (args.size() != 4)
        return usage();
    platform::Printer printer;
    if (!openPrinter(printer, args[1]))
        return exitFailed;
    std::string bytes;
    if (!printer.getDataEx(args[2], args[3], bytes)) {
        std::cerr << "vr500printer: printer \"" << args[1] << "\" has no value " << args[3] << " under key \""
                  << args[2] << "\"\n";
        return exitFailed;
    }
    std::cout << printable(bytes);
    return 0;
}

int remove(const std::vector<std::string> &args) {
    if (args.size() != 2)
        return usage();
    if (platform::removePrinter(args[1]))
        return 0;
    if (errno == ENOENT) {
        std::cerr << "vr500printer: no printer named \"" << args[1] << "\"\n";
        return exitFailed;
    }
    return failed("cannot remove printer \"" + args[1] + "\"");
}

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage();
    const std::string &command = args[0];
    if (command == "--help" || command == "-h") {
        std::cout << usageText;
        return 0;
    }
    if (command == "add")
        return add(args);
    if (command == "set")
        return set(args);
    if (command == "get")
        return get(args);
    if (command == "remove")
        return remove(args);
    return usage();
}
