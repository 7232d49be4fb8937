#pragma once
// Content lines of vCard and iCalendar: "NAME;PARAM=VALUE:value", escaped and folded.

#include <string>
#include <string_view>

namespace kinfolio::exchange {

// A text value with backslash, comma, semicolon and line breaks escaped.
std::string EscapeText(std::string_view text);

// Appends `line` and CRLF, folded so that no line holds more than 75 octets: each further line
// starts with one blank. A UTF-8 character is never split.
void AppendFolded(std::string& out, std::string_view line);

}  // namespace kinfolio::exchange
