// Read-only access to the entries of a ZIP archive (the help archive), over minizip.
#pragma once

#include "viewer/ZipDateTime.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ZipAccess {
public:
    // Where an entry stands in the archive's central directory (minizip's unz_file_pos).
    struct EntryPosition {
        unsigned long offset = 0;
        unsigned long ordinal = 0;
    };
    using EntryMap = std::map<std::u16string, EntryPosition>;

    // An archive opened at path, or null when it cannot be opened.
    static std::unique_ptr<ZipAccess> create(const std::u16string &path);

    ZipAccess() = default;
    virtual ~ZipAccess();
    ZipAccess(const ZipAccess &) = delete;
    ZipAccess &operator=(const ZipAccess &) = delete;

    // Lower-cased names of the files in the archive, in name order; folders and unsafe names are left out.
    virtual std::vector<std::u16string> getEntryNames();
    virtual EntryMap getEntryMap();
    // The entry's time, or {0, 1, 1, 0, 0, 0} when there is no such entry.
    virtual ZipDateTime getEntryTime(const std::u16string &name);
    // Appends the entry's bytes to out; false on a read error, a failed CRC check or an entry larger than a help file
    // may be (platform::HELP_FILE_MAX_BYTES), stated or inflated.
    virtual bool readEntryAt(const EntryPosition &position, std::string &out);
    // Replaces out with the bytes of the named entry (looked up as getEntryNames lists it).
    virtual bool readEntry(const std::u16string &name, std::string &out);
    virtual bool open(const std::u16string &path);
    // Name of the archive's current entry, lower-cased; empty for a folder or a name that cannot be used.
    virtual std::u16string getCurrentEntryName();

    // True for a name that stays inside the folder it is unpacked into: no "..", no leading "/", no backslash.
    static bool isSafeEntryName(const std::u16string &name);

private:
    void buildEntryMap();
    bool readCurrentEntry(std::string &out);
    static std::u16string normalizeEntryName(const std::u16string &name);

    void *archive = nullptr; // unzFile
    EntryMap entries;
};
