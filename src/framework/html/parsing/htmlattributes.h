#pragma once

#include <framework/html/tree/htmltreenode.h>

#include <cstdint>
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

// How far a text is trusted. Outside text (a server's, a player's) is read
// so that nothing of it can become script code: its "{{ }}" stay text, and
// its elements keep no attribute that the widget translation or the scripts
// would read as code (isScriptAttributeName).
enum class HtmlTrust : uint8_t {
    Trusted,
    Untrusted,
};

// A template expression ("*text", "*for"), an event handler ("onclick") or
// a name in the punctuation of the scripts' bindings ("(click)", "[value]",
// "@x"): any name that does not start with a letter, and those that start
// with "on".
bool isScriptAttributeName(std::string_view name);

}
