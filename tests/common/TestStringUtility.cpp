/*
 * Checks the string helpers: UTF-8 and UTF-16 conversion, code pages, splitting, replacing,
 * lowering and cutting. The strict converters, utf8ToUtf16 and utf16ToUtf8, refuse the whole text
 * at the first bad sequence, while fromMultiByte and toMultiByte put a replacement character in
 * its place. Most checks are tables run through one parameterised test; a case's name becomes part
 * of the test's name, so it must be unique in its table and hold only letters, digits and
 * underscores.
 */
#include "common/StringUtility.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// The bytes are a std::string so that they can hold a NUL; such a case must give its length, as a
// plain literal would end at the NUL.
struct DecodeCase {
    const char *name;
    std::string bytes;
    std::u16string units; // empty: the whole call fails
};

// gtest shows the case by its name, not by its bytes.
void PrintTo(const DecodeCase &c, std::ostream *out) {
    *out << c.name;
}

class Utf8Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, ConvertsAllOrNothing) {
    const DecodeCase &c = GetParam();
    const auto length = static_cast<int32_t>(c.bytes.size());
    // UTF-16 never needs more units than UTF-8 needs bytes, so the buffer is always large enough.
    // The two spare units and the '#' filling make stray writes visible.
    std::u16string buffer(c.bytes.size() + 2, u'#');
    const std::u16string untouched = buffer;
    const int32_t count = utf8ToUtf16(c.bytes.data(), length, buffer.data(), static_cast<int32_t>(buffer.size()));
    if (c.units.empty()) {
        // A failed call returns 0 and must not leave the good part behind: in ValidThenBadByte,
        // four characters precede the bad byte and the buffer still stays as it was.
        EXPECT_EQ(count, 0);
        EXPECT_EQ(buffer, untouched);
        EXPECT_EQ(fromUtf8(c.bytes), u"");
    } else {
        ASSERT_EQ(count, static_cast<int32_t>(c.units.size()));
        EXPECT_EQ(buffer.substr(0, static_cast<size_t>(count)), c.units);
        // Nothing is written past the counted units, not even a closing NUL.
        EXPECT_EQ(buffer.substr(static_cast<size_t>(count)), untouched.substr(static_cast<size_t>(count)));
        EXPECT_EQ(fromUtf8(c.bytes), c.units);
    }
}

// The rows sit on both sides of each limit. E0 9F BF would be U+07FF, which has a two-byte form,
// so it is refused, while E0 A0 80 is U+0800, the lowest character that needs three bytes. F4 8F
// BF BF is U+10FFFF, the last one, and F4 90 80 80 lies just above it. Surrogates encoded as three
// bytes are accepted and give a lone unit, although utf16ToUtf8 refuses to write such a unit back.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Decode,
    testing::Values(
        DecodeCase{"Ascii", "abc", u"abc"}, DecodeCase{"NulInside", std::string("a\0b", 3), u"a\0b"s},
        DecodeCase{"TwoBytes", "\xC3\xA4", u"\u00E4"}, DecodeCase{"TwoBytesLowest", "\xC2\x80", u"\u0080"},
        DecodeCase{"OverlongC0", "\xC0\x80", u""}, DecodeCase{"OverlongC1", "\xC1\xBF", u""},
        DecodeCase{"OverlongE0", "\xE0\x80\x80", u""}, DecodeCase{"OverlongE09F", "\xE0\x9F\xBF", u""},
        DecodeCase{"ThreeBytesLowest", "\xE0\xA0\x80", u"\u0800"}, DecodeCase{"Euro", "\xE2\x82\xAC", u"\u20AC"},
        DecodeCase{"ThreeBytesHighest", "\xEF\xBF\xBF", u"\uFFFF"},
        DecodeCase{"EncodedSurrogate", "\xED\xA0\x80", std::u16string(1, char16_t(0xD800))},
        DecodeCase{"EncodedLowSurrogate", "\xED\xBF\xBF", std::u16string(1, char16_t(0xDFFF))},
        DecodeCase{"OverlongF0", "\xF0\x80\x80\x80", u""}, DecodeCase{"OverlongF08F", "\xF0\x8F\xBF\xBF", u""},
        DecodeCase{"FourBytesLowest", "\xF0\x90\x80\x80", u"\U00010000"},
        DecodeCase{"Emoji", "\xF0\x9F\x98\x80", u"\U0001F600"},
        DecodeCase{"FourBytesF3", "\xF3\xBF\xBF\xBF", u"\U000FFFFF"},
        DecodeCase{"FourBytesHighest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        DecodeCase{"AboveUnicodeF490", "\xF4\x90\x80\x80", u""}, DecodeCase{"AboveUnicodeF5", "\xF5\x80\x80\x80", u""},
        DecodeCase{"AboveUnicodeF7", "\xF7\xBF\xBF\xBF", u""}, DecodeCase{"LeadF8", "\xF8\x88\x80\x80\x80", u""},
        DecodeCase{"LeadFF", "\xFF", u""}, DecodeCase{"LoneContinuation", "\x80", u""},
        DecodeCase{"ContinuationBF", "a\xBF", u""}, DecodeCase{"CutThreeBytes", "\xE2\x82", u""},
        DecodeCase{"CutFourBytes", "\xF0\x9F\x98", u""}, DecodeCase{"CutTwoBytes", "ab\xC3", u""},
        DecodeCase{"BadSecondByte", "\xC3\x41", u""}, DecodeCase{"BadThirdByte", "\xE2\x82\x41", u""},
        DecodeCase{"BadFourthByte", "\xF0\x9F\x98\xC0", u""},
        DecodeCase{"ValidThenBadByte", "abc\xE2\x82\xAC\xFF", u""}),
    [](const testing::TestParamInfo<DecodeCase> &info) { return info.param.name; });

TEST(Utf8ToUtf16, TerminatedSourceCountsItsNul) {
    char16_t buffer[8] = {};
    // A length of -1 means the source ends at its NUL, and the NUL is converted and counted: three
    // letters give 4. With the length 3 given, no NUL is added.
    EXPECT_EQ(utf8ToUtf16("abc", -1, buffer, 8), 4);
    EXPECT_EQ(std::u16string(buffer, 4), std::u16string(u"abc\0", 4));
    EXPECT_EQ(utf8ToUtf16("abc", 3, buffer, 8), 3);
    EXPECT_EQ(utf8ToUtf16("abc", -1, nullptr, 0), 4);
}

TEST(Utf8ToUtf16, CutAtTheGivenLength) {
    // The lead byte of the euro sign lies inside the length, its continuation bytes outside.
    EXPECT_EQ(utf8ToUtf16("a\xE2\x82\xAC", 2, nullptr, 0), 0);
    // With length 1 only the letter is read, so the same text is valid.
    EXPECT_EQ(utf8ToUtf16("a\xE2\x82\xAC", 1, nullptr, 0), 1);
}

TEST(Utf8ToUtf16, SizeQueryAndCapacity) {
    const char *text = "a\xE2\x82\xAC\xF0\x9F\x98\x80"; // a, euro, one pair: 4 units
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // A capacity of 0 asks for the needed size, even when a buffer is passed, and writes nothing.
    EXPECT_EQ(utf8ToUtf16(text, 8, buffer, 0), 4);
    EXPECT_EQ(buffer[0], u'#');
    // Three units would hold the letter, the euro sign and half of the pair. The call fails
    // instead of giving a shortened text.
    EXPECT_EQ(utf8ToUtf16(text, 8, buffer, 3), 0);
    for (char16_t unit : buffer)
        EXPECT_EQ(unit, u'#');
    // An exact fit is enough, as no room for a NUL is needed when the length is given.
    EXPECT_EQ(utf8ToUtf16(text, 8, buffer, 4), 4);
    EXPECT_EQ(std::u16string(buffer, 4), u"a\u20AC\U0001F600");
    EXPECT_EQ(buffer[4], u'#');
}

TEST(Utf8ToUtf16, RejectsBadArguments) {
    char16_t buffer[4];
    // A null buffer is accepted only together with a capacity of 0.
    EXPECT_EQ(utf8ToUtf16("abc", 3, nullptr, 5), 0);
    EXPECT_EQ(utf8ToUtf16(nullptr, 3, buffer, 4), 0);
    // Of the negative lengths, -1 has a meaning and -2 is refused.
    EXPECT_EQ(utf8ToUtf16("abc", -2, buffer, 4), 0);
    // An empty source also returns 0, so the count alone does not tell it from a failure.
    EXPECT_EQ(utf8ToUtf16("abc", 0, buffer, 4), 0);
    EXPECT_EQ(utf8ToUtf16("abc", 3, buffer, -1), 0);
}

struct EncodeCase {
    const char *name;
    std::u16string units;
    std::string bytes; // empty: the encoder fails
};

// gtest shows the case by its name, not by its bytes.
void PrintTo(const EncodeCase &c, std::ostream *out) {
    *out << c.name;
}

class Utf16Encode : public testing::TestWithParam<EncodeCase> {};

TEST_P(Utf16Encode, ConvertsAllOrNothing) {
    const EncodeCase &c = GetParam();
    // The earlier text shows whether a failed call leaves its output alone. toUtf8 has no earlier
    // text to keep and returns an empty string instead.
    std::string out = "previous";
    utf16ToUtf8(c.units, out);
    EXPECT_EQ(out, c.bytes.empty() ? "previous" : c.bytes);
    EXPECT_EQ(toUtf8(c.units), c.bytes);
}

// A surrogate is valid only as a high unit directly followed by a low one. In HighThenHigh the
// last two units form a good pair, but the first high unit has no partner, so the whole text is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf16Encode,
    testing::Values(
        EncodeCase{"Ascii", u"abc", "abc"}, EncodeCase{"Nul", u"a\0b"s, std::string("a\0b", 3)},
        EncodeCase{"Highest1Byte", u"\u007F", "\x7F"}, EncodeCase{"Lowest2Bytes", u"\u0080", "\xC2\x80"},
        EncodeCase{"Highest2Bytes", u"\u07FF", "\xDF\xBF"}, EncodeCase{"Lowest3Bytes", u"\u0800", "\xE0\xA0\x80"},
        EncodeCase{"Euro", u"\u20AC", "\xE2\x82\xAC"}, EncodeCase{"Highest3Bytes", u"\uFFFF", "\xEF\xBF\xBF"},
        EncodeCase{"Pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        EncodeCase{"HighestPair", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        EncodeCase{"HighAtEnd", std::u16string{u'a', char16_t(0xD800)}, ""},
        EncodeCase{"LowFirst", std::u16string{char16_t(0xDC00), char16_t(0xD800)}, ""},
        EncodeCase{"LoneLow", std::u16string{u'a', char16_t(0xDFFF), u'b'}, ""},
        EncodeCase{"HighThenLetter", std::u16string{char16_t(0xD800), u'A'}, ""},
        EncodeCase{"HighThenHigh", std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)}, ""}),
    [](const testing::TestParamInfo<EncodeCase> &info) { return info.param.name; });

TEST(Utf16ToUtf8, OutputTakesExactlyTheEncodedBytes) {
    // The longer text checks that the output shrinks to the new length and keeps no old characters
    // at its end.
    std::string out = "a much longer previous text";
    utf16ToUtf8(u"xy", out);
    EXPECT_EQ(out, "xy");
    // Empty input leaves the output as it was, just like a failure, so passing an empty text does
    // not clear it.
    utf16ToUtf8(u"", out);
    EXPECT_EQ(out, "xy");
}

struct CodePageCase {
    const char *name;
    uint32_t codePage;
    std::string bytes;
    std::u16string units;
};

// gtest shows the case by its name, not by its bytes.
void PrintTo(const CodePageCase &c, std::ostream *out) {
    *out << c.name;
}

class CodePages : public testing::TestWithParam<CodePageCase> {};

// Each row is converted in both directions, so a row may only use characters that survive the
// round trip.
TEST_P(CodePages, ConvertBothWays) {
    const CodePageCase &c = GetParam();
    EXPECT_EQ(fromMultiByte(c.bytes, c.codePage), c.units);
    EXPECT_EQ(toMultiByte(c.units, c.codePage), c.bytes);
}

// CP_ACP is expected to act as UTF-8 here: C3 A4 gives one character, where code page 1252 would
// give two. Related pages are told apart by characters they place differently: the euro sign is 80
// in 1252 but A4 in 28605, and U+0160 is 8A in 1250 but A9 in 28592.
INSTANTIATE_TEST_SUITE_P(
    Table, CodePages,
    testing::Values(
        CodePageCase{"Ansi", CP_ACP, "\xC3\xA4x", u"\u00E4x"}, CodePageCase{"Utf8", CP_UTF8, "\xE2\x82\xAC", u"\u20AC"},
        CodePageCase{"ShiftJis", 932, "\x93\xFA\x96\x7B", u"\u65E5\u672C"},
        CodePageCase{"Gbk", 936, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
        CodePageCase{"Korean", 949, "\xC7\xD1", u"\uD55C"}, CodePageCase{"Big5", 950, "\xA4\xA4", u"\u4E2D"},
        CodePageCase{"CentralEurope", 1250, "\x8A", u"\u0160"}, CodePageCase{"Cyrillic", 1251, "\xC0", u"\u0410"},
        CodePageCase{"Western", 1252, "\x80\xE9", u"\u20AC\u00E9"}, CodePageCase{"Vietnamese", 1258, "a", u"a"},
        CodePageCase{"Oem437", 437, "\x81", u"\u00FC"}, CodePageCase{"Oem850", 850, "\x9B", u"\u00F8"},
        CodePageCase{"Ascii", 20127, "A~", u"A~"}, CodePageCase{"Latin1", 28591, "\xE9", u"\u00E9"},
        CodePageCase{"Latin2", 28592, "\xA9", u"\u0160"}, CodePageCase{"Latin9", 28605, "\xA4", u"\u20AC"}),
    [](const testing::TestParamInfo<CodePageCase> &info) { return info.param.name; });

TEST(CodePages, EveryMappedCodePageIsKnownToTheConverter) {
    // The letter A shows only that a page is known, since an unknown one gives an empty string. It
    // does not check the page's other characters.
    const uint32_t codePages[] = {0,     1,     3,     437,   737,   775,   850,   852,   855,   857,   858,   860,
                                  861,   862,   863,   864,   865,   866,   869,   874,   932,   936,   949,   950,
                                  1250,  1251,  1252,  1253,  1254,  1255,  1256,  1257,  1258,  1361,  10000, 10007,
                                  20127, 20866, 20932, 21866, 28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598,
                                  28599, 28603, 28605, 50220, 51932, 51936, 51949, 54936, 65000, 65001};
    for (uint32_t codePage : codePages)
        EXPECT_EQ(fromMultiByte("A", codePage), u"A") << codePage;
}

TEST(CodePages, UnknownCodePageGivesEmpty) {
    EXPECT_EQ(fromMultiByte("abc", 12345), u"");
    EXPECT_EQ(toMultiByte(u"abc", 12345), "");
    // An empty text gives an empty result with a known page too, so callers cannot read an empty
    // result as an unknown page.
    EXPECT_EQ(fromMultiByte("", 1252), u"");
    EXPECT_EQ(toMultiByte(u"", 1252), "");
}

TEST(CodePages, UndecodableInputIsReplaced) {
    // The literal is split because \xFFb would be read as one hexadecimal escape.
    EXPECT_EQ(fromMultiByte("a\xFF"
                            "b",
                            CP_UTF8),
              u"a\uFFFDb");
    // 20127 is seven-bit ASCII, so a byte of 80 or above has no meaning there.
    EXPECT_EQ(fromMultiByte("a\x81", 20127), u"a\uFFFD");
    // A lead byte of Shift JIS cut off by the end of the text.
    EXPECT_EQ(fromMultiByte("a\x93", 932), u"a\uFFFD");
}

TEST(CodePages, UnrepresentableCharactersAreReplaced) {
    EXPECT_EQ(toMultiByte(u"a\u65E5b", 1252), "a?b");
    // The surrogate pair is one character and gives one question mark, not two.
    EXPECT_EQ(toMultiByte(u"a\U0001F600b", 20127), "a?b");
    // UTF-8 can express U+FFFD, so the lone surrogate becomes EF BF BD rather than a question
    // mark. toUtf8 would return an empty string for the same text.
    EXPECT_EQ(toMultiByte(std::u16string{u'a', char16_t(0xD800), u'b'}, CP_UTF8), "a\xEF\xBF\xBD"
                                                                                  "b");
}

TEST(CodePages, StatefulEncodingReturnsToItsInitialState) {
    // The encoding switches character sets by escape sequences. ESC $ B opens the Japanese set for
    // the first character; the second cannot be written, and its question mark belongs to ASCII,
    // so ESC ( B has to come before it.
    const std::string bytes = toMultiByte(u"\u65E5\u00E9", 50220);
    EXPECT_EQ(bytes, "\x1B$BF|\x1B(B?");
    EXPECT_EQ(fromMultiByte(bytes, 50220), u"\u65E5?");
}

TEST(CodePages, InputEndsAtItsFirstNul) {
    // The length 5 brings the NUL and the letters after it into the string, and the conversion
    // still stops at the NUL. utf8ToUtf16 and utf16ToUtf8 differ here: they carry an inner NUL
    // through.
    EXPECT_EQ(fromMultiByte(std::string("ab\0cd", 5), 1252), u"ab");
    EXPECT_EQ(toMultiByte(u"ab\0cd"s, 1252), "ab");
}

TEST(ReplaceChar, ReplacesEveryOccurrence) {
    EXPECT_EQ(replaceChar(u"\\a\\b\\", u'\\', u'/'), u"/a/b/");
    EXPECT_EQ(replaceChar(u"abc", u'x', u'y'), u"abc");
    EXPECT_EQ(replaceChar(u"", u'x', u'y'), u"");
}

struct SplitCase {
    const char *name;
    std::u16string text;
    std::u16string delimiter;
    // Affects an empty last piece only; empty pieces at the front or in the middle are kept in
    // both modes.
    bool skipEmptyTail;
    std::vector<std::u16string> pieces;
};

// gtest shows the case by its name, not by its bytes.
void PrintTo(const SplitCase &c, std::ostream *out) {
    *out << c.name;
}

class Split : public testing::TestWithParam<SplitCase> {};

TEST_P(Split, GivesThePieces) {
    const SplitCase &c = GetParam();
    EXPECT_EQ(split(c.text, c.delimiter, c.skipEmptyTail), c.pieces);
}

// The delimiter is matched as a whole, so the single colon in a::b:c does not split. An empty text
// counts as one empty piece, which is also the last: it gives no pieces when the tail is skipped
// and one when it is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, Split,
    testing::Values(SplitCase{"TailSkipped", u"a|b||c|", u"|", true, {u"a", u"b", u"", u"c"}},
                    SplitCase{"TailKept", u"a|b||c|", u"|", false, {u"a", u"b", u"", u"c", u""}},
                    SplitCase{"EmptySkipped", u"", u"|", true, {}}, SplitCase{"EmptyKept", u"", u"|", false, {u""}},
                    SplitCase{"LeadingDelimiter", u"|a", u"|", true, {u"", u"a"}},
                    SplitCase{"NoDelimiter", u"abc", u"|", true, {u"abc"}},
                    SplitCase{"LongDelimiter", u"a::b:c", u"::", true, {u"a", u"b:c"}},
                    SplitCase{"PathLike", u"\\srv\\share\\dir\\", u"\\", true, {u"", u"srv", u"share", u"dir"}}),
    [](const testing::TestParamInfo<SplitCase> &info) { return info.param.name; });

TEST(ToLower, LowersOnlyAsciiLetters) {
    EXPECT_EQ(toLower(u"\u00C4BC"), u"\u00C4bc");
    // The characters @ and [ stand directly around A to Z, and the backquote and { around a to z,
    // so a range that is one too wide shows here.
    EXPECT_EQ(toLower(u"AZaz@[`{09"), u"azaz@[`{09");
    // A Cyrillic and a full-width capital stay as they are, because no Unicode case mapping is
    // applied.
    EXPECT_EQ(toLower(u"\u0410\uFF21"), u"\u0410\uFF21");
}

TEST(CutUnits, NeverEndsInsideASurrogatePair) {
    struct Case {
        std::u16string in;
        size_t units;
        std::u16string out;
    };
    // U+1F4E0 takes two units, so ab and the sign make four. A limit of 3 would fall between its
    // halves, and the cut moves back to 2 units; a limit of 4 keeps the whole sign.
    const Case cases[] = {
        {u"", 3, u""},
        {u"abc", 3, u"abc"},
        {u"abcd", 3, u"abc"},
        {u"ab\U0001F4E0", 3, u"ab"},
        {u"ab\U0001F4E0", 4, u"ab\U0001F4E0"},
        {u"abc", 0, u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cutUnits(c.in, c.units), c.out) << c.units;
}

} // namespace
