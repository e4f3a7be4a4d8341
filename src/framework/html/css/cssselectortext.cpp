/*
 * Splits selector lists and reduces each selector to its base, listing the state pseudo-classes on
 * the way. forEachPiece() finds the pieces of a list and read() scans one of them, copying plain
 * text and asking readPseudo() about each ":". For the argument of a logical pseudo-class read()
 * calls readList(), which splits it and calls read() again one level deeper. All of them pass
 * positions in m_text, not copies. Below the top level they share the table of matched parentheses
 * that paren() builds at its first call, so that nested arguments are not searched for their ends
 * again at each level.
 */
#include "cssselectortext.h"

#include <framework/html/css/csscharset.h>
#include <framework/html/css/csssheetbuilder.h>
#include <framework/html/css/csstext.h>

#include <algorithm>

namespace css::detail {

namespace {

constexpr CharSet kPseudoNameChars("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_");
// Where a selector scan has more to do than copy or pass a character.
constexpr CharSet kSelectorSpecials("\"'[:");
// The comma, and everything that can keep a comma from splitting.
constexpr CharSet kListSpecials("\"'()[]{},");

struct Meaning
{
    PseudoKind kind = PseudoKind::Other;
    // The logical "not".
    bool negation = false;
};

// What the pseudo-class named `written` means, its case ignored.
Meaning meaningOf(std::string_view written)
{
    // The length test makes the prefix match an exact one, so "nothing" is no negation.
    return {pseudoKind(written), written.size() == 3 && startsWithIgnoringCase(written, "not")};
}

// Trims a base selector, or makes it "*" when nothing is left.
void finish(std::string& base)
{
    // `trimmed` points into `base`, so its offset is taken before anything is erased. The tail
    // goes first, because erasing the front would move it: for "  div " leading is 2, the string
    // is cut at 5, then loses its first 2 characters.
    const std::string_view trimmed = trim(base);
    if (trimmed.empty()) {
        base.assign(1, '*');
        return;
    }
    const size_t leading = static_cast<size_t>(trimmed.data() - base.data());
    base.erase(leading + trimmed.size());
    base.erase(0, leading);
}

}

// Each selector is added, read straight into the sheet, and then either dropped or kept. A
// pseudo-element costs only its own selector: "a, b::before" still gives "a".
void SelectorText::addSelectors(SheetBuilder& sheet) const
{
    forEachPiece(whole(), 0, [&](Range selector) {
        std::string& base = sheet.addSelector();
        if (!read(selector, 0, false, &base, &sheet.states())) {
            sheet.dropSelector();
            return;
        }
        finish(base);
        sheet.keepSelector();
    });
}

std::vector<SelectorText::Range> SelectorText::split(Range range) const
{
    std::vector<Range> pieces;
    forEachPiece(range, 0, [&](Range piece) { pieces.push_back(piece); });
    return pieces;
}

std::optional<std::string> SelectorText::baseSelector(Range range) const
{
    std::string base;
    if (!read(range, 0, false, &base, nullptr))
        return std::nullopt;
    finish(base);
    return base;
}

std::optional<std::string> SelectorText::baseSelectorList(Range range) const
{
    std::string bases;
    if (!readList(range, 0, false, &bases, nullptr))
        return std::nullopt;
    return bases;
}

// Without a base read() cannot fail, so its result is not looked at.
void SelectorText::collectStates(Range range, bool negated, std::vector<StatePseudo>& states) const
{
    read(range, 0, negated, nullptr, &states);
}

// Calls `visit` with each piece in order, trimmed; pieces with nothing in them are left out, so
// "a,,b" gives two. `depth` is 0 for a selector list as written and above 0 for an argument, where
// parentheses are passed by way of the table.
template<typename Visit>
void SelectorText::forEachPiece(Range range, int depth, Visit&& visit) const
{
    const auto visitTrimmed = [&](size_t begin, size_t end) {
        while (begin < end && isWhite(m_text[begin]))
            ++begin;
        while (end > begin && isWhite(m_text[end - 1]))
            --end;
        if (begin < end)
            visit(Range{begin, end});
    };
    // The counters may go below zero: a stray closer keeps the commas after
    // it from splitting until its opener comes.
    std::ptrdiff_t parens = 0, brackets = 0, braces = 0;
    size_t pieceBegin = range.begin;
    for (size_t i = kListSpecials.find(m_text, range.begin, range.end); i < range.end; i = kListSpecials.find(m_text, i, range.end)) {
        const char c = m_text[i];
        if (isQuote(c)) {
            i = skipString(m_text, i, range.end);
            continue;
        }
        // Inside an argument no closer comes before its opener, and no comma
        // splits inside parentheses: they are passed in one step, and when
        // they stay open no comma splits after them either.
        if (c == '(' && depth > 0) {
            if (const Paren* match = paren(i)) {
                if (match->close >= range.end)
                    break;
                // Brackets and braces left open or closed inside the parentheses count outside
                // them too, just as if each character had been walked. After "(a[b)" brackets is
                // 1, and a following comma does not split.
                brackets += match->brackets;
                braces += match->braces;
                i = match->close + 1;
                continue;
            }
        }
        switch (c) {
        case '(': ++parens; break;
        case ')': --parens; break;
        case '[': ++brackets; break;
        case ']': --brackets; break;
        case '{': ++braces; break;
        case '}': --braces; break;
        case ',':
            if (parens == 0 && brackets == 0 && braces == 0) {
                visitTrimmed(pieceBegin, i);
                pieceBegin = i + 1;
            }
            break;
        default: break;
        }
        ++i;
    }
    // The last piece has no comma after it. This also covers the early break, where everything
    // since the last split is one piece.
    visitTrimmed(pieceBegin, range.end);
}

// Either output may be null: without `base` only states are gathered, without `states` only the
// base is built. For "a:hover > b" the base becomes "a > b" and "hover" is listed. False means
// that a base was wanted and a pseudo-element came up; states and text added before that stay, and
// are the caller's to discard.
bool SelectorText::read(Range range, int depth, bool negated, std::string* base, std::vector<StatePseudo>* states) const
{
    size_t i = range.begin;
    while (i < range.end) {
        const size_t special = kSelectorSpecials.find(m_text, i, range.end);
        if (base)
            base->append(m_text, i, special - i);
        i = special;
        if (i == range.end)
            break;
        const char c = m_text[i];
        if (c != ':') {
            // Brackets and strings are copied whole, so that a ":" inside them, as in
            // "[href='a:b']", does not start a pseudo-class.
            const size_t stop = c == '[' ? skipBrackets(i, range.end) : skipString(m_text, i, range.end);
            if (base)
                base->append(m_text, i, stop - i);
            i = stop;
            continue;
        }
        const Pseudo pseudo = readPseudo(i, range.end, depth);
        // Goes past the argument as well, so whatever is not copied below is dropped with its
        // argument.
        i = pseudo.end;
        if (pseudo.twoColons && base)
            return false;
        if (pseudo.hasArgument && pseudo.kind == PseudoKind::Logical) {
            // Beyond the depth limit the argument is dropped, and with it
            // the pseudo-class, as if nothing were left of it.
            if (depth >= kMaxLogicalDepth)
                continue;
            std::string reduced;
            // The negation is handed down and never taken back, so in ":not(:is(:hover))" the
            // state is listed as negated.
            if (!readList(pseudo.argument, depth + 1, negated || pseudo.negation, base ? &reduced : nullptr, states))
                return false;
            // Can be filled only when there is a base, which is why `base` may be used here
            // without a test. "a:not(:hover, .b)" reduces to "a:not(.b)", and "a:not(:hover)" to
            // "a".
            if (!reduced.empty()) {
                appendPseudo(*base, pseudo, pseudo.argument.begin);
                base->append(reduced).append(")");
            }
            continue;
        }
        if (states && pseudo.kind == PseudoKind::State) {
            std::string& name = states->emplace_back(StatePseudo{std::string(part(pseudo.name)), negated}).name;
            lowerCopy(part(pseudo.name), name.data());
        }
        if (!base)
            continue;
        if (!pseudo.hasArgument && (pseudo.kind == PseudoKind::Structural || pseudo.kind == PseudoKind::Nth)) {
            appendPseudo(*base, pseudo, pseudo.name.end);
        } else if (pseudo.hasArgument && pseudo.kind == PseudoKind::Nth) {
            // Up to its ")", or with one added when the text ends first.
            const bool closed = pseudo.argument.end < range.end;
            // `closed` counts as 1 here and takes the ")" into the copy; for ":nth-child(2n" it is
            // 0 and the parenthesis is added below.
            appendPseudo(*base, pseudo, pseudo.argument.end + closed);
            if (!closed)
                *base += ')';
        }
    }
    return true;
}

// Unlike in the top-level list, one piece with a pseudo-element fails the whole argument, and with
// it the selector around it.
bool SelectorText::readList(Range range, int depth, bool negated, std::string* base, std::vector<StatePseudo>* states) const
{
    bool named = true;
    forEachPiece(range, depth, [&](Range piece) {
        std::string reduced;
        // The walk over the pieces cannot be stopped from here, so after a failure the remaining
        // ones are passed over unread.
        if (!named || !read(piece, depth, negated, base ? &reduced : nullptr, states)) {
            named = false;
            return;
        }
        const std::string_view trimmed = trim(reduced);
        if (!base || trimmed.empty() || trimmed == "*")
            return;
        if (!base->empty())
            *base += ',';
        base->append(trimmed);
    });
    return named;
}

// In ":not(.b) c" the name is [1, 4), the argument [5, 7) and the end 8. A ":" with no name after
// it still ends one further on, so the caller's scan always advances.
SelectorText::Pseudo SelectorText::readPseudo(size_t colon, size_t end, int depth) const
{
    Pseudo pseudo;
    pseudo.colon = colon;
    size_t begin = colon + 1;
    pseudo.twoColons = begin < end && m_text[begin] == ':';
    if (pseudo.twoColons)
        ++begin;
    const size_t nameEnd = kPseudoNameChars.skip(m_text, begin, end);
    pseudo.name = {begin, nameEnd};
    pseudo.end = nameEnd;
    const Meaning meaning = meaningOf(part(pseudo.name));
    pseudo.kind = meaning.kind;
    pseudo.negation = meaning.negation;
    // After two colons the parentheses are left unread, so a scan for states alone goes on into
    // them.
    if (pseudo.twoColons || nameEnd == end || m_text[nameEnd] != '(')
        return pseudo;
    const size_t close = closing(nameEnd, end, depth);
    pseudo.hasArgument = true;
    pseudo.argument = {nameEnd + 1, close};
    // An unclosed argument ends at `end`, and one more would leave the range.
    pseudo.end = std::min(close + 1, end);
    return pseudo;
}

void SelectorText::appendPseudo(std::string& out, const Pseudo& pseudo, size_t to) const
{
    // Taken as an offset before the append, which may move the string's characters. Only the name
    // is lowered; an argument copied with it keeps its case.
    const size_t name = out.size() + (pseudo.name.begin - pseudo.colon);
    out.append(m_text, pseudo.colon, to - pseudo.colon);
    lowerCopy(part(pseudo.name), out.data() + name);
}

size_t SelectorText::closing(size_t open, size_t end, int depth) const
{
    // The top level reads its arguments once; below it they were read already.
    if (depth > 0) {
        // The table covers the whole text, so the match may lie beyond this range and is cut to
        // its end.
        if (const Paren* match = paren(open))
            return std::min(match->close, end);
    }
    return findClosing(m_text, open, end, '(', ')');
}

size_t SelectorText::skipBrackets(size_t open, size_t end) const
{
    // Keeps the step past the "]" from leaving the range when the bracket is never closed.
    return std::min(findClosing(m_text, open, end, '[', ']') + 1, end);
}

const SelectorText::Paren* SelectorText::paren(size_t open) const
{
    // Filled at the first call, though the method is const, so two threads must not share one
    // object before that.
    if (!m_matched) {
        m_matched = true;
        // While a "(" is open its entry holds the counts at its position.
        std::vector<size_t> unclosed;
        std::ptrdiff_t brackets = 0, braces = 0;
        const auto close = [&](size_t index, size_t at) {
            Paren& paren = m_parens[index];
            paren.close = at;
            // The entry held the count at its "(" and now gets the change since then, so this must
            // run once for each entry. In "[([)" the count is 1 at the "(" and 2 at the ")", which
            // leaves 1.
            paren.brackets = brackets - paren.brackets;
            paren.braces = braces - paren.braces;
        };
        for (size_t i = 0; i < m_text.size();) {
            const char c = m_text[i];
            if (isQuote(c)) {
                i = skipString(m_text, i, m_text.size());
                continue;
            }
            switch (c) {
            case '(':
                // The index of the entry added next. Entries are added in text order, which keeps
                // the table sorted for the binary search below.
                unclosed.push_back(m_parens.size());
                m_parens.push_back({i, m_text.size(), brackets, braces});
                break;
            case ')':
                // A ")" with nothing open has no entry to close and is ignored.
                if (!unclosed.empty()) {
                    close(unclosed.back(), i);
                    unclosed.pop_back();
                }
                break;
            case '[': ++brackets; break;
            case ']': --brackets; break;
            case '{': ++braces; break;
            case '}': --braces; break;
            default: break;
            }
            ++i;
        }
        // Those never closed get the end of the text as their close, and the change in the counts
        // up to there.
        for (const size_t index : unclosed)
            close(index, m_text.size());
    }
    // Every "(" a scan meets is outside quoted strings, so it has its entry.
    const auto found =
        std::lower_bound(m_parens.begin(), m_parens.end(), open, [](const Paren& paren, size_t at) { return paren.open < at; });
    return found != m_parens.end() && found->open == open ? &*found : nullptr;
}

}
