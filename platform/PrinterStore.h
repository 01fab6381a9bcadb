// Stands in for the spooler's printer data: OpenPrinterW, GetPrinterDataW, GetPrinterDataExW, SetPrinterDataW,
// SetPrinterDataExW and the server name of GetPrinterW level 2, with AddPrinter and DeletePrinter for the set-up tool.
//
// A printer is a folder printerStoreFolder()/<escaped name>/; a value is a file data/<escaped key>/<escaped value
// name> holding its raw bytes; the server name is the file server_name. Keys lose their leading and trailing "\"
// ("\" alone is the root key). Names are UTF-8. Writes replace a value atomically; the folders are mode 0755, so only
// the store's owner (root on an installed machine) can change anything, as only administrators can on Windows.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Key of the plain printer data, the values addressed without a key name.
inline constexpr std::string_view printerDriverDataKey = "PrinterDriverData";

// Percent-encodes every byte outside [A-Za-z0-9 _-], so no name can leave its folder or be "." or ".."; the empty
// name becomes "@".
std::string escapeStoreName(std::string_view name);

// One opened printer, as a printer handle: it keeps its folder open, closed by the destructor.
class Printer {
public:
    Printer() = default;
    ~Printer();
    Printer(const Printer &) = delete;
    Printer &operator=(const Printer &) = delete;

    // False when no printer of that name exists (an empty name never does).
    bool open(std::string_view name);
    bool isOpen() const { return folder_ >= 0; }
    void close();

    // The value's bytes; false when it does not exist or cannot be read.
    bool getData(std::string_view valueName, std::string &bytes) const;
    bool getDataEx(std::string_view key, std::string_view valueName, std::string &bytes) const;
    // Creates or replaces the value; false (errno set) when the caller may not write the store.
    bool setData(std::string_view valueName, std::string_view bytes);
    bool setDataEx(std::string_view key, std::string_view valueName, std::string_view bytes);
    // The print server of a printer connection; empty for a local printer. False when unreadable.
    bool getServerName(std::string &serverName) const;

private:
    int folder_ = -1;
};

// Creates a printer with no values; serverName empty for a local printer. False with errno EEXIST when the printer
// exists already, or another errno.
bool addPrinter(std::string_view name, std::string_view serverName);
// Removes the printer and all its values; false with errno ENOENT when there is none.
bool removePrinter(std::string_view name);

} // namespace platform
