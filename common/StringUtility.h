// Text conversion between UTF-8, UTF-16 and code pages, and small wide-string helpers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t CP_ACP = 0;
inline constexpr uint32_t CP_UTF8 = 65001;

// Strict decoder: number of units converted (or needed when capacity is 0); 0 on any failure.
int32_t utf8ToUtf16(const char *source, int32_t sourceLength, char16_t *destination, int32_t capacity);
// Strict encoder: out is replaced on success and left untouched on failure.
void utf16ToUtf8(std::u16string_view source, std::string &out);

std::string toUtf8(std::u16string_view source);
std::u16string fromUtf8(std::string_view source);

std::u16string fromMultiByte(std::string_view source, uint32_t codePage);
std::string toMultiByte(std::u16string_view source, uint32_t codePage);

std::u16string replaceChar(std::u16string_view source, char16_t find, char16_t replacement);
std::vector<std::u16string> split(std::u16string_view source, std::u16string_view delimiter, bool skipEmptyTail);
std::u16string toLower(std::u16string_view source);
// The first units of the text, at most that many, never ending inside a surrogate pair.
std::u16string cutUnits(std::u16string_view source, size_t units);
