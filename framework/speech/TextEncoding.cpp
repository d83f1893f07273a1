#include "framework/speech/TextEncoding.h"

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

namespace wembric::orvatel {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Decodes the code point at position and moves past it. An invalid sequence yields U+FFFD and
// consumes its longest valid prefix (at least one byte), so one bad byte costs one replacement.
char32_t DecodeNext(std::string_view text, std::size_t& position) {
    auto byte = [&](std::size_t index) { return static_cast<uint8_t>(text[index]); };
    uint8_t lead = byte(position);
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    int length = 0;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        ++position;
        return Replacement;
    }
    for (int index = 1; index < length; ++index) {
        std::size_t at = position + static_cast<std::size_t>(index);
        uint8_t next = at < text.size() ? byte(at) : 0;
        uint8_t min = index == 1 ? low : 0x80, max = index == 1 ? high : 0xBF;
        if (at >= text.size() || next < min || next > max) {
            position = at;
            return Replacement;
        }
        value = (value << 6) | (next & 0x3F);
    }
    position += static_cast<std::size_t>(length);
    return value;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        char32_t code = DecodeNext(text, position);
        if (code != 0) AppendUtf8(out, code);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        char32_t code = DecodeNext(text, position);
        if (code < 0x10000) {
            out += static_cast<char16_t>(code);
        } else {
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
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, source, length, out.data(), size, nullptr, nullptr);
    return out;
}

#else

std::string Utf8ToAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) AppendUtf8(out, DecodeNext(text, position));
    return out;
}

#endif

}  // namespace wembric::orvatel
