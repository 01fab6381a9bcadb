// SHA-256 through libcrypto (loaded on first use), for kernel-object names too long for a file name.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// SHA-256 of the bytes as 64 lower-case hex digits; empty when the library fails.
std::string sha256Hex(std::string_view bytes);

} // namespace platform
