// Stands in for MultiByteToWideChar and WideCharToMultiByte: strict UTF-8 <-> UTF-16 conversion, and code pages by
// their Windows numbers through iconv.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Strict decoder: number of units converted (or needed when capacity is 0); 0 on any failure. A length of -1 reads
// up to and including the terminating NUL.
int32_t utf8ToUtf16(const char *source, int32_t sourceLength, char16_t *destination, int32_t capacity);
// Strict encoder: out is replaced and true returned on success; out is left untouched on failure or empty input.
bool utf16ToUtf8(std::u16string_view source, std::string &out);

// Strict conversions of whole texts; empty on any failure.
std::string toUtf8(std::u16string_view source);
std::u16string fromUtf8(std::string_view source);

// UTF-8 as far as it is valid: each byte that does not begin a whole, valid sequence becomes U+FFFD, the rest is
// decoded as it stands (a NUL too). For showing stored values, never for converting them back.
std::u16string fromUtf8Replacing(std::string_view source);

// Text of a Windows code page (0, 1 and 3 are UTF-8 here) up to its first NUL; undecodable bytes become U+FFFD.
// Empty for an unknown code page.
std::u16string decodeCodePage(std::string_view source, uint32_t codePage);
// The text (up to its first NUL) in a code page; a character it lacks becomes U+FFFD where it has one, else "?".
std::string encodeCodePage(std::u16string_view source, uint32_t codePage);

} // namespace platform
