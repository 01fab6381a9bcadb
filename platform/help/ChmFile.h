// Stands in for the file access of the HTML Help viewer: the objects (pages, style sheets, images) of a compiled
// help file, read with chmlib.
#pragma once

#include <memory>
#include <string>

struct chmFile;

namespace platform {

class ChmFile {
public:
    // The compiled help file at path, or null when chmlib cannot open it.
    static std::unique_ptr<ChmFile> open(const std::string &path);
    ~ChmFile();
    ChmFile(const ChmFile &) = delete;
    ChmFile &operator=(const ChmFile &) = delete;

    // objectPath as the file names it ("/qelmadoc/page.htm").
    bool contains(const std::string &objectPath);
    // Replaces out with the object's bytes; false when it is missing, unreadable or implausibly large.
    bool read(const std::string &objectPath, std::string &out);

private:
    explicit ChmFile(chmFile *handle) : handle_(handle) {}
    chmFile *handle_;
};

} // namespace platform
