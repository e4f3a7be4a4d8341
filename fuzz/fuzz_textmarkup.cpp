// The scanners of a widget's text markup on arbitrary bytes: every match of
// each, and, on inputs short enough for the bounded matcher, the same
// matches as the regular expressions that define the two markups.

#include <framework/core/logger.h>
#include <framework/core/regexmatch.h>
#include <framework/ui/text/textmarkup.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kComparedSize = 256;
const std::string kColorPattern = R"(\{([^\}]+),[ ]*([^\}]+)\})";
const std::string kEventPattern = R"(\[text-event\](.*?)\[/text-event\])";

using Matches = std::vector<std::vector<std::string>>;

Matches colorMatches(std::string_view text)
{
    Matches matches;
    for (auto m = textmarkup::findColorMarkup(text); m; m = textmarkup::findColorMarkup(text, m->end))
        matches.push_back({std::string(text.substr(m->begin, m->end - m->begin)), std::string(m->text), std::string(m->color)});
    return matches;
}

Matches eventMatches(std::string_view text)
{
    Matches matches;
    for (auto m = textmarkup::findEventMarkup(text); m; m = textmarkup::findEventMarkup(text, m->end))
        matches.push_back({std::string(text.substr(m->begin, m->end - m->begin)), std::string(m->text)});
    return matches;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_logger.setLevel(Fw::LogFatal);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Matches colors = colorMatches(text);
    const Matches events = eventMatches(text);
    if (size < kComparedSize) {
        if (colors != regexMatch(text, kColorPattern))
            std::abort();
        if (events != regexMatch(text, kEventPattern))
            std::abort();
    }
    return 0;
}
