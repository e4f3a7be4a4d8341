/*
 * Turns style sheet text into a StyleSheet. parse() strips the comments into a string of its own,
 * and processBlocks() walks that string block by block, going into the body of an at-rule by
 * calling itself. For a qualified rule it first has SelectorText add the selectors to the
 * SheetBuilder and, when some were kept, has parseDeclarations() add the declarations before
 * endRule() closes the rule. Blocks, names and values are views into the stripped string until
 * they are copied into the sheet, so that string must outlive the walk.
 */
#include "cssparser.h"

#include <framework/html/css/csscharfinder.h>
#include <framework/html/css/csscharset.h>
#include <framework/html/css/cssselectortext.h>
#include <framework/html/css/csssheetbuilder.h>
#include <framework/html/css/csstext.h>

#include <algorithm>
#include <array>
#include <cstddef>

namespace css {

StyleSheet parse(std::string_view text)
{
    // The blocks view the text without its comments.
    const std::string uncommented = detail::stripComments(text);
    detail::SheetBuilder sheet;
    sheet.reserveFor(uncommented);
    detail::processBlocks(uncommented, sheet);
    return std::move(sheet).finish();
}

namespace detail {

namespace {

constexpr size_t npos = std::string_view::npos;

constexpr CharSet kAtRuleEnd("{;");
// The braces are here so that a stray one stops a name instead of becoming part of it: in
// "a{b:c;d:e" the name stops at "{", the text up to ";" is passed over, and "d:e" is still read.
constexpr CharSet kNameEnd(":;{}");
// Must hold both quotes and each character that the switch in valueEnd() handles, since the scan
// stops at no others.
constexpr CharSet kValueSpecials("\"'()[]{};");

struct NamedPseudo
{
    std::string_view name;
    PseudoKind kind;
};

// Names must be in lower case, as pseudoKind() lowers only the text it is asked about. The nth
// names are matched by prefix and have no entry.
constexpr std::array<NamedPseudo, 23> kNamedPseudos = {{
    {"hover", PseudoKind::State},
    {"focus", PseudoKind::State},
    {"active", PseudoKind::State},
    {"focus-visible", PseudoKind::State},
    {"focus-within", PseudoKind::State},
    {"checked", PseudoKind::State},
    {"disabled", PseudoKind::State},
    {"enabled", PseudoKind::State},
    {"pressed", PseudoKind::State},
    {"dragging", PseudoKind::State},
    {"first-child", PseudoKind::Structural},
    {"last-child", PseudoKind::Structural},
    {"only-child", PseudoKind::Structural},
    {"only-of-type", PseudoKind::Structural},
    {"first-of-type", PseudoKind::Structural},
    {"last-of-type", PseudoKind::Structural},
    {"empty", PseudoKind::Structural},
    {"root", PseudoKind::Structural},
    {"scope", PseudoKind::Structural},
    {"not", PseudoKind::Logical},
    {"is", PseudoKind::Logical},
    {"has", PseudoKind::Logical},
    {"where", PseudoKind::Logical},
}};
constexpr size_t kLongestName =
    std::max_element(kNamedPseudos.begin(), kNamedPseudos.end(), [](const NamedPseudo& a, const NamedPseudo& b) {
        return a.name.size() < b.name.size();
    })->name.size();

// The names by length, so that a look-up compares only those of its own:
// the ones of length n are names[begin[n]] up to names[begin[n + 1]].
struct NamesByLength
{
    std::array<NamedPseudo, kNamedPseudos.size()> names;
    // Two more entries than the longest name has letters: one for length 0, and one so that
    // begin[n + 1] exists for the longest length too.
    std::array<size_t, kLongestName + 2> begin;
};

constexpr NamesByLength kNamesByLength = [] {
    NamesByLength index{kNamedPseudos, {}};
    // The sort may leave names of one length in any order; that does no harm, because a look-up
    // compares each of them in full.
    std::sort(
        index.names.begin(), index.names.end(), [](const NamedPseudo& a, const NamedPseudo& b) { return a.name.size() < b.name.size(); });
    // k carries on from one length to the next. One name has two letters, two have three, one has
    // four and five have five, so begin[5] is 4, begin[6] is 9, and "where" is looked for in
    // names[4] to names[8].
    for (size_t length = 0, k = 0; length < index.begin.size(); ++length) {
        while (k < index.names.size() && index.names[k].name.size() < length)
            ++k;
        index.begin[length] = k;
    }
    return index;
}();

// Any name that begins with one of them.
constexpr std::array<std::string_view, 4> kNthPrefixes = {"nth-child", "nth-last-child", "nth-of-type", "nth-last-of-type"};

// The suffix must be in lower case and not empty, since its last character is read. Comparing that
// character first turns away most values at once.
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size() || lowered(text.back()) != suffix.back())
        return false;
    text.remove_prefix(text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        if (lowered(text[i]) != suffix[i])
            return false;
    }
    return true;
}

// The end of a declaration's value: the first ";" outside quoted strings,
// parentheses, brackets and braces. A closer without its opener is
// ordinary, so that it cannot make the rest of the block one value.
size_t valueEnd(std::string_view body, size_t begin)
{
    // These counts are unsigned, so a closer is subtracted only while its count is above zero;
    // otherwise it would wrap round to a huge number and no later ";" would end the value. In
    // "a);b" the value ends at the ";".
    size_t parens = 0, brackets = 0, braces = 0;
    for (size_t i = kValueSpecials.find(body, begin, body.size()); i < body.size(); i = kValueSpecials.find(body, i, body.size())) {
        const char c = body[i];
        if (isQuote(c)) {
            i = skipString(body, i, body.size());
            continue;
        }
        switch (c) {
        case '(': ++parens; break;
        case ')': parens -= parens > 0; break;
        case '[': ++brackets; break;
        case ']': brackets -= brackets > 0; break;
        case '{': ++braces; break;
        case '}': braces -= braces > 0; break;
        case ';':
            if (parens == 0 && brackets == 0 && braces == 0)
                return i;
            break;
        default: break;
        }
        // Steps past the character just handled, or the next find would stop at it again.
        ++i;
    }
    return body.size();
}

// The braces and the quotation marks that hide them.
using BraceFinder = CharFinder<4>;

// The "}" that closes the "{" at `open`, or the end of the text.
size_t matchingBrace(BraceFinder& braces, std::string_view text, size_t open)
{
    // Starts at 1 for the brace at `open`. In "{a{}b}" the depth goes to 2, back to 1, and reaches
    // 0 at position 5.
    size_t depth = 1;
    size_t i = open + 1;
    while ((i = braces.next(i)) < text.size()) {
        const char c = text[i];
        if (isQuote(c)) {
            i = skipString(text, i, text.size());
            continue;
        }
        if (c == '{')
            ++depth;
        else if (--depth == 0)
            return i;
        ++i;
    }
    return text.size();
}

// Visits the blocks of splitBlocks() in their order.
template<typename Visit>
void forEachBlock(std::string_view text, Visit&& visit)
{
    BraceFinder braces(text, {'{', '}', '"', '\''});
    size_t i = 0;
    while (true) {
        while (i < text.size() && isWhite(text[i]))
            ++i;
        if (i >= text.size())
            break;
        RawBlock block;
        size_t open;
        if (text[i] == '@') {
            // A ";" found first means a statement, which is passed over; a "{" means a block. With
            // neither, nothing more can be read and the walk ends.
            open = kAtRuleEnd.find(text, i, text.size());
            if (open == text.size())
                break;
            if (text[open] == ';') {
                i = open + 1;
                continue;
            }
            block.isAtRule = true;
            block.atRule = trim(text.substr(i, open - i));
        } else {
            // Index 0 is the "{" in the list given to the finder above, so that list must keep its
            // order.
            open = braces.nextOf(0, i);
            if (open == text.size())
                break;
            block.selector = text.substr(i, open - i);
        }
        const size_t close = matchingBrace(braces, text, open);
        // For "a{b}" open is 1 and close is 3, which leaves the one character at 2. An unclosed
        // block has the end of the text as its close, so its body is all that remains.
        block.body = text.substr(open + 1, close - open - 1);
        visit(block);
        // May be one past the size after an unclosed block; the tests at the top of the loop allow
        // for that.
        i = close + 1;
    }
}

// The text of [begin, end) without its trailing white space.
std::string_view rtrimmed(std::string_view text, size_t begin, size_t end)
{
    while (end > begin && isWhite(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Where to go on after something that is no declaration. The search may begin at the ";" itself,
// which is then passed; without one the rest of the body is given up.
size_t pastNextSemicolon(std::string_view body, size_t from)
{
    const size_t semicolon = body.find(';', from);
    return semicolon == npos ? body.size() : semicolon + 1;
}

}

// The result points into the same characters, which lets a caller work out from data() how much
// was cut from the front.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && isWhite(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isWhite(text.back()))
        text.remove_suffix(1);
    return text;
}

PseudoKind pseudoKind(std::string_view name)
{
    if (startsWithIgnoringCase(name, "nth-")) {
        const auto begins = [name](std::string_view prefix) { return startsWithIgnoringCase(name, prefix); };
        // Longer names match as well, so "nth-child" and "nth-childish" are both Nth, while
        // "nth-foo" is Other and never reaches the table.
        return std::any_of(kNthPrefixes.begin(), kNthPrefixes.end(), begins) ? PseudoKind::Nth : PseudoKind::Other;
    }
    if (name.empty() || name.size() > kLongestName)
        return PseudoKind::Other;
    // The first letter rules out all names of the length but one or two.
    const char first = lowered(name[0]);
    // The name has the same length as the entries compared here, so a match of the prefix is a
    // match of the whole. The length test above keeps both indexes inside begin.
    for (size_t k = kNamesByLength.begin[name.size()]; k < kNamesByLength.begin[name.size() + 1]; ++k) {
        const NamedPseudo& pseudo = kNamesByLength.names[k];
        if (pseudo.name[0] == first && startsWithIgnoringCase(name, pseudo.name))
            return pseudo.kind;
    }
    return PseudoKind::Other;
}

bool isNthPseudo(std::string_view name)
{
    return pseudoKind(name) == PseudoKind::Nth;
}

bool isStructuralPseudo(std::string_view name)
{
    const PseudoKind kind = pseudoKind(name);
    return kind == PseudoKind::Structural || kind == PseudoKind::Nth;
}

std::string stripComments(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    CharFinder<3> marks(text, {'/', '"', '\''});
    size_t copied = 0;
    size_t i = 0;
    while ((i = marks.next(i)) < text.size()) {
        if (isQuote(text[i])) {
            i = skipString(text, i, text.size());
            continue;
        }
        if (i + 1 == text.size() || text[i + 1] != '*') {
            ++i;
            continue;
        }
        result.append(text, copied, i - copied);
        const size_t close = text.find("*/", i + 2);
        if (close == npos)
            return result;
        i = copied = close + 2;
    }
    result.append(text, copied);
    return result;
}

std::vector<RawBlock> splitBlocks(std::string_view text)
{
    std::vector<RawBlock> blocks;
    forEachBlock(text, [&](const RawBlock& block) { blocks.push_back(block); });
    return blocks;
}

// Rules inside an at-rule are added at the moment the walk reaches it, which keeps source order
// without sorting.
void processBlocks(std::string_view text, SheetBuilder& sheet, int depth)
{
    forEachBlock(text, [&](const RawBlock& block) {
        if (block.isAtRule) {
            // Bounds the recursion. Counting from 0, the contents of 32 nested at-rules are read,
            // and a block inside the 32nd is passed over whole.
            if (depth < kMaxAtRuleDepth)
                processBlocks(block.body, sheet, depth + 1);
            return;
        }
        SelectorText(block.selector).addSelectors(sheet);
        // With no selector kept, the body is not parsed and endRule() is not called, so no rule
        // comes of this block.
        if (!sheet.ruleHasSelectors())
            return;
        parseDeclarations(block.body, sheet.declarations());
        sheet.endRule();
    });
}

std::vector<std::string> splitSelectorList(std::string_view list)
{
    const SelectorText text(list);
    std::vector<std::string> pieces;
    for (const SelectorText::Range piece : text.split(text.whole()))
        pieces.emplace_back(text.part(piece));
    return pieces;
}

// Gives no base to write to, so a pseudo-element does not stop the search for states.
void collectStatePseudos(std::string_view selector, bool negated, std::vector<StatePseudo>& states)
{
    const SelectorText text(selector);
    text.collectStates(text.whole(), negated, states);
}

std::optional<std::string> baseSelector(std::string_view selector)
{
    const SelectorText text(selector);
    return text.baseSelector(text.whole());
}

std::optional<std::string> baseSelectorList(std::string_view list)
{
    const SelectorText text(list);
    return text.baseSelectorList(text.whole());
}

// Adds to what the list already holds and keeps duplicates. An empty value is kept too: "color:;"
// gives a declaration with the value "".
void parseDeclarations(std::string_view body, std::vector<Declaration>& declarations)
{
    const size_t size = body.size();
    size_t i = 0;
    while (true) {
        while (i < size && isWhite(body[i]))
            ++i;
        if (i >= size)
            break;
        const size_t nameStop = kNameEnd.find(body, i, size);
        const std::string_view name = rtrimmed(body, i, nameStop);
        // Three cases are no declaration: nothing before the stop, no stop at all, or a stop other
        // than ":".
        if (name.empty() || nameStop == size || body[nameStop] != ':') {
            i = pastNextSemicolon(body, nameStop);
            continue;
        }
        const size_t stop = valueEnd(body, nameStop + 1);
        // Set before the checks below, so that the `continue` for an empty property still moves
        // on. It may be one past the size, which the loop's tests allow for.
        i = stop + 1;
        std::string_view value = trim(body.substr(nameStop + 1, stop - nameStop - 1));
        constexpr std::string_view kImportant = "!important";
        const bool important = endsWithIgnoringCase(value, kImportant);
        // "red !important" has 14 characters; cutting 10 leaves "red ", and the second trim takes
        // off the space.
        if (important)
            value = trim(value.substr(0, value.size() - kImportant.size()));
        const std::string_view property = name.starts_with("--") ? name.substr(2) : name;
        // A bare "--" names nothing.
        if (property.empty())
            continue;
        Declaration& declaration = declarations.emplace_back();
        declaration.property.append(property);
        // Writes over the copy made just before, which already has the right length.
        lowerCopy(property, declaration.property.data());
        declaration.value.append(value);
        declaration.important = important;
    }
}

}

}
