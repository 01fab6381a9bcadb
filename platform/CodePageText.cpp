#include "platform/CodePageText.h"

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

namespace {

bool inRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

bool isContinuation(unsigned char byte) {
    return inRange(byte, 0x80, 0xBF);
}

// Length of the sequence a lead byte starts and the allowed range of its second byte; 0 for a byte that cannot lead.
int sequenceShape(unsigned char lead, unsigned char &secondLow, unsigned char &secondHigh) {
    secondLow = 0x80;
    secondHigh = 0xBF;
    if (lead <= 0x7F)
        return 1;
    if (inRange(lead, 0xC2, 0xDF))
        return 2;
    if (lead == 0xE0) {
        secondLow = 0xA0;
        return 3;
    }
    if (inRange(lead, 0xE1, 0xEF))
        return 3;
    if (lead == 0xF0) {
        secondLow = 0x90;
        return 4;
    }
    if (inRange(lead, 0xF1, 0xF3))
        return 4;
    if (lead == 0xF4) {
        // Above U+10FFFF there is no UTF-16 form.
        secondHigh = 0x8F;
        return 4;
    }
    return 0;
}

// Decodes one sequence at source[pos]; returns the units written into out (0 on a malformed or cut sequence).
int decodeSequence(const unsigned char *source, int32_t length, int32_t pos, char16_t *out, int32_t &consumed) {
    unsigned char secondLow = 0;
    unsigned char secondHigh = 0;
    const unsigned char lead = source[pos];
    const int size = sequenceShape(lead, secondLow, secondHigh);
    if (size == 0 || size > length - pos)
        return 0;
    consumed = size;
    if (size == 1) {
        out[0] = lead;
        return 1;
    }
    if (!inRange(source[pos + 1], secondLow, secondHigh))
        return 0;
    for (int i = 2; i < size; ++i)
        if (!isContinuation(source[pos + i]))
            return 0;
    if (size == 2) {
        out[0] = static_cast<char16_t>(((lead & 0x1F) << 6) | (source[pos + 1] & 0x3F));
        return 1;
    }
    if (size == 3) {
        out[0] =
            static_cast<char16_t>(((lead & 0x0F) << 12) | ((source[pos + 1] & 0x3F) << 6) | (source[pos + 2] & 0x3F));
        return 1;
    }
    const uint32_t codePoint = ((lead & 0x07u) << 18) | ((source[pos + 1] & 0x3Fu) << 12) |
                               ((source[pos + 2] & 0x3Fu) << 6) | (source[pos + 3] & 0x3Fu);
    out[0] = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    return 2;
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Encodes the unit at source[pos] (with its low surrogate when it is a high one); false on a misplaced surrogate.
bool encodeUnit(std::u16string_view source, size_t &pos, std::string &out) {
    const char16_t unit = source[pos];
    if (unit <= 0x7F) {
        out.push_back(static_cast<char>(unit));
    } else if (unit <= 0x7FF) {
        out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else if (isLowSurrogate(unit)) {
        return false;
    } else if (isHighSurrogate(unit)) {
        if (pos + 1 >= source.size() || !isLowSurrogate(source[pos + 1]))
            return false;
        const uint32_t codePoint = 0x10000 + ((unit & 0x3FFu) << 10) + (source[pos + 1] & 0x3FFu);
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        ++pos;
    } else {
        out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
    ++pos;
    return true;
}

// iconv's name for a Windows code page number; null for one we do not know.
const char *iconvName(uint32_t codePage) {
    struct Entry {
        uint32_t codePage;
        const char *name;
    };
    // The ANSI, OEM and thread code pages are UTF-8 on this system.
    static constexpr Entry table[] = {
        {0, "UTF-8"},          {1, "UTF-8"},           {3, "UTF-8"},           {437, "CP437"},
        {737, "CP737"},        {775, "CP775"},         {850, "CP850"},         {852, "CP852"},
        {855, "CP855"},        {857, "CP857"},         {858, "CP858"},         {860, "CP860"},
        {861, "CP861"},        {862, "CP862"},         {863, "CP863"},         {864, "CP864"},
        {865, "CP865"},        {866, "CP866"},         {869, "CP869"},         {874, "CP874"},
        {932, "CP932"},        {936, "GBK"},           {949, "CP949"},         {950, "BIG5"},
        {1250, "CP1250"},      {1251, "CP1251"},       {1252, "CP1252"},       {1253, "CP1253"},
        {1254, "CP1254"},      {1255, "CP1255"},       {1256, "CP1256"},       {1257, "CP1257"},
        {1258, "CP1258"},      {1361, "JOHAB"},        {10000, "MACINTOSH"},   {10007, "MAC-CYRILLIC"},
        {20127, "US-ASCII"},   {20866, "KOI8-R"},      {20932, "EUC-JP"},      {21866, "KOI8-U"},
        {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},
        {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},
        {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"}, {50220, "ISO-2022-JP"},
        {51932, "EUC-JP"},     {51936, "EUC-CN"},      {51949, "EUC-KR"},      {54936, "GB18030"},
        {65000, "UTF-7"},      {65001, "UTF-8"},
    };
    for (const Entry &entry : table)
        if (entry.codePage == codePage)
            return entry.name;
    return nullptr;
}

class Converter {
public:
    Converter(const char *to, const char *from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid())
            iconv_close(handle_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as iconv takes, appending to out; returns false at a sequence it refuses.
    bool run(const char *&in, size_t &inLeft, std::string &out) {
        char buffer[4096];
        for (;;) {
            char *next = buffer;
            size_t room = sizeof buffer;
            const size_t result = iconv(handle_, const_cast<char **>(&in), &inLeft, &next, &room);
            out.append(buffer, static_cast<size_t>(next - buffer));
            if (result != static_cast<size_t>(-1))
                return true;
            if (errno != E2BIG)
                return false;
        }
    }

    // Writes the shift state's closing bytes (stateful encodings such as ISO-2022-JP).
    void finish(std::string &out) {
        char buffer[64];
        char *next = buffer;
        size_t room = sizeof buffer;
        iconv(handle_, nullptr, nullptr, &next, &room);
        out.append(buffer, static_cast<size_t>(next - buffer));
    }

private:
    iconv_t handle_;
};

std::u16string unitsFromLittleEndian(const std::string &bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return units;
}

std::string littleEndianFromUnits(std::u16string_view units) {
    std::string bytes(units.size() * 2, '\0');
    for (size_t i = 0; i < units.size(); ++i) {
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    return bytes;
}

// What a character that the target cannot hold becomes: U+FFFD where the target has it, else "?".
std::string replacementFor(const char *target) {
    Converter converter(target, "UTF-16LE");
    std::string out;
    const std::string marker = littleEndianFromUnits(u"\uFFFD");
    const char *in = marker.data();
    size_t left = marker.size();
    if (converter.valid() && converter.run(in, left, out) && left == 0)
        return out;
    return "?";
}

} // namespace

namespace platform {

int32_t utf8ToUtf16(const char *source, int32_t sourceLength, char16_t *destination, int32_t capacity) {
    if ((!destination && capacity != 0) || !source || sourceLength < -1)
        return 0;
    if (sourceLength == -1) {
        const size_t length = std::strlen(source);
        if (length >= static_cast<size_t>(INT32_MAX))
            return 0;
        sourceLength = static_cast<int32_t>(length) + 1;
    }
    if (sourceLength == 0)
        return 0;
    std::u16string scratch;
    try {
        scratch.resize(static_cast<size_t>(sourceLength));
    } catch (...) {
        return 0;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(source);
    int32_t count = 0;
    for (int32_t pos = 0; pos < sourceLength;) {
        int32_t consumed = 0;
        const int units = decodeSequence(bytes, sourceLength, pos, &scratch[static_cast<size_t>(count)], consumed);
        if (units == 0)
            return 0;
        count += units;
        pos += consumed;
    }
    if (capacity == 0)
        return count;
    if (capacity < count)
        return 0;
    std::memcpy(destination, scratch.data(), static_cast<size_t>(count) * sizeof(char16_t));
    return count;
}

bool utf16ToUtf8(std::u16string_view source, std::string &out) {
    if (source.empty())
        return false;
    std::string scratch;
    scratch.reserve(source.size() * 3);
    for (size_t pos = 0; pos < source.size();)
        if (!encodeUnit(source, pos, scratch))
            return false;
    out.swap(scratch);
    return true;
}

std::string toUtf8(std::u16string_view source) {
    std::string out;
    try {
        utf16ToUtf8(source, out);
    } catch (...) {
        out.clear();
    }
    return out;
}

std::u16string fromUtf8(std::string_view source) {
    std::u16string out;
    try {
        if (source.empty() || source.size() > static_cast<size_t>(INT32_MAX))
            return out;
        const auto length = static_cast<int32_t>(source.size());
        const int32_t count = utf8ToUtf16(source.data(), length, nullptr, 0);
        if (count <= 0)
            return out;
        out.resize(static_cast<size_t>(count));
        if (utf8ToUtf16(source.data(), length, out.data(), count) != count)
            out.clear();
    } catch (...) {
        out.clear();
    }
    return out;
}

std::u16string fromUtf8Replacing(std::string_view source) {
    std::u16string out;
    try {
        if (source.size() > static_cast<size_t>(INT32_MAX))
            return out;
        out.reserve(source.size());
        const auto *bytes = reinterpret_cast<const unsigned char *>(source.data());
        const auto length = static_cast<int32_t>(source.size());
        for (int32_t pos = 0; pos < length;) {
            char16_t units[2];
            int32_t consumed = 0;
            const int count = decodeSequence(bytes, length, pos, units, consumed);
            if (count == 0) {
                out.push_back(u'\uFFFD');
                ++pos;
                continue;
            }
            out.append(units, static_cast<size_t>(count));
            pos += consumed;
        }
    } catch (...) {
        out.clear();
    }
    return out;
}

std::u16string decodeCodePage(std::string_view source, uint32_t codePage) {
    try {
        source = source.substr(0, source.find('\0'));
        const char *name = iconvName(codePage);
        if (source.empty() || !name)
            return {};
        Converter converter("UTF-16LE", name);
        if (!converter.valid())
            return {};
        const std::string replacement = littleEndianFromUnits(u"\uFFFD");
        std::string bytes;
        const char *in = source.data();
        size_t left = source.size();
        // An undecodable byte becomes U+FFFD and decoding goes on behind it.
        while (!converter.run(in, left, bytes)) {
            bytes += replacement;
            ++in;
            --left;
        }
        converter.finish(bytes);
        return unitsFromLittleEndian(bytes);
    } catch (...) {
        return {};
    }
}

std::string encodeCodePage(std::u16string_view source, uint32_t codePage) {
    try {
        source = source.substr(0, source.find(u'\0'));
        const char *name = iconvName(codePage);
        if (source.empty() || !name)
            return {};
        Converter converter(name, "UTF-16LE");
        if (!converter.valid())
            return {};
        const std::string replacement = replacementFor(name);
        const std::string units = littleEndianFromUnits(source);
        std::string out;
        const char *in = units.data();
        size_t left = units.size();
        // A character the code page lacks (or a lone surrogate) becomes one replacement, written in the initial shift
        // state.
        while (!converter.run(in, left, out)) {
            const size_t unit = (in - units.data()) / 2;
            const bool pair =
                unit + 1 < source.size() && isHighSurrogate(source[unit]) && isLowSurrogate(source[unit + 1]);
            const size_t skip = pair ? 4 : 2;
            converter.finish(out);
            out += replacement;
            in += skip;
            left -= skip;
        }
        converter.finish(out);
        return out;
    } catch (...) {
        return {};
    }
}

} // namespace platform
