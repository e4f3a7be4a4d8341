#pragma once

// Selector text compiled for matching: a complex selector becomes its
// compound steps, the subject (the rightmost compound) first, each with the
// combinator that ties it to the step after it (the compound written to its
// left). Reading never fails: what cannot be read is skipped, and a
// pseudo-class this engine does not know matches every node, so it is left
// out. The arguments of ":not", ":is", ":where" and ":has" are compiled with
// their pseudo-class, and the nth expressions read once.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace html {

enum class AttributeOperator : uint8_t {
    Exists, // [name]
    Equals, // =
    Includes, // ~=
    Prefix, // ^=
    Suffix, // $=
    Substring, // *=
    DashMatch, // |=
};

enum class Combinator : uint8_t {
    Descendant,
    Child, // >
    Adjacent, // +
    Sibling, // ~
};

struct AttributeTest
{
    // Lower case.
    std::string name;
    std::string value;
    AttributeOperator op = AttributeOperator::Exists;
};

enum class PseudoKind : uint8_t {
    Hover,
    Focus, // also "focus-visible"
    FocusWithin,
    Active,
    Disabled,
    Enabled,
    Checked,
    Root,
    Scope,
    FirstChild,
    LastChild,
    OnlyChild,
    FirstOfType,
    LastOfType,
    OnlyOfType,
    Empty,
    NthChild,
    NthLastChild,
    NthOfType,
    NthLastOfType,
    Not,
    Is, // also "where"
    Has,
    // A logical pseudo-class nested too deep: matches nothing.
    Nothing,
};

// "an+b" as read from an nth argument; an expression that cannot be read
// matches no index.
struct NthExpression
{
    bool valid = false;
    int64_t a = 0;
    int64_t b = 0;

    static NthExpression parse(std::string_view expression);
    bool matches(int64_t index) const;
};

struct CompiledSelector;
using CompiledSelectorPtr = std::shared_ptr<const CompiledSelector>;

struct PseudoClass
{
    // As written after its colon, with its argument.
    std::string text;
    PseudoKind kind = PseudoKind::Hover;
    NthExpression nth;
    // The compiled selectors of a logical pseudo-class's argument, empty
    // ones left out.
    std::vector<CompiledSelectorPtr> arguments;
};

struct SelectorStep
{
    // Lower case; empty for any element.
    std::string tag;
    std::string id;
    std::vector<std::string> classes;
    std::vector<AttributeTest> attributes;
    std::vector<PseudoClass> pseudos;
    // A node-mode pseudo-class ("nodes", "node-all", "all-node") lets a
    // step without a tag, id, class or attribute select text nodes as well.
    bool nodeMode = false;
    Combinator combinator = Combinator::Descendant;
};

struct CompiledSelector
{
    // The subject first. The leftmost step's combinator is the one written
    // before the selector, which only the relative selectors of ":has" use.
    std::vector<SelectorStep> steps;

    bool empty() const { return steps.empty(); }
};

// A selector list split at its commas outside parentheses and brackets;
// pieces are not trimmed, empty ones are dropped. The pieces view the list.
std::vector<std::string_view> splitSelectors(std::string_view list);
// The compound tokens and the combinator tokens (">", "+", "~") of a
// selector, viewing it.
std::vector<std::string_view> tokenizeSelector(std::string_view selector);
// `depth` counts the logical pseudo-classes around the compound.
SelectorStep parseCompound(std::string_view token, int depth = 0);
// Of consecutive combinators the last one counts. A selector of more
// compounds than kMaxSteps compiles to nothing (an empty selector).
CompiledSelector compileSelector(std::string_view selector, int depth = 0);
// Whether the 1-based index satisfies the nth expression ("odd", "even",
// "an+b", a number).
bool matchesNth(int64_t index, std::string_view expression);

// More steps than any real selector has: the matcher recurses once per step.
constexpr size_t kMaxSteps = 64;
// Logical pseudo-classes nested deeper match nothing.
constexpr int kMaxLogicalDepth = 32;

}
