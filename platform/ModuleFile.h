// Stands in for GetModuleHandleW(nullptr) and GetModuleFileNameW: the running program is the one module whose file
// can be named, and its full path is read from /proc/self/exe.
#pragma once

#include <optional>
#include <string>

namespace platform {

// A module of the running process; only the program itself is known here.
using ModuleHandle = const void *;

// The running program's own module (never null).
ModuleHandle programModule();

// The full path of the module's file, read whole however long it is; nothing for a module other than the program
// (null stands for the program, as for GetModuleFileNameW) or when the path cannot be read completely. A program
// whose file was replaced while it runs (an upgrade) still gets the path it was started by.
std::optional<std::string> moduleFileName(ModuleHandle module);

} // namespace platform
