// The file name that stands for a kernel object's name (a lock file, a mailslot's socket).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The name percent-encoded with case kept when that fits in limit bytes; otherwise "#" and the first digestDigits hex
// digits of the name's SHA-256 (empty when they do not fit or hashing fails). "#" is always encoded, so a hashed name
// never meets an encoded one.
std::string objectFileName(std::string_view name, std::size_t limit, std::size_t digestDigits = 64);

} // namespace platform
