// The texts the client libraries get on Windows: UTF-16 code units exactly, and the system's ANSI
// code page with the best-fit form of characters it lacks.
#include <gtest/gtest.h>

#include <windows.h>

#include "framework/speech/TextEncoding.h"

namespace wembric::orvatel {
namespace {

TEST(WindowsText, Utf16KeepsEveryCodeUnit) {
    EXPECT_EQ(Utf8ToUtf16("\xC3\xA9 \xD0\x96 \xE2\x82\xAC \xF0\x9F\x98\x80"),
              (std::u16string{0x00E9, u' ', 0x0416, u' ', 0x20AC, u' ', 0xD83D, 0xDE00}));
    EXPECT_EQ(Utf8ToUtf16("a\xFF"), (std::u16string{u'a', 0xFFFD}));
    EXPECT_EQ(Utf8ToUtf16(""), std::u16string());
}

struct AnsiCase {
    const char* Name;
    std::string Utf8;
    std::string Ansi;
};

// A failing case is named by its name.
void PrintTo(const AnsiCase& value, std::ostream* out) { *out << value.Name; }

class WindowsAnsi : public ::testing::TestWithParam<AnsiCase> {
protected:
    void SetUp() override { ASSERT_EQ(::GetACP(), 1252u) << "these cases are written for code page 1252"; }
};

TEST_P(WindowsAnsi, TakesTheCodePageFormOrItsBestFit) { EXPECT_EQ(Utf8ToAnsi(GetParam().Utf8), GetParam().Ansi); }

INSTANTIATE_TEST_SUITE_P(
    CodePage1252, WindowsAnsi,
    ::testing::Values(AnsiCase{"Ascii", "plain text.", "plain text."},
                      AnsiCase{"Empty", "", ""},
                      AnsiCase{"OwnForms", "\xC3\xA9\xC3\x9F\xE2\x82\xAC\xE2\x80\x9C", "\xE9\xDF\x80\x93"},
                      AnsiCase{"BestFit", "\xC4\x81\xC4\x8D\xC5\x82", "acl"},
                      AnsiCase{"NoForm", "\xD0\x96", "?"},
                      AnsiCase{"Mixed", "caf\xC3\xA9 \xD0\x96", "caf\xE9 ?"},
                      AnsiCase{"InvalidUtf8", "a\xFF" "b", "a?b"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace wembric::orvatel
