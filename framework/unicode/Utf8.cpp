#include "framework/unicode/Utf8.h"

#include <cstdint>

namespace wembric::utf8 {

char32_t DecodeNext(std::string_view text, std::size_t& position) {
    auto byte = [&](std::size_t index) { return static_cast<uint8_t>(text[index]); };
    uint8_t lead = byte(position);
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    std::size_t length = 0;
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
    for (std::size_t index = 1; index < length; ++index) {
        std::size_t at = position + index;
        uint8_t min = index == 1 ? low : 0x80, max = index == 1 ? high : 0xBF;
        if (at >= text.size() || byte(at) < min || byte(at) > max) {
            // The bytes so far are the maximal subpart; the byte at `at` starts afresh.
            position = at;
            return Replacement;
        }
        value = (value << 6) | (byte(at) & 0x3F);
    }
    position += length;
    return value;
}

void Append(std::string& out, char32_t character) {
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (character >> 18));
        out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

std::string Sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A valid sequence is the shortest form of its character, so encoding it again copies it.
    for (std::size_t position = 0; position < text.size();) Append(out, DecodeNext(text, position));
    return out;
}

}  // namespace wembric::utf8
