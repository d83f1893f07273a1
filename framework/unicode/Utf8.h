// The framework's one UTF-8 decoder. Every place that turns bytes into text (the JSON writers,
// decrypted strings, speech text) decodes with it, so they all treat bytes that are not UTF-8
// alike: each maximal invalid subpart becomes one U+FFFD. A maximal subpart is the longest start
// of a sequence that could still have become a valid character, or else a single byte; so a
// truncated character costs one replacement and every stray byte one of its own.
// Valid means the Unicode ranges: no overlong forms, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wembric::utf8 {

inline constexpr char32_t Replacement = 0xFFFD;

// The character at `position`, which moves past it; U+FFFD for a maximal invalid subpart, which
// `position` then moves past. `position` must lie inside the text.
char32_t DecodeNext(std::string_view text, std::size_t& position);

// Appends the UTF-8 form of a character (at most U+10FFFF).
void Append(std::string& out, char32_t character);

// The text as valid UTF-8: valid sequences copied, each maximal invalid subpart as U+FFFD.
std::string Sanitize(std::string_view text);

}  // namespace wembric::utf8
