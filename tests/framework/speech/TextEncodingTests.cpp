// Text made safe for the daemon and converted for the readers' client libraries.
#include <gtest/gtest.h>

#include "framework/speech/SpeechDispatcherClient.h"
#include "framework/speech/TextEncoding.h"

namespace wembric::orvatel {
namespace {

// One row of the sanitize table. Name becomes the test's suffix through the name generator passed
// to the instantiation. Input holds raw bytes, and Output is exactly what SanitizeUtf8 must
// return.
struct SanitizeCase {
    const char* Name;
    std::string Input;
    std::string Output;
};

class Sanitize : public ::testing::TestWithParam<SanitizeCase> {};

// Each invalid stretch becomes exactly one U+FFFD. "\xE2\x82z" is a three-byte lead with one
// fitting continuation, cut short by 'z', so it gives one R and then "z". In "\xC0\xAF", C0 can
// never begin a valid sequence, so each byte gets its own R.
TEST_P(Sanitize, ReplacesEachInvalidSequenceOnceAndDropsNul) {
    EXPECT_EQ(SanitizeUtf8(GetParam().Input), GetParam().Output);
}

// The three-byte UTF-8 form of the replacement character, joined into the expected outputs.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// The Nul input is built with an explicit length of 4, because a plain literal would end at the
// first NUL. The expected "ab" shows that NUL bytes are dropped rather than replaced.
INSTANTIATE_TEST_SUITE_P(
    TextEncoding, Sanitize,
    ::testing::Values(SanitizeCase{"Ascii", "plain text", "plain text"},
                      SanitizeCase{"MultiByte", "\xC5\xBE\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC5\xBE\xE2\x82\xAC\xF0\x9F\x98\x80"},
                      SanitizeCase{"LoneContinuation", "a\x80" "b", "a" + R + "b"},
                      SanitizeCase{"TruncatedAtEnd", "a\xE2\x82", "a" + R},
                      SanitizeCase{"TruncatedBeforeAscii", "\xE2\x82z", R + "z"},
                      SanitizeCase{"Overlong", "\xC0\xAF", R + R},
                      SanitizeCase{"OverlongThreeBytes", "\xE0\x80\xAF", R + R + R},
                      SanitizeCase{"Surrogate", "\xED\xA0\x80", R + R + R},
                      SanitizeCase{"AboveUnicode", "\xF4\x90\x80\x80", R + R + R + R},
                      SanitizeCase{"InvalidLead", "\xFF\xFE", R + R},
                      SanitizeCase{"Nul", std::string("a\0b\0", 4), "ab"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The four-byte sequence becomes the surrogate pair 0xD83D 0xDE00, while a stray 0xFF becomes a
// single 0xFFFD unit.
TEST(TextEncoding, Utf16KeepsEveryCharacterAndPairsAboveTheBasicPlane) {
    EXPECT_EQ(Utf8ToUtf16("A\xC5\xBE\xE2\x82\xAC\xF0\x9F\x98\x80"), (std::u16string{u'A', 0x017E, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf8ToUtf16("x\xFF"), (std::u16string{u'x', 0xFFFD}));
}

// Utf8ToAnsi returns UTF-8 here: valid sequences are kept and the invalid byte becomes R.
TEST(TextEncoding, AnsiHereIsValidUtf8) { EXPECT_EQ(Utf8ToAnsi("\xC5\xBE\xFF"), "\xC5\xBE" + R); }

struct EscapeCase {
    const char* Name;
    std::string Text;
    std::string Wire;
};

class Escape : public ::testing::TestWithParam<EscapeCase> {};

// A text line made of a single dot goes out as "..", as the Injection row shows with its ".\r\n"
// line.
TEST_P(Escape, LinesEndInCrLfAndLeadingDotsAreDoubled) {
    EXPECT_EQ(SpeechDispatcherClient::EscapeText(GetParam().Text), GetParam().Wire);
}

// Only "\r\n" counts as one break, so "\n\r" gives two CRLFs. Dots that are not at a line start
// are left alone, as in Plain.
INSTANTIATE_TEST_SUITE_P(TextEncoding, Escape,
                         ::testing::Values(EscapeCase{"Plain", "a.b.", "a.b."},
                                           EscapeCase{"Lf", "a\nb", "a\r\nb"},
                                           EscapeCase{"Cr", "a\rb", "a\r\nb"},
                                           EscapeCase{"CrLf", "a\r\nb", "a\r\nb"},
                                           EscapeCase{"LfCrIsTwoBreaks", "a\n\rb", "a\r\n\r\nb"},
                                           EscapeCase{"LeadingDots", "...", "...."},
                                           EscapeCase{"DotAfterEmptyLine", "a\n\n.b", "a\r\n\r\n..b"},
                                           EscapeCase{"TrailingDotLine", "a\n.", "a\r\n.."},
                                           EscapeCase{"Injection", "a\r\n.\r\nQUIT", "a\r\n..\r\nQUIT"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace wembric::orvatel
