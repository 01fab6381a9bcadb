// Stands in for the reparse-point checks a Windows program makes before it writes into folders that other users
// may write: folders below a chosen one are walked without following a symbolic link, and every file is written
// under a temporary name and renamed into place, so a link planted at its name is replaced, never written through.
#pragma once

#include "platform/FileDescriptor.h"

#include <string>
#include <vector>

namespace platform {

class SharedAccess;

// An open folder. Failures leave errno set for the caller's trace.
class NoFollowFolder {
public:
    NoFollowFolder() = default;
    ~NoFollowFolder();
    NoFollowFolder(NoFollowFolder &&other) noexcept;
    NoFollowFolder &operator=(NoFollowFolder &&other) noexcept;
    NoFollowFolder(const NoFollowFolder &) = delete;
    NoFollowFolder &operator=(const NoFollowFolder &) = delete;

    // The folder at path; links on the way to it are followed, since the caller chose it.
    static NoFollowFolder open(const std::string &path);
    bool valid() const { return fd_ >= 0; }

    // The folder relativePath below this one, component by component and never through a link; with create, missing
    // folders are made (mode 0777 under the umask). Invalid for a link, another kind of file or a ".." component.
    NoFollowFolder folder(const std::string &relativePath, bool create) const;
    // relativePath below this folder as folders of the fax users, component by component and never through a link:
    // a missing one is made with the group and the shared folder mode, an existing one admitted as
    // SharedAccess::admit says. Invalid otherwise, with refused naming the path below this folder that was refused.
    NoFollowFolder usersFolder(const std::string &relativePath, const SharedAccess &access, std::string &refused) const;
    struct Entry {
        std::string name;
        bool isFolder = false;      // a folder itself, never a link to one
        bool isRegularFile = false; // likewise
    };
    // What the folder holds, "." and ".." left out.
    std::vector<Entry> entries() const;

    // Opens relativePath for reading only when it is a regular file reached without a link.
    bool openRegularFile(const std::string &relativePath, FileDescriptor &file) const;
    // Makes name (one component) a new file in this folder holding bytes, or the rest of what source reads.
    bool replaceFile(const std::string &name, const std::string &bytes) const;
    bool replaceFile(const std::string &name, const FileDescriptor &source) const;

private:
    explicit NoFollowFolder(int fd) : fd_(fd) {}
    template <typename Fill> bool replaceWith(const std::string &name, Fill fill) const;

    int fd_ = -1;
};

} // namespace platform
