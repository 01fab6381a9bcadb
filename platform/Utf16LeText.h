// UTF-16LE text as Windows keeps it in bytes: printer data values and forwarded command lines.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text's units in UTF-16LE with a final NUL unit.
std::string utf16LeBytes(std::u16string_view text);
// UTF-16LE units up to the first NUL unit, or to the end of the data; an odd last byte is dropped.
std::u16string utf16LeText(std::string_view bytes);

} // namespace platform
