#pragma once

#include "htmlnode.h"

#include <string>
#include <string_view>
#include <vector>

namespace html {

// Reads the attributes of one start tag from `position` (just past its name)
// into the map, lower-cased names to decoded values, a repeated name keeping
// its last value, and each "class" value's tokens into the class list, after
// those of an earlier "class". Names take the punctuation of the widget
// translation ("*for", "(click)", "[value]"); a character that starts no name
// is stepped over. A value is quoted, or runs to white space or ">". Stops at
// ">", at "/>" or at the end of the text, with `position` on it.
void parseHtmlAttributes(Attributes& attributes, std::vector<std::string>& classes, std::string_view text, size_t& position);

}
