// The global value functions: geometry and colours to and from their text
// forms, IPv4 addresses, word capitals and regular expressions.

#include "frameworkbindings.h"

#include <framework/core/regexmatch.h>
#include <framework/core/string.h>
#include <framework/lua/luabinder.h>
#include <framework/lua/luageometrycasts.h>
#include <framework/lua/textcast.h>
#include <framework/net/ipv4address.h>

#include <cctype>

namespace {

// ASCII classes only, so bytes of 128 and above never change.
std::string ucwords(std::string text)
{
    // Starts true so that the first word counts as well: "hello big world" becomes "Hello Big
    // World".
    bool wordStart = true;
    for (char& c : text) {
        if (stdext::isWhitespace(c)) {
            wordStart = true;
        } else if (wordStart) {
            // toupper is only defined for EOF and values an unsigned char can hold; where char is
            // signed, a byte of 128 or above would otherwise arrive negative.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Any character that is not whitespace ends the word start, even one without a
            // capital: "2nd foo-bar" becomes "2nd Foo-bar". Letters later in a word keep their
            // case.
            wordStart = false;
        }
    }
    return text;
}

template<typename T>
std::string toText(const T& value)
{
    // The target type is named because the source is T; the empty string is the fallback when the
    // value has no text form.
    return stdext::castOrDefault<std::string>(value, std::string());
}

}

void registerGlobalBindings()
{
    // Here and in the three below, the second argument gives both the type to parse and the result
    // for text that does not parse, so a script gets a value rather than an error.
    g_lua.bindGlobalFunction("torect", [](std::string_view text) { return stdext::castOrDefault(text, Rect()); });
    g_lua.bindGlobalFunction("topoint", [](std::string_view text) { return stdext::castOrDefault(text, Point()); });
    g_lua.bindGlobalFunction("tocolor", [](std::string_view text) { return stdext::castOrDefault(text, Color::white); });
    g_lua.bindGlobalFunction("tosize", [](std::string_view text) { return stdext::castOrDefault(text, Size()); });
    g_lua.bindGlobalFunction("recttostring", [](const Rect& rect) { return toText(rect); });
    g_lua.bindGlobalFunction("pointtostring", [](const Point& point) { return toText(point); });
    g_lua.bindGlobalFunction("colortostring", [](const Color& color) { return toText(color); });
    g_lua.bindGlobalFunction("sizetostring", [](const Size& size) { return toText(size); });
    g_lua.bindGlobalFunction("iptostring", &ipv4::iptostring);
    g_lua.bindGlobalFunction("stringtoip", &ipv4::stringtoip);
    g_lua.bindGlobalFunction("listSubnetAddresses", &ipv4::listSubnetAddresses);
    g_lua.bindGlobalFunction("ucwords", &ucwords);
    g_lua.bindGlobalFunction("regexMatch", &regexMatch);
}
