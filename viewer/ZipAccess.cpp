/*
 * Lists and reads the entries of a ZIP archive through minizip, under lower-cased names with "/"
 * as separator. create hands out an object only after open has succeeded; without an open archive
 * the reads fail and the lists are empty. The entry map is built on the first listing and kept,
 * and readEntry uses it once it exists. The minizip handle has one current entry, which listing,
 * locating and reading all move, so calls on one object must not overlap.
 */
#include "viewer/ZipAccess.h"

#include "common/StringUtility.h"
#include "platform/HelpFileSize.h"

#include <minizip/unzip.h>

#include <array>

namespace {

constexpr size_t READ_CHUNK = 2048;
constexpr uLong DIRECTORY_ATTRIBUTE = 0x10;
// The value unzLocateFile takes for a comparison that ignores case. Lookup keys are lower-cased
// while the archive may store "EN.chm", so an exact comparison would miss it.
constexpr int CASE_INSENSITIVE = 2;

unzFile handleOf(void *archive) {
    return static_cast<unzFile>(archive);
}

} // namespace

std::unique_ptr<ZipAccess> ZipAccess::create(const std::u16string &path) {
    auto zip = std::make_unique<ZipAccess>();
    if (!zip->open(path))
        return nullptr;
    return zip;
}

ZipAccess::~ZipAccess() {
    if (!archive)
        return;
    unzCloseCurrentFile(handleOf(archive));
    unzClose(handleOf(archive));
}

std::vector<std::u16string> ZipAccess::getEntryNames() {
    // An empty map means "not built yet", so an archive without usable entries is scanned again on
    // each call.
    if (entries.empty())
        buildEntryMap();
    std::vector<std::u16string> names;
    names.reserve(entries.size());
    for (const auto &entry : entries)
        names.push_back(entry.first);
    return names;
}

ZipAccess::EntryMap ZipAccess::getEntryMap() {
    if (entries.empty())
        buildEntryMap();
    return entries;
}

ZipDateTime ZipAccess::getEntryTime(const std::u16string &name) {
    ZipDateTime time;
    const std::string key = toMultiByte(normalizeEntryName(name), CP_ACP);
    unz_file_info info{};
    if (!archive || key.empty() || unzLocateFile(handleOf(archive), key.c_str(), CASE_INSENSITIVE) != UNZ_OK ||
        unzGetCurrentFileInfo(handleOf(archive), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return time;
    time.year = static_cast<uint16_t>(info.tmu_date.tm_year);
    // minizip counts months from 0, so June arrives as 5 and becomes 6; its year is already the
    // full one.
    time.month = static_cast<uint16_t>(info.tmu_date.tm_mon + 1);
    time.day = static_cast<uint16_t>(info.tmu_date.tm_mday);
    time.hour = static_cast<uint16_t>(info.tmu_date.tm_hour);
    time.minute = static_cast<uint16_t>(info.tmu_date.tm_min);
    time.second = static_cast<uint16_t>(info.tmu_date.tm_sec);
    return time;
}

bool ZipAccess::readEntryAt(const EntryPosition &position, std::string &out) {
    unz_file_pos pos{position.offset, position.ordinal};
    if (!archive || unzGoToFilePos(handleOf(archive), &pos) != UNZ_OK)
        return false;
    return readCurrentEntry(out);
}

bool ZipAccess::readEntry(const std::u16string &name, std::string &out) {
    const std::u16string key = normalizeEntryName(name);
    // Cleared before the checks, so a refused or failed read leaves out empty rather than holding
    // earlier bytes.
    out.clear();
    if (!archive || !isSafeEntryName(key))
        return false;
    // Before any listing minizip searches the archive for the name; afterwards the map gives the
    // position to jump to.
    if (entries.empty()) {
        const std::string narrow = toMultiByte(key, CP_ACP);
        if (narrow.empty() || unzLocateFile(handleOf(archive), narrow.c_str(), CASE_INSENSITIVE) != UNZ_OK)
            return false;
        return readCurrentEntry(out);
    }
    const auto found = entries.find(key);
    return found != entries.end() && readEntryAt(found->second, out);
}

bool ZipAccess::open(const std::u16string &path) {
    const std::string narrow = toMultiByte(path, CP_ACP);
    if (narrow.empty())
        return false;
    unzFile handle = unzOpen(narrow.c_str());
    if (!handle)
        return false;
    archive = handle;
    return true;
}

std::u16string ZipAccess::getCurrentEntryName() {
    if (!archive)
        return {};
    // The name's length comes first, so a long name is read whole rather than cut into another's.
    unz_file_info info{};
    if (unzGetCurrentFileInfo(handleOf(archive), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return {};
    if (info.external_fa & DIRECTORY_ATTRIBUTE)
        return {};
    // The buffer is exactly as long as the name, so minizip adds no terminator; the string carries
    // the length itself.
    std::string stored(info.size_filename, '\0');
    if (!stored.empty() &&
        unzGetCurrentFileInfo(handleOf(archive), &info, stored.data(), stored.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
        return {};
    const std::u16string name = toLower(fromMultiByte(stored, CP_ACP));
    return isSafeEntryName(name) ? name : std::u16string();
}

// Only whole parts are compared with "..": "a/../b" is refused, "a..b.chm" passes.
bool ZipAccess::isSafeEntryName(const std::u16string &name) {
    if (name.empty() || name.front() == u'/' || name.find(u'\\') != std::u16string::npos)
        return false;
    for (const std::u16string &part : split(name, u"/", false))
        if (part == u"..")
            return false;
    return true;
}

void ZipAccess::buildEntryMap() {
    entries.clear();
    if (!archive || unzGoToFirstFile(handleOf(archive)) != UNZ_OK)
        return;
    do {
        const std::u16string name = getCurrentEntryName();
        unz_file_pos pos{};
        // emplace keeps the first of several entries with one key: after "EN.chm", a later
        // "en.chm" is ignored.
        if (!name.empty() && unzGetFilePos(handleOf(archive), &pos) == UNZ_OK)
            entries.emplace(name, EntryPosition{pos.pos_in_zip_directory, pos.num_of_file});
    } while (unzGoToNextFile(handleOf(archive)) == UNZ_OK);
}

// An entry larger than a help file may be is refused, by the size it states and again by the bytes it inflates to,
// so that nothing cut short is ever written. A refused entry leaves out as it was.
bool ZipAccess::readCurrentEntry(std::string &out) {
    unz_file_info info{};
    if (unzGetCurrentFileInfo(handleOf(archive), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > platform::HELP_FILE_MAX_BYTES)
        return false;
    if (unzOpenCurrentFile(handleOf(archive)) != UNZ_OK)
        return false;
    // out may already hold the caller's bytes. The size limit counts from here, and a failure cuts
    // back to here.
    const size_t start = out.size();
    out.reserve(start + info.uncompressed_size);
    std::array<char, READ_CHUNK> buffer{};
    int read = 0;
    // The loop ends with read at 0 at the entry's end, negative on an error, or positive when the
    // next chunk would pass the limit; only 0 counts as success. The entry is closed before read
    // is tested, so it does not stay open after a failure.
    while ((read = unzReadCurrentFile(handleOf(archive), buffer.data(), buffer.size())) > 0 &&
           out.size() - start + static_cast<size_t>(read) <= platform::HELP_FILE_MAX_BYTES)
        out.append(buffer.data(), static_cast<size_t>(read));
    // Closing checks the entry's CRC: a corrupt entry is no entry.
    if (unzCloseCurrentFile(handleOf(archive)) == UNZ_OK && read == 0)
        return true;
    out.resize(start);
    return false;
}

std::u16string ZipAccess::normalizeEntryName(const std::u16string &name) {
    std::u16string key = replaceChar(name, u'\\', u'/');
    // One prefix is removed at most: "./a" and "/a" become "a", but "//a" becomes "/a", which
    // readEntry then refuses.
    if (key.starts_with(u"./"))
        key.erase(0, 2);
    else if (key.starts_with(u"/"))
        key.erase(0, 1);
    return toLower(key);
}
