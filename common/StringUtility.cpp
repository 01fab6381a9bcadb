#include "common/StringUtility.h"

#include "platform/CodePageText.h"

int32_t utf8ToUtf16(const char *source, int32_t sourceLength, char16_t *destination, int32_t capacity) {
    return platform::utf8ToUtf16(source, sourceLength, destination, capacity);
}

void utf16ToUtf8(std::u16string_view source, std::string &out) {
    platform::utf16ToUtf8(source, out);
}

std::string toUtf8(std::u16string_view source) {
    return platform::toUtf8(source);
}

std::u16string fromUtf8(std::string_view source) {
    return platform::fromUtf8(source);
}

std::u16string fromMultiByte(std::string_view source, uint32_t codePage) {
    return platform::decodeCodePage(source, codePage);
}

std::string toMultiByte(std::u16string_view source, uint32_t codePage) {
    return platform::encodeCodePage(source, codePage);
}

std::u16string replaceChar(std::u16string_view source, char16_t find, char16_t replacement) {
    std::u16string out;
    out.reserve(source.size());
    for (char16_t unit : source)
        out.push_back(unit == find ? replacement : unit);
    return out;
}

std::vector<std::u16string> split(std::u16string_view source, std::u16string_view delimiter, bool skipEmptyTail) {
    std::vector<std::u16string> pieces;
    if (delimiter.empty()) {
        // Nothing to split at: the whole text is one piece.
        if (!source.empty() || !skipEmptyTail)
            pieces.emplace_back(source);
        return pieces;
    }
    size_t pos = 0;
    for (;;) {
        const size_t match = source.find(delimiter, pos);
        if (match == std::u16string_view::npos)
            break;
        pieces.emplace_back(source.substr(pos, match - pos));
        pos = match + delimiter.size();
    }
    const std::u16string_view rest = source.substr(pos);
    if (!rest.empty() || !skipEmptyTail)
        pieces.emplace_back(rest);
    return pieces;
}

std::u16string toLower(std::u16string_view source) {
    std::u16string out;
    out.reserve(source.size());
    for (char16_t unit : source)
        out.push_back(unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit);
    return out;
}

std::u16string cutUnits(std::u16string_view source, size_t units) {
    if (source.size() <= units)
        return std::u16string(source);
    size_t end = units;
    if (end > 0 && source[end - 1] >= 0xD800 && source[end - 1] <= 0xDBFF)
        --end;
    return std::u16string(source.substr(0, end));
}
