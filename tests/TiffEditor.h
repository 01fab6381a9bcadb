// Edits the structure of a classic little-endian TIFF as libtiff writes it here: the chain of its directories
// (one a page) and the entries of each, so that the fuzz run can damage a valid file where its structure lies.
// Reads past the end give 0; writes past the end throw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class TiffEditor {
public:
    struct Entry {
        uint32_t at = 0; // offset of the 12-byte entry in the file
        uint16_t tag = 0;
        uint16_t type = 0;
        uint32_t count = 0;
        uint32_t value = 0; // the value itself when it fits in 4 bytes, else its offset
    };

    explicit TiffEditor(std::string bytes);
    const std::string &bytes() const { return bytes_; }

    // Offsets of the directories in chain order; the walk stops at a loop or at an offset outside the file.
    std::vector<uint32_t> directories() const;
    std::vector<Entry> entries(uint32_t directory) const;

    // Where the directory at offset links to next (0 ends the chain).
    void setNextDirectory(uint32_t directory, uint32_t next);
    uint32_t nextDirectoryOffset(uint32_t directory) const; // offset of the link itself

    uint16_t read16(size_t at) const;
    uint32_t read32(size_t at) const;
    void write16(size_t at, uint16_t value);
    void write32(size_t at, uint32_t value);

private:
    std::string bytes_;
};

} // namespace testsupport
