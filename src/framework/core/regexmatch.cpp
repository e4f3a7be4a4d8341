#include "regexmatch.h"

#include <framework/core/logger.h>

#include <boost/regex.hpp>

#include <chrono>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace {

// Thrown when a call has taken its share of steps or of time.
struct WorkLimitReached
{};

// What a call may still spend: steps, and time up to a deadline. The clock
// is read once every kStepsPerClockRead steps, which costs nothing beside
// the steps themselves.
class WorkBudget
{
public:
    explicit WorkBudget(const RegexLimits& limits) : m_steps(limits.steps), m_deadline(std::chrono::steady_clock::now() + limits.time) {}

    void spend()
    {
        if (m_steps == 0)
            throw WorkLimitReached{};
        --m_steps;
        if (++m_sinceClockRead == kStepsPerClockRead) {
            m_sinceClockRead = 0;
            if (std::chrono::steady_clock::now() >= m_deadline)
                throw WorkLimitReached{};
        }
    }

private:
    static constexpr size_t kStepsPerClockRead = 1024;

    size_t m_steps;
    size_t m_sinceClockRead = 0;
    std::chrono::steady_clock::time_point m_deadline;
};

// A position in the searched text that counts the matcher's steps for the
// whole call: every character it reads and every two places it compares. A
// bound on one search alone lets a pattern that backtracks to just under it
// repeat that cost once for every match; characters alone miss the work of
// a pattern that tries hundreds of empty alternatives at each place.
class CountingIterator
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    CountingIterator(const char* position, WorkBudget* budget) : m_position(position), m_budget(budget) {}

    reference operator*() const
    {
        spend();
        return *m_position;
    }
    reference operator[](difference_type offset) const { return *(*this + offset); }

    CountingIterator& operator++()
    {
        ++m_position;
        return *this;
    }
    CountingIterator operator++(int)
    {
        CountingIterator old = *this;
        ++m_position;
        return old;
    }
    CountingIterator& operator--()
    {
        --m_position;
        return *this;
    }
    CountingIterator operator--(int)
    {
        CountingIterator old = *this;
        --m_position;
        return old;
    }
    CountingIterator& operator+=(difference_type offset)
    {
        m_position += offset;
        return *this;
    }
    CountingIterator& operator-=(difference_type offset)
    {
        m_position -= offset;
        return *this;
    }
    friend CountingIterator operator+(CountingIterator it, difference_type offset) { return it += offset; }
    // The iterator's whole set of operations; the matcher uses a few of them.
    [[maybe_unused]] friend CountingIterator operator+(difference_type offset, CountingIterator it) { return it += offset; }
    [[maybe_unused]] friend CountingIterator operator-(CountingIterator it, difference_type offset) { return it -= offset; }
    friend difference_type operator-(const CountingIterator& a, const CountingIterator& b) { return a.m_position - b.m_position; }
    friend bool operator==(const CountingIterator& a, const CountingIterator& b)
    {
        spendOnEither(a, b);
        return a.m_position == b.m_position;
    }
    [[maybe_unused]] friend auto operator<=>(const CountingIterator& a, const CountingIterator& b)
    {
        spendOnEither(a, b);
        return a.m_position <=> b.m_position;
    }

    const char* position() const { return m_position; }

private:
    void spend() const
    {
        if (m_budget)
            m_budget->spend();
    }
    // Positions made by the matcher itself, a match's unset groups among
    // them, have no budget.
    static void spendOnEither(const CountingIterator& a, const CountingIterator& b) { (a.m_budget ? a : b).spend(); }

    const char* m_position = nullptr;
    WorkBudget* m_budget = nullptr;
};

using Match = boost::match_results<CountingIterator>;

// Whether every group that opens with "(?" is one of ECMAScript's three:
// "(?:", "(?=" and "(?!". The matcher also takes Perl's others, among them
// recursion into a group, which can work for minutes without reading a
// character and so escapes the work limit; ECMAScript has none of them, and
// a pattern with one is refused as invalid. A class ends at its first
// unescaped "]" here, which the matcher may read as a literal: a "(?" after
// it is then refused though it stands in the class, never the other way.
bool usesOnlyEcmaScriptGroups(std::string_view pattern)
{
    bool inClass = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            // "\Q" quotes everything up to "\E", brackets and parentheses too.
            if (!inClass && i + 1 < pattern.size() && pattern[i + 1] == 'Q') {
                const size_t quoteEnd = pattern.find("\\E", i + 2);
                if (quoteEnd == std::string_view::npos)
                    return true;
                i = quoteEnd;
            }
            ++i;
        } else if (inClass) {
            inClass = c != ']';
        } else if (c == '[') {
            inClass = true;
        } else if (c == '(' && pattern.substr(i + 1, 1) == "?") {
            if (pattern.substr(i + 2, 1).find_first_of(":=!") == std::string_view::npos)
                return false;
        }
    }
    return true;
}

std::vector<std::string> matchWithGroups(const Match& match)
{
    std::vector<std::string> groups;
    groups.reserve(match.size());
    for (const auto& group : match)
        groups.emplace_back(group.matched ? std::string(group.first.position(), group.second.position()) : std::string());
    return groups;
}

}

std::vector<std::vector<std::string>> regexMatch(const std::string& text, const std::string& pattern)
{
    return regexMatchWithin(text, pattern, RegexLimits{});
}

std::vector<std::vector<std::string>> regexMatchWithin(const std::string& text, const std::string& pattern, const RegexLimits& limits)
{
    std::vector<std::vector<std::string>> matches;
    if (text.empty() || pattern.empty())
        return matches;
    if (text.size() > kRegexMaxTextSize) {
        g_logger.warning("regexMatch: a text of {} bytes is longer than {}; it is not searched", text.size(), kRegexMaxTextSize);
        return matches;
    }
    if (pattern.size() > kRegexMaxPatternSize) {
        g_logger.warning("regexMatch: a pattern of {} bytes is longer than {}; it is not compiled", pattern.size(), kRegexMaxPatternSize);
        return matches;
    }

    if (!usesOnlyEcmaScriptGroups(pattern))
        return matches;

    try {
        // The ECMAScript grammar: "^" and "$" only at the ends of the text
        // searched, "." no line end.
        const boost::regex expression(pattern, boost::regex::ECMAScript | boost::regex::no_mod_m);
        constexpr auto flags = boost::match_not_dot_newline;
        WorkBudget budget(limits);
        const CountingIterator end(text.data() + text.size(), &budget);
        Match match;
        // Each search starts on the rest of the text as a new text: no
        // match_prev_avail, so the rest's start counts as the text's start.
        CountingIterator rest(text.data(), &budget);
        while (matches.size() < kRegexMatchLimit && boost::regex_search(rest, end, match, expression, flags)) {
            matches.push_back(matchWithGroups(match));
            // An empty match where the rest begins leaves the rest as it was,
            // so every search after it would find the same match again.
            if (match[0].first == rest && match[0].second == rest) {
                matches.resize(kRegexMatchLimit, matches.back());
                break;
            }
            rest = match[0].second;
        }
    } catch (const WorkLimitReached&) {
        // The call took as many steps or as long as it may: what was found
        // so far is the result.
    } catch (const std::exception&) {
        // An invalid pattern, or a search that became too costly: what was
        // found so far is the result.
    }
    return matches;
}
