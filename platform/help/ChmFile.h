// Stands in for the file access of the HTML Help viewer: the objects (pages, style sheets, images) of a compiled
// help file. chmlib reads them in a process of its own, so a damaged file that makes it fail, hang or crash only
// fails to open.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace platform {

class ChmFile {
public:
    // Every object of the compiled help file at path, or null when it cannot be read whole.
    static std::unique_ptr<ChmFile> open(const std::string &path);

    // objectPath as the file names it ("/qelmadoc/page.htm"), letter case aside, as HTML Help looks names up.
    bool contains(const std::string &objectPath) const;
    // Replaces out with the object's bytes; false when there is no such object.
    bool read(const std::string &objectPath, std::string &out) const;

private:
    ChmFile() = default;
    std::map<std::string, std::string> objects_; // by lower-cased path
};

} // namespace platform
