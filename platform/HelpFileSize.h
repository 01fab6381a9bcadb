// The most bytes a help file may hold, for the help archive's reader and the help window's alike: far above any
// help file, so a damaged or lying length cannot exhaust memory or fill the help folder.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr uint64_t HELP_FILE_MAX_BYTES = 64 * 1024 * 1024;

} // namespace platform
