#pragma once

// Every match of an ECMAScript regular expression in a text, each as the
// whole match followed by its capture groups (a group that took no part
// gives the empty text).
//
// The search goes on after each match in the rest of the text as if that
// were a new text: "^" matches where the rest begins and an empty match
// repeats on the same place until the limit of kRegexMatchLimit entries. An
// invalid pattern, or a search that grows too costly, ends the work quietly
// with the matches found so far. The groups are ECMAScript's: a pattern with
// any other "(?" group (Perl's recursion, look-behind, named groups, inline
// flags) is invalid.
//
// Neither the text nor the pattern can take the program down: the matcher
// keeps its backtracking state on the heap, not on the stack, within a
// bound (a repeated group over some ten thousand characters reaches it), and
// gives up on a search whose cost runs away (catastrophic backtracking). The
// whole call takes at most kRegexWorkLimit steps, however many searches it
// makes, a step being a character read or two places in the text compared
// (about a tenth of a second), and at most kRegexTimeLimit: the matcher's
// bookkeeping of nested repeats can cost in proportion to the text at each
// step without reading or comparing anything. Texts longer than
// kRegexMaxTextSize are not searched, and patterns longer than
// kRegexMaxPatternSize not compiled: compiling a repeat of many alternatives
// that match the empty text costs in proportion to their square, beyond the
// reach of either limit (a tenth of a second at this size).

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

constexpr size_t kRegexMatchLimit = 10000;
constexpr size_t kRegexMaxTextSize = 1 << 20;
constexpr size_t kRegexMaxPatternSize = 2048;
constexpr size_t kRegexWorkLimit = 20'000'000;
constexpr std::chrono::milliseconds kRegexTimeLimit{1000};

struct RegexLimits
{
    size_t steps = kRegexWorkLimit;
    std::chrono::milliseconds time = kRegexTimeLimit;
};

std::vector<std::vector<std::string>> regexMatch(const std::string& text, const std::string& pattern);
// The same within other limits than the call's own, for callers that must
// bound the work more tightly.
std::vector<std::vector<std::string>> regexMatchWithin(const std::string& text, const std::string& pattern, const RegexLimits& limits);
