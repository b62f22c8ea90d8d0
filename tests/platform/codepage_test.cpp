/*
 * Tests the conversions between UTF-8 and the ANSI code page (fromansi, toansi) and between UTF-8
 * and UTF-16 (toutf16, fromutf16). Expectations that hold only for Windows-1254 go through the
 * Cp1254 fixture, which skips them when the Windows ANSI code page differs. Tests declared with
 * plain TEST run on any code page. On builds other than Windows, each assigned byte is also
 * compared against iconv's CP1254 table.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace hizlikdv::platform {
namespace {

// On Windows the conversions follow the system's ANSI code page; what these
// tests expect holds for Windows-1254, which Linux always uses.
bool ansiis1254() {
#ifdef _WIN32
    // GetACP reports the process's ANSI code page as a number, which is compared directly with
    // 1254.
    return GetACP() == 1254;
#else
    // Off Windows there is nothing to query, so every Cp1254 test runs.
    return true;
#endif
}

class Cp1254 : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp stops the test body, so each TEST_F on this fixture is reported as
        // skipped rather than failed.
        if (!ansiis1254()) GTEST_SKIP() << "the ANSI code page is not Windows-1254";
    }
};

TEST_F(Cp1254, EveryByteSurvivesTheRoundTrip) {
    // Decoded characters collect here so that duplicates collapse; 256 distinct entries at the end
    // show that no two bytes decode alike.
    std::set<std::string> characters;
    for (int byte = 0; byte < 256; ++byte) {
        // Puts the byte's number into any failure message raised in this iteration.
        SCOPED_TRACE(byte);
        // Bytes 128 to 255 may become negative where char is signed, but only the bit pattern
        // matters to the conversion.
        std::string ansi(1, static_cast<char>(byte));
        std::string utf8 = fromansi(ansi);
        EXPECT_EQ(toansi(utf8), ansi);
        // Byte 0 yields a one-element string holding NUL, so this checks each byte, NUL included,
        // becomes exactly one UTF-16 unit.
        EXPECT_EQ(toutf16(utf8).size(), 1u) << "one byte must be one character";
        characters.insert(utf8);
    }
    EXPECT_EQ(characters.size(), 256u) << "two bytes read as the same character";
}

TEST_F(Cp1254, TurkishLettersHaveTheirBytes) {
    // Each of the twelve letters must give exactly one byte, and the same pairs are checked in
    // both directions.
    EXPECT_EQ(toansi("ĞÜŞİÖÇğüşıöç"), "\xD0\xDC\xDE\xDD\xD6\xC7\xF0\xFC\xFE\xFD\xF6\xE7");
    EXPECT_EQ(fromansi("\xD0\xDC\xDE\xDD\xD6\xC7\xF0\xFC\xFE\xFD\xF6\xE7"), "ĞÜŞİÖÇğüşıöç");
    // ASCII letters and spaces pass through unchanged among the code-page bytes.
    EXPECT_EQ(fromansi("HIZLI KDV DE\xD0\xDD\xDE\xDDM\xDD"), "HIZLI KDV DEĞİŞİMİ");
}

// The seven bytes that Windows-1254 leaves unassigned come through as the C1
// control characters of the same number, as Windows passes them.
TEST_F(Cp1254, UnassignedBytesPassThrough) {
    // Each escape in the expected UTF-8 string is a two-byte sequence, so the result is twice as
    // long as the input.
    EXPECT_EQ(fromansi("\x81\x8D\x8E\x8F\x90\x9D\x9E"), "\u0081\u008D\u008E\u008F\u0090\u009D\u009E");
    EXPECT_EQ(toansi("\u0081\u008D\u008E\u008F\u0090\u009D\u009E"), "\x81\x8D\x8E\x8F\x90\x9D\x9E");
}

TEST_F(Cp1254, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // Only the unencodable character becomes '?'; the letters before it keep their bytes.
    EXPECT_EQ(toansi("ayar✓"), "ayar?");
    EXPECT_EQ(toansi("Ā"), "?") << "no look-alike letter in place of a missing one";
    // The replacement is counted in UTF-16 units, so one emoji gives two question marks.
    EXPECT_EQ(toansi("a😀b"), "a??b") << "a character beyond U+FFFF is two UTF-16 units, as on Windows";
    // These characters sit in the 0x80 to 0x9F range as single bytes, apart from the unassigned
    // ones tested above.
    EXPECT_EQ(toansi("€‚ƒ„…†‡ˆ‰Š‹ŒŸ"), "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x9F");
}

// A plain TEST, since '?' is ASCII and these results do not depend on the code page.
TEST(Codepage, InvalidUtf8BecomesQuestionMarks) {
    // Each rejected byte becomes its own '?', so the overlong pair below gives two and the
    // sequence beyond U+10FFFF gives four.
    EXPECT_EQ(toansi("a\xC3"), "a?") << "cut sequence";
    // The literal is split so that the compiler does not read "\xFFb" as one hex escape.
    EXPECT_EQ(toansi("a\xFF"
                     "b"),
              "a?b")
        << "byte that never starts a character";
    EXPECT_EQ(toansi("\xC0\xAF"), "??") << "overlong form of '/'";
    EXPECT_EQ(toansi("\xED\xA0\x80"), "???") << "encoded surrogate";
    EXPECT_EQ(toansi("\xF4\x90\x80\x80"), "????") << "beyond U+10FFFF";
}

TEST(Codepage, NulsAndEmptyTextsKeepTheirLength) {
    // The size-taking constructor keeps all 255 NULs, which a C string would stop at; the
    // conversions must not end at a NUL.
    EXPECT_EQ(toansi(std::string(255, '\0')), std::string(255, '\0'));
    EXPECT_EQ(fromansi(std::string(255, '\0')), std::string(255, '\0'));
    EXPECT_EQ(toansi(""), "");
    EXPECT_EQ(fromansi(""), "");
}

TEST(Codepage, Utf16RoundTrip) {
    const std::string text = "aĞ€✓😀";
    const std::u16string expected = u"a\u011E\u20AC\u2713\U0001F600";
    EXPECT_EQ(toutf16(text), expected);
    // The count is 1 for 'a', 1 each for Ğ, € and ✓, and 2 for the emoji, giving 6.
    EXPECT_EQ(toutf16(text).size(), 6u) << "the emoji is a surrogate pair";
    EXPECT_EQ(fromutf16(expected), text);
}

TEST(Codepage, BrokenUtf16AndUtf8BecomeReplacementCharacters) {
    // A lone high surrogate becomes U+FFFD, and the 'a' after it is still decoded.
    EXPECT_EQ(fromutf16(std::u16string(1, u'\xD800') + u"a"), "\uFFFDa") << "high surrogate alone";
    EXPECT_EQ(fromutf16(std::u16string(1, u'\xDC00')), "\uFFFD") << "low surrogate alone";
    // Toward UTF-16 a cut sequence becomes U+FFFD, not the '?' that toansi gives.
    EXPECT_EQ(toutf16("a\xC3"), u"a\uFFFD");
}

#ifndef _WIN32

// iconv knows Windows-1254 by its own tables; it refuses only the unassigned
// bytes, which have their own test above.
std::optional<std::string> iconvfrom1254(char byte) {
    // A fresh converter per call; iconv_open returns (iconv_t)-1 when the conversion is unknown,
    // which yields nullopt.
    iconv_t converter = iconv_open("UTF-8", "CP1254");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char in[1] = {byte};
    // Eight bytes hold any single character, since UTF-8 uses at most four.
    char out[8];
    char* inptr = in;
    char* outptr = out;
    std::size_t inleft = 1, outleft = sizeof out;
    // iconv advances outptr past what it wrote, so out up to outptr is the converted text.
    std::size_t result = iconv(converter, &inptr, &inleft, &outptr, &outleft);
    iconv_close(converter);
    // A conversion error, such as an unassigned byte, gives nullopt.
    if (result == static_cast<std::size_t>(-1)) return std::nullopt;
    return std::string(out, outptr);
}

TEST(Codepage, AssignedBytesAgreeWithIconv) {
    // If even 'A' fails to convert, the platform's iconv lacks CP1254 and the whole test is
    // skipped.
    if (!iconvfrom1254('A')) GTEST_SKIP() << "iconv has no CP1254";
    const std::string unassigned = "\x81\x8D\x8E\x8F\x90\x9D\x9E";
    for (int byte = 0; byte < 256; ++byte) {
        char c = static_cast<char>(byte);
        // Skipped because iconv refuses these bytes while fromansi passes them through.
        if (unassigned.find(c) != std::string::npos) continue;
        SCOPED_TRACE(byte);
        // A nullopt from iconv does not equal any string, so a refused byte fails here.
        EXPECT_EQ(fromansi(std::string(1, c)), iconvfrom1254(c));
    }
}

#endif

}  // namespace
}  // namespace hizlikdv::platform
