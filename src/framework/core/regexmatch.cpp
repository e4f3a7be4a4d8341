#include "regexmatch.h"

#include <framework/core/logger.h>

#include <boost/regex.hpp>

namespace {

std::vector<std::string> matchWithGroups(const boost::smatch& match)
{
    std::vector<std::string> groups;
    groups.reserve(match.size());
    for (const auto& group : match)
        groups.push_back(group.matched ? group.str() : std::string());
    return groups;
}

}

std::vector<std::vector<std::string>> regexMatch(const std::string& text, const std::string& pattern)
{
    std::vector<std::vector<std::string>> matches;
    if (text.empty() || pattern.empty())
        return matches;
    if (text.size() > kRegexMaxTextSize) {
        g_logger.warning("regexMatch: a text of {} bytes is longer than {}; it is not searched", text.size(), kRegexMaxTextSize);
        return matches;
    }

    try {
        // The ECMAScript grammar: "^" and "$" only at the ends of the text
        // searched, "." no line end.
        const boost::regex expression(pattern, boost::regex::ECMAScript | boost::regex::no_mod_m);
        constexpr auto flags = boost::match_not_dot_newline;
        boost::smatch match;
        // Each search starts on the rest of the text as a new text: no
        // match_prev_avail, so the rest's start counts as the text's start.
        auto rest = text.cbegin();
        while (matches.size() < kRegexMatchLimit && boost::regex_search(rest, text.cend(), match, expression, flags)) {
            matches.push_back(matchWithGroups(match));
            rest = match[0].second;
        }
    } catch (const std::exception&) {
        // An invalid pattern, or a search that became too costly: what was
        // found so far is the result.
    }
    return matches;
}
