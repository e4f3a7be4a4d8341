#pragma once

// Character references of HTML text and attribute values: the five markup
// names, "nbsp", and decimal and hexadecimal code points. Whatever is not one
// of them stays as written, so that the output is the input wherever the
// input meant no reference.

#include <string>
#include <string_view>

namespace html {

// The text with its references replaced. The output is valid UTF-8 wherever
// the input is: "&nbsp;" gives U+00A0 in two bytes, and a reference to a
// surrogate gives U+FFFD.
std::string decodeHtmlEntities(std::string_view text);
// The same, appended to `out`.
void appendDecodedHtml(std::string& out, std::string_view text);

}
