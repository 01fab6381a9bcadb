/*
 * Works on a TIFF held in memory and patches it in place without changing its length, so offsets
 * found by a walk still lie within the data after fields are overwritten. The walk starts at the
 * link in the header; the offsets it returns are the input for decoding entries and for the write
 * methods. Multi-byte access comes down to read16 and write16, which hold the bounds checks and
 * fix the byte order whatever the host's is.
 */
#include "tests/TiffEditor.h"

#include <set>
#include <stdexcept>

namespace testsupport {

namespace {

constexpr size_t HEADER_SIZE = 8;
constexpr size_t ENTRY_SIZE = 12;

} // namespace

TiffEditor::TiffEditor(std::string bytes) : bytes_(std::move(bytes)) {
    // The explicit length keeps the zero byte of the signature in the comparison.
    if (bytes_.size() < HEADER_SIZE || bytes_.compare(0, 4, "II*\0", 4) != 0)
        throw std::runtime_error("not a little-endian classic TIFF");
}

std::vector<uint32_t> TiffEditor::directories() const {
    std::vector<uint32_t> chain;
    std::set<uint32_t> seen;
    // The set of seen offsets ends a chain that loops back.
    for (uint32_t at = read32(4); at != 0 && at + 2 <= bytes_.size() && seen.insert(at).second;) {
        chain.push_back(at);
        const size_t link = nextDirectoryOffset(at);
        if (link + 4 > bytes_.size())
            break;
        at = read32(link);
    }
    return chain;
}

std::vector<TiffEditor::Entry> TiffEditor::entries(uint32_t directory) const {
    std::vector<Entry> list;
    const uint16_t count = read16(directory);
    for (size_t i = 0; i < count; ++i) {
        // Entries follow the 2-byte count: in a directory at 8, entry 1 lies at 8 + 2 + 12 = 22.
        const size_t at = directory + 2 + i * ENTRY_SIZE;
        if (at + ENTRY_SIZE > bytes_.size())
            break;
        list.push_back({static_cast<uint32_t>(at), read16(at), read16(at + 2), read32(at + 4), read32(at + 8)});
    }
    return list;
}

void TiffEditor::setNextDirectory(uint32_t directory, uint32_t next) {
    write32(nextDirectoryOffset(directory), next);
}

uint32_t TiffEditor::nextDirectoryOffset(uint32_t directory) const {
    // The link follows the last entry: 3 entries at 8 put it at 8 + 2 + 36 = 46.
    return static_cast<uint32_t>(directory + 2 + read16(directory) * ENTRY_SIZE);
}

uint16_t TiffEditor::read16(size_t at) const {
    if (at + 2 > bytes_.size())
        return 0;
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes_[at]) | static_cast<unsigned char>(bytes_[at + 1])
                                                                              << 8);
}

uint32_t TiffEditor::read32(size_t at) const {
    return at + 4 > bytes_.size() ? 0 : read16(at) | static_cast<uint32_t>(read16(at + 2)) << 16;
}

void TiffEditor::write16(size_t at, uint16_t value) {
    if (at + 2 > bytes_.size())
        throw std::runtime_error("write past the end of the file");
    bytes_[at] = static_cast<char>(value & 0xFF);
    bytes_[at + 1] = static_cast<char>(value >> 8);
}

void TiffEditor::write32(size_t at, uint32_t value) {
    write16(at, static_cast<uint16_t>(value & 0xFFFF));
    write16(at + 2, static_cast<uint16_t>(value >> 16));
}

} // namespace testsupport
