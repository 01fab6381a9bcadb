// Paths derived from the file of a loaded module (in practice the running program): its full path, its folder, its
// file name, and the path of a sibling file named after the program's own file name.
#pragma once

#include "platform/ModuleFile.h"

#include <cstddef>
#include <string>

// The role part at the end of a program's file name ("zkv" of "vr500zkv"), which a sibling's name replaces; on
// Windows these were 7 characters, the part and ".exe".
inline constexpr size_t programRoleLength = 3;

// The module's full path, however long; empty when it cannot be read whole.
std::u16string getModuleFileName(platform::ModuleHandle module);
// The folder of getModuleFileName up to and including its last "/"; empty when there is none.
std::u16string getModuleFilePath(platform::ModuleHandle module);
// The part of getModuleFileName after its last "/" (all of it when there is none); empty on failure.
std::u16string getModuleName(platform::ModuleHandle module);
// The program's path with its role part replaced by fileNamePart + "." + extension (both exactly 3 characters), in
// the program's folder or in its parent folder; empty on any failure, also when the program's file name is shorter
// than the role part.
std::u16string getSiblingFilePath(platform::ModuleHandle module, const std::u16string &fileNamePart,
                                  const std::u16string &extension, bool inParentFolder);
