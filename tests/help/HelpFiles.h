// Help files and ZIP archives made at test time: pages compiled with chmcmd, archives written with minizip.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct HelpPage {
    std::string name; // below the help file's root, "qelmadoc/a.htm"
    std::string bytes;
};

// Compiles the pages with chmcmd into chmPath; throws when it fails.
void compileHelpFile(const std::string &chmPath, const std::vector<HelpPage> &pages);
// The pages of a help file of two topics, "/qelmadoc/IDH_A.htm" ("<language> topic A", linking to B, to a page
// outside the file and showing the image "images/dot.png" with the style sheet "style.css") and "/qelmadoc/IDH_B.htm"
// ("<language> topic B").
std::vector<HelpPage> samplePages(const std::string &language);
// Those pages compiled into folder/<language>.chm; its path.
std::string compileSampleHelpFile(const std::string &folder, const std::string &language);
// A small PNG image (a blue square).
std::string sampleImage();

struct ZipEntry {
    std::string name;
    std::string bytes;
    bool folder = false; // the directory attribute
    bool badCrc = false; // stored with a CRC that does not match its bytes
    uint64_t zeros = 0;  // zero bytes after bytes, deflated piece by piece: a huge entry costs little memory here
    std::optional<uint64_t> statedSize = std::nullopt; // the size the archive states for the entry, when it is to lie
};

// Writes the entries into a new archive at path; throws when it fails.
void writeZip(const std::string &path, const std::vector<ZipEntry> &entries);

} // namespace testsupport
