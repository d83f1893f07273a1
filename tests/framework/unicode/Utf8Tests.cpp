// One rule for bytes that are not UTF-8, wherever text is decoded: each maximal invalid
// subpart (the longest start of a sequence that could still have become valid, or one byte)
// becomes one U+FFFD.
#include <gtest/gtest.h>

#include <string>

#include "framework/crypto/EncryptionProvider.h"
#include "framework/json/Json.h"
#include "framework/speech/TextEncoding.h"
#include "framework/unicode/Utf8.h"

namespace wembric {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct DecodeCase {
    const char* Name;
    std::string Bytes;
    std::string Text;
};

const DecodeCase Cases[] = {
    {"Ascii", "plain text", "plain text"},
    {"ValidMultiByte", "\xC5\xBE\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC5\xBE\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"LoneContinuation", "a\x80" "b", "a" + R + "b"},
    {"TruncatedThreeBytesAtEnd", "a\xE2\x82", "a" + R},
    {"TruncatedFourBytesAtEnd", "\xF0\x9F\x98", R},
    {"TruncatedBeforeAscii", "\xE2\x82z", R + "z"},
    {"TruncatedBeforeValid", "\xE1\x80\xE2\x82\xAC", R + "\xE2\x82\xAC"},
    {"OverlongTwoBytes", "\xC0\xAF", R + R},
    {"OverlongThreeBytes", "\xE0\x80\xAF", R + R + R},
    {"Surrogate", "\xED\xA0\x80", R + R + R},
    {"AboveUnicode", "\xF4\x90\x80\x80", R + R + R + R},
    {"InvalidLeads", "\xFF\xFE\xF8", R + R + R},
    // The example the Unicode standard gives for this practice.
    {"StandardExample", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     "a" + R + R + R + "b" + R + "c" + R + R + "d"},
};

TEST(Utf8Decoding, TheDecoderReplacesEachMaximalInvalidSubpartOnce) {
    for (const auto& item : Cases) EXPECT_EQ(utf8::Sanitize(item.Bytes), item.Text) << item.Name;
}

TEST(Utf8Decoding, JsonWriterReplacesEachMaximalInvalidSubpartOnce) {
    for (const auto& item : Cases) {
        EXPECT_EQ(json::Parse(json::Quote(item.Bytes)).get<std::string>(), item.Text) << item.Name;
    }
}

TEST(Utf8Decoding, DecryptedStringsReplaceEachMaximalInvalidSubpartOnce) {
    for (const auto& item : Cases) {
        auto container = EncryptionProvider::EncryptString(item.Bytes, "password");
        EXPECT_EQ(EncryptionProvider::DecryptString(container, "password"), item.Text) << item.Name;
    }
}

TEST(Utf8Decoding, SpeechTextReplacesEachMaximalInvalidSubpartOnce) {
    for (const auto& item : Cases) EXPECT_EQ(orvatel::SanitizeUtf8(item.Bytes), item.Text) << item.Name;
}

}  // namespace
}  // namespace wembric
