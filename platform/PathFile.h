// Stands in for the Windows file calls on a file or folder named by its path (GetFileAttributesW, CreateFileW with
// ReadFile or WriteFile, CopyFileW, DeleteFileW, CreateDirectoryW): what the path-locked file operations do once
// they hold their lock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// What a new file or folder gets: its permission bits (the set-gid bit included) and, when given, its group.
struct NewMode {
    uint32_t bits = 0;
    std::optional<uint32_t> group;
};
// The mode a new file or folder gets, given the owner and group it was made with.
using ModeRule = std::function<NewMode(uint32_t owner, uint32_t group)>;

// Whether path is a folder or a link to one.
bool isFolderPath(const std::string &path);
// Whether anything stands at path, a dangling link included.
bool pathExists(const std::string &path);
// Up to length bytes of a regular file from offset into out; an empty file or a length of 0 reads nothing and
// succeeds. False for another kind of file (never blocking on a FIFO), an offset at or past the end, or a failed read.
bool readRegularFile(const std::string &path, std::string &out, uint64_t offset, uint32_t length);
// Writes a complete new file beside target and renames it into place, so a failed write leaves an old target whole and
// a link at target is replaced, never written through. An existing target keeps its permissions; a new one gets
// newFileMode's bits, or 0666 under the umask without a rule.
bool replaceFile(const std::string &target, const std::string &bytes, const ModeRule &newFileMode);
// Copies a regular file the same way, the new file with the source's permissions; refuses a target that exists
// unless overwrite, and always a target that is the source itself.
bool copyRegularFile(const std::string &source, const std::string &target, bool overwrite);
// Makes one folder, with mode's bits, or 0777 under the umask without a rule.
void makeFolder(const std::string &path, const ModeRule &mode);
bool removeFile(const std::string &path);

} // namespace platform
