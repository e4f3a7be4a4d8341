#pragma once

// CSS style sheets as a forgiving scanner reads them, not as the CSS
// standard tokenises them: any text gives a sheet, and whatever the scanner
// cannot read is left out without a word. Values stay text; the widgets'
// style readers interpret them.
//
// Each selector is handed on reduced to its base selector, the part that the
// selector engine matches against the document: the pseudo-classes that
// depend on a widget's interactive state ("hover", "focus" ...) are taken out
// and listed beside it, each flagged when it stood inside ":not(...)", so
// that the style application can turn them into state styles. Pseudo-classes
// with no structural meaning are dropped; a selector naming a pseudo-element
// ("::before") is dropped from its rule, since no widget stands for one.
//
// No specificity is computed: rules keep their source order, and the rules
// inside an at-rule block ("@media", "@supports" ...) take its place in it
// whatever its condition.
//
// NOTE: the scanner runs in time linear in its text and in bounded stack on
// any bytes: block at-rules are followed at most kMaxAtRuleDepth deep, and the
// arguments of ":not", ":is", ":has" and ":where" at most kMaxLogicalDepth
// deep; anything deeper is left out.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace css {

struct StatePseudo
{
    // Lower case, one of the ten state pseudo-class names.
    std::string name;
    // Stood inside ":not(...)" at any depth; nested negations do not cancel.
    bool negated = false;

    bool operator==(const StatePseudo&) const = default;
};

struct Declaration
{
    // Trimmed and lower-cased, without the leading "--" of a custom property.
    std::string property;
    // Trimmed, without its "!important".
    std::string value;
    bool important = false;

    bool operator==(const Declaration&) const = default;
};

using StateList = std::span<const StatePseudo>;

// NOTE: a rule views lists that its sheet keeps for all of its rules (a
// sheet makes a few allocations in all, not a few for each rule) and that
// the sheet's copies share: a rule is valid as long as its sheet or a copy
// of it is.
struct Rule
{
    // The base selector of each selector of the rule's list, in list order;
    // never empty, and "*" for a selector of which nothing is left.
    std::span<const std::string> selectors;
    // Parallel to `selectors`: the state pseudo-classes each one used.
    std::span<const StateList> states;
    // In source order; a property set twice is listed twice.
    std::span<const Declaration> declarations;
};

namespace detail {
struct SheetLists;
}

struct StyleSheet
{
    std::vector<Rule> rules;
    // What the rules view.
    std::shared_ptr<const detail::SheetLists> lists;
};

// Pure: depends on nothing but its text, and may run on any thread.
StyleSheet parse(std::string_view text);

// The scanner's steps, in the order parse() runs them. White space is any
// byte up to 32; lower-casing touches the ASCII capitals only.
namespace detail {

inline constexpr int kMaxAtRuleDepth = 32;
inline constexpr int kMaxLogicalDepth = 32;

// One top-level block of a text, as views into that text.
struct RawBlock
{
    // A qualified rule's text before its "{", from its first non-white
    // character; trailing white space stays. Empty for an at-rule.
    std::string_view selector;
    // The text between the block's braces.
    std::string_view body;
    bool isAtRule = false;
    // The trimmed at-rule text before its "{", such as "@media screen".
    std::string_view atRule;

    bool operator==(const RawBlock&) const = default;
};

std::string_view trim(std::string_view text);

// What a pseudo-class means to the scanner, by its name in any case.
enum class PseudoKind : uint8_t {
    // Dropped from base selectors.
    Other,
    // One of the ten state pseudo-classes, listed beside the base selector.
    State,
    // Kept in base selectors.
    Structural,
    // Kept with its argument.
    Nth,
    // "not", "is", "has" and "where", whose argument is a selector list.
    Logical,
};
PseudoKind pseudoKind(std::string_view name);
bool isNthPseudo(std::string_view name);
// The nth names included.
bool isStructuralPseudo(std::string_view name);

// The text without its "/* ... */" comments; quoted strings are kept whole.
std::string stripComments(std::string_view text);
// The qualified rules and block at-rules of the text, which they view;
// statement at-rules ("@import ...;") are dropped, and so is the text from a
// block start that no "{" follows.
std::vector<RawBlock> splitBlocks(std::string_view text);
class SheetBuilder;
// Adds the rules of the text's blocks; `depth` counts the at-rule blocks
// around them.
void processBlocks(std::string_view text, SheetBuilder& sheet, int depth = 0);
// The trimmed, non-empty pieces of a list, split at the commas outside
// quotes, parentheses, brackets and braces.
std::vector<std::string> splitSelectorList(std::string_view list);
void collectStatePseudos(std::string_view selector, bool negated, std::vector<StatePseudo>& states);
// The selector without its state and non-structural pseudo-classes, "*" when
// nothing is left; none when it names a pseudo-element.
std::optional<std::string> baseSelector(std::string_view selector);
// The base selectors of a list joined with ",", leaving out those that
// reduced to nothing or to "*"; none when one names a pseudo-element.
std::optional<std::string> baseSelectorList(std::string_view list);
// Appends the declarations of a rule's body.
void parseDeclarations(std::string_view body, std::vector<Declaration>& declarations);

}

}
