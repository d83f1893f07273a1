// Text conversions for the speech back ends: the program's UTF-8 made safe for a wire protocol,
// and turned into the UTF-16 or ANSI strings the readers' client libraries take.
#pragma once

#include <string>
#include <string_view>

namespace wembric::orvatel {

// Valid UTF-8 with every invalid sequence replaced by U+FFFD and every NUL dropped.
std::string SanitizeUtf8(std::string_view text);
// UTF-16 of the text; invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// The text in the system's ANSI code page, characters without an exact form in their best-fit
// form. Systems without code pages take UTF-8, so there the text is only made valid.
std::string Utf8ToAnsi(std::string_view text);

}  // namespace wembric::orvatel
