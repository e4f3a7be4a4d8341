#pragma once

// A selector text read for its base selectors and state pseudo-classes.
//
// The logical pseudo-classes nest: the argument of ":not(...)" is itself a
// selector list, reduced level by level. The top level reads its arguments
// as it meets them; below it, every "(" of the text is matched once, when
// first needed, so that each level jumps over the arguments nested in its
// own instead of reading them again: however deep the nesting, every byte is
// read a fixed number of times.
//
// All positions are into the text, and every operation works on a part of it
// [begin, end) exactly as it would on that part alone.

#include <framework/html/css/cssparser.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace css::detail {

class SelectorText
{
public:
    struct Range
    {
        size_t begin = 0;
        size_t end = 0;
    };

    // The text must outlive the object.
    explicit SelectorText(std::string_view text) : m_text(text) {}

    std::string_view part(Range range) const { return m_text.substr(range.begin, range.end - range.begin); }
    Range whole() const { return {0, m_text.size()}; }

    // Adds each selector of the list to the rule being built, its base
    // selector with the state pseudo-classes it used, leaving out those that
    // name a pseudo-element.
    void addSelectors(SheetBuilder& sheet) const;

    // The trimmed, non-empty pieces of the list in `range`, split at the
    // commas outside quotes, parentheses, brackets and braces.
    std::vector<Range> split(Range range) const;
    // The base selector of the selector in `range`, "*" when nothing is
    // left of it; none when it names a pseudo-element.
    std::optional<std::string> baseSelector(Range range) const;
    // The base selectors of the list in `range` joined with ",", leaving out
    // those that reduce to nothing or to "*"; none when one names a
    // pseudo-element.
    std::optional<std::string> baseSelectorList(Range range) const;
    void collectStates(Range range, bool negated, std::vector<StatePseudo>& states) const;

private:
    // A "(" outside quoted strings: where its ")" is (the end of the text
    // when none matches it), and how many more brackets and braces than
    // their closers lie between the two.
    struct Paren
    {
        size_t open = 0;
        size_t close = 0;
        std::ptrdiff_t brackets = 0;
        std::ptrdiff_t braces = 0;
    };

    // A pseudo-class at a ":": its name as written, what it means and, when
    // one directly follows a single colon, its parenthesised argument.
    struct Pseudo
    {
        size_t colon = 0;
        Range name;
        PseudoKind kind = PseudoKind::Other;
        // The logical "not".
        bool negation = false;
        bool twoColons = false;
        bool hasArgument = false;
        Range argument;
        // Where scanning resumes.
        size_t end = 0;
    };

    template<typename Visit>
    void forEachPiece(Range range, int depth, Visit&& visit) const;
    // Reads the selector in `range` once for both its base selector, which
    // it appends untrimmed to `base`, and its state pseudo-classes, which it
    // appends to `states`; either may be null. `depth` counts the logical
    // arguments around the selector, `negated` whether one is a ":not".
    // False when a base selector is asked for and the selector names a
    // pseudo-element.
    bool read(Range range, int depth, bool negated, std::string* base, std::vector<StatePseudo>* states) const;
    // As read(), for each selector of the list in `range`, joining their
    // base selectors as baseSelectorList() does.
    bool readList(Range range, int depth, bool negated, std::string* base, std::vector<StatePseudo>* states) const;
    Pseudo readPseudo(size_t colon, size_t end, int depth) const;
    // Appends the text from the pseudo-class's colon to `to` with its name
    // lower-cased.
    void appendPseudo(std::string& out, const Pseudo& pseudo, size_t to) const;
    size_t closing(size_t open, size_t end, int depth) const;
    size_t skipBrackets(size_t open, size_t end) const;
    // The entry of the "(" at `open`, or null; matches them all on first use.
    const Paren* paren(size_t open) const;

    std::string_view m_text;
    // In the order of their "(", once matched.
    mutable std::vector<Paren> m_parens;
    mutable bool m_matched = false;
};

}
