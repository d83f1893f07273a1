/*
 * Converts the program's UTF-8 for the speech back ends, decoding every input with
 * utf8::DecodeNext so that each maximal invalid subpart becomes one U+FFFD. SanitizeUtf8
 * re-encodes the text and drops NULs, Utf8ToUtf16 splits characters above U+FFFF into surrogate
 * pairs, and on Windows Utf8ToAnsi converts through that UTF-16.
 */
#include "framework/speech/TextEncoding.h"

#include <cstdint>

#include "framework/unicode/Utf8.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace wembric::orvatel {

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        char32_t code = utf8::DecodeNext(text, position);
        // A NUL byte decodes to 0 and is skipped; every other character, U+FFFD included, is
        // encoded again.
        if (code != 0) utf8::Append(out, code);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // One unit per input byte is always enough: a character never needs more UTF-16 units than
    // UTF-8 bytes.
    out.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        char32_t code = utf8::DecodeNext(text, position);
        if (code < 0x10000) {
            out += static_cast<char16_t>(code);
        } else {
            // Example: U+1F600 less 0x10000 is 0xF600, so the pair is 0xD800 + 0x3D = 0xD83D, then
            // 0xDC00 + 0x200 = 0xDE00.
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        }
    }
    return out;
}

#ifdef _WIN32

std::string Utf8ToAnsi(std::string_view text) {
    std::u16string wide = Utf8ToUtf16(text);
    if (wide.empty()) return {};
    auto source = reinterpret_cast<const wchar_t*>(wide.c_str());
    int length = static_cast<int>(wide.size());
    // Flags 0: characters without an exact form take their best-fit form, never an error.
    int size = ::WideCharToMultiByte(CP_ACP, 0, source, length, nullptr, 0, nullptr, nullptr);
    // The first call only measures the output; a failed conversion gives an empty string, not an
    // exception.
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, source, length, out.data(), size, nullptr, nullptr);
    return out;
}

#else

// Unlike SanitizeUtf8, this keeps NUL characters.
std::string Utf8ToAnsi(std::string_view text) { return utf8::Sanitize(text); }

#endif

}  // namespace wembric::orvatel
