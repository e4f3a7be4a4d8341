/*
 * Decides whether a tree node satisfies a compiled selector. matchSteps tests one node with
 * matchStep, then moves to parents or earlier siblings as the step's combinator says and calls
 * itself for the next step. matchStep hands pseudo-classes to matchPseudo, which can come back
 * into matches for selector arguments, or into matchSteps with an anchor by way of matchHas. These
 * nested calls run on the same matcher and share its m_failed. The query scope is kept apart from
 * the matcher, in a thread-local pointer that QueryScope objects set and put back.
 */
#include "htmlselectormatcher.h"

#include "htmltreenode.h"

#include <framework/core/string.h>

#include <algorithm>
#include <functional>

namespace html {

namespace {

// While this is null, ":scope" matches no node, since matchPseudo compares it with the address of
// a real one.
thread_local const HtmlTreeNode* t_queryScope = nullptr;

// Text, comments and declarations between elements are stepped over, so that "a + b" holds across
// white space. Null means that no element comes before the node.
const HtmlTreeNode* previousElementSibling(const HtmlTreeNode& node)
{
    const HtmlTreeNode* sibling = node.previousSiblingNode();
    while (sibling && !sibling->isElement())
        sibling = sibling->previousSiblingNode();
    return sibling;
}

const HtmlTreeNode* nextElementSibling(const HtmlTreeNode& node)
{
    const HtmlTreeNode* sibling = node.nextSiblingNode();
    while (sibling && !sibling->isElement())
        sibling = sibling->nextSiblingNode();
    return sibling;
}

// Visits the elements below each root and the roots themselves, depth
// first, until `visit` answers true.
template<typename Visit>
bool anyElementBelow(std::vector<const HtmlTreeNode*> pending, Visit&& visit)
{
    // An explicit stack, so that a deep tree does not use up the call stack. Children go on in
    // reverse, which makes the first child the next one taken and the walk follow document order.
    while (!pending.empty()) {
        const HtmlTreeNode* node = pending.back();
        pending.pop_back();
        if (visit(*node))
            return true;
        const HtmlTreeNodes& children = node->getChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if ((*child)->isElement())
                pending.push_back(child->get());
        }
    }
    return false;
}

std::vector<const HtmlTreeNode*> elementChildren(const HtmlTreeNode& node)
{
    std::vector<const HtmlTreeNode*> elements;
    for (const HtmlTreeNodePtr& child : node.getChildren()) {
        if (child->isElement())
            elements.push_back(child.get());
    }
    return elements;
}

bool isTrueFlag(const std::string* value)
{
    return value && (*value == "true" || *value == "1");
}

// Compares whole words only. In " ab c" the words are found at 1 to 3 and at 4 to 5, so "c" is
// found and "b" is not. An empty word, or one with white space in it, matches nothing.
bool hasWord(std::string_view text, std::string_view word)
{
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && stdext::isWhitespace(text[at]))
            ++at;
        const size_t start = at;
        while (at < text.size() && !stdext::isWhitespace(text[at]))
            ++at;
        if (at > start && text.substr(start, at - start) == word)
            return true;
    }
    return false;
}

bool attributeHolds(const HtmlTreeNode& node, const AttributeTest& test)
{
    const std::string* found = node.findAttr(test.name);
    const std::string_view value = found ? std::string_view(*found) : std::string_view();
    const std::string_view wanted = test.value;
    switch (test.op) {
    case AttributeOperator::Exists: return found != nullptr;
    case AttributeOperator::Equals: return value == wanted;
    case AttributeOperator::Includes: return hasWord(value, wanted);
    case AttributeOperator::Prefix: return value.starts_with(wanted);
    case AttributeOperator::Suffix: return value.ends_with(wanted);
    case AttributeOperator::Substring: return value.find(wanted) != std::string_view::npos;
    // With "en" wanted, "en" and "en-US" hold, the latter because the character at index 2 is a
    // dash; "english" has a "g" there and fails. The size test comes first because it keeps that
    // index inside the value.
    case AttributeOperator::DashMatch:
        return value == wanted || (value.size() > wanted.size() && value.starts_with(wanted) && value[wanted.size()] == '-');
    }
    return false;
}

bool hasClass(const HtmlTreeNode& node, const std::string& token)
{
    const std::vector<std::string>& classes = node.getClasses();
    return std::find(classes.begin(), classes.end(), token) != classes.end();
}

// Comments, declarations and text nodes of no length leave an element empty; a text node of white
// space alone does not.
bool isEmptyElement(const HtmlTreeNode& node)
{
    return std::none_of(node.getChildren().begin(), node.getChildren().end(), [](const HtmlTreeNodePtr& child) {
        return child->isElement() || (child->getNodeType() == HtmlNodeType::Text && !child->getOwnText().empty());
    });
}

// The node itself does not count as its own ancestor.
bool hasAncestor(const HtmlTreeNode& node, const HtmlTreeNode& ancestor)
{
    for (const HtmlTreeNode* above = node.parentNode(); above; above = above->parentNode()) {
        if (above == &ancestor)
            return true;
    }
    return false;
}

// How the leftmost node of a relative selector must stand to its anchor.
bool standsTo(const HtmlTreeNode& node, Combinator combinator, const HtmlTreeNode& anchor)
{
    switch (combinator) {
    case Combinator::Descendant: return hasAncestor(node, anchor);
    case Combinator::Child: return node.parentNode() == &anchor;
    case Combinator::Adjacent: return previousElementSibling(node) == &anchor;
    case Combinator::Sibling:
        for (const HtmlTreeNode* sibling = previousElementSibling(node); sibling; sibling = previousElementSibling(*sibling)) {
            if (sibling == &anchor)
                return true;
        }
        return false;
    }
    return false;
}

} // namespace

// Mixes the same four fields that the equality of Attempt compares, so equal attempts get equal
// hashes.
size_t SelectorMatcher::AttemptHash::operator()(const Attempt& attempt) const
{
    size_t hash = std::hash<const void*>{}(attempt.node);
    hash = hash * 31 + std::hash<const void*>{}(attempt.selector);
    hash = hash * 31 + std::hash<const void*>{}(attempt.anchor);
    return hash * 31 + attempt.from;
}

// Tests one node against one step, without regard to the step's combinator. A text node can pass
// only in node mode and with no tag, id, class or attribute asked for; comments and declarations
// never pass.
bool SelectorMatcher::matchStep(const HtmlTreeNode& node, const SelectorStep& step)
{
    if (!node.isElement()) {
        return node.getNodeType() == HtmlNodeType::Text && step.nodeMode && step.tag.empty() && step.id.empty() && step.classes.empty() &&
            step.attributes.empty();
    }
    // An empty tag in the step stands for any tag. Otherwise the comparison is letter for letter.
    if (!step.tag.empty() && step.tag != node.getTag())
        return false;
    if (!step.id.empty()) {
        const std::string* id = node.findAttr("id");
        if (!id || *id != step.id)
            return false;
    }
    for (const std::string& token : step.classes) {
        if (!hasClass(node, token))
            return false;
    }
    for (const AttributeTest& test : step.attributes) {
        if (!attributeHolds(node, test))
            return false;
    }
    // Pseudo-classes come after the plain tests because some of them walk whole subtrees or match
    // further selectors; a node that fails on its tag or class never starts such a walk.
    for (const PseudoClass& pseudo : step.pseudos) {
        if (!matchPseudo(node, pseudo))
            return false;
    }
    return true;
}

// Step 0 is the rightmost compound and the last step the leftmost; each step carries the
// combinator written before it. For "ul > li a" the node is tested as "a", its ancestors in turn
// as "li" (Descendant), and the parent of a fitting "li" as "ul" (Child).
bool SelectorMatcher::matchSteps(const HtmlTreeNode* node, const CompiledSelector& selector, size_t from, const HtmlTreeNode* anchor)
{
    // Null arrives here from a missing parent or earlier sibling, which ends that path. A selector
    // without steps matches nothing.
    if (!node || from >= selector.steps.size())
        return false;
    const SelectorStep& step = selector.steps[from];
    if (!matchStep(*node, step))
        return false;
    const size_t next = from + 1;
    // All steps have passed. The leftmost step's combinator has no step to lead to and counts only
    // with an anchor, for the relative selector of ":has".
    if (next == selector.steps.size())
        return !anchor || standsTo(*node, step.combinator, *anchor);
    // The subject's step is tried once per candidate; the later ones are
    // where backtracking comes back to the same node again and again.
    const bool remember = from > 0;
    // Failures are remembered for as long as the matcher lives, by the addresses of node, selector
    // and anchor. The tree, its states and the selectors must therefore stay as they are while one
    // matcher is in use.
    const Attempt attempt{&selector, from, node, anchor};
    if (remember && m_failed.contains(attempt))
        return false;
    bool matched = false;
    switch (step.combinator) {
    case Combinator::Descendant:
        // The nearest fitting ancestor may be the wrong one. For ".a > .b .c", a ".b" whose parent
        // is not ".a" fails at the next step, and the loop goes on to a ".b" further up.
        for (const HtmlTreeNode* above = node->parentNode(); above && !matched; above = above->parentNode())
            matched = matchSteps(above, selector, next, anchor);
        break;
    case Combinator::Child: matched = matchSteps(node->parentNode(), selector, next, anchor); break;
    case Combinator::Adjacent: matched = matchSteps(previousElementSibling(*node), selector, next, anchor); break;
    case Combinator::Sibling:
        for (const HtmlTreeNode* before = previousElementSibling(*node); before && !matched; before = previousElementSibling(*before))
            matched = matchSteps(before, selector, next, anchor);
        break;
    }
    if (!matched && remember)
        m_failed.insert(attempt);
    return matched;
}

bool SelectorMatcher::matchPseudo(const HtmlTreeNode& node, const PseudoClass& pseudo)
{
    const bool hasParent = node.parentNode() != nullptr;
    switch (pseudo.kind) {
    case PseudoKind::Hover: return node.isHovered();
    case PseudoKind::Focus: return node.isFocused();
    case PseudoKind::Active: return node.isActive();
    // The walk starts at the node itself, so a focused element matches as well as one that holds
    // the focus further down.
    case PseudoKind::FocusWithin: return anyElementBelow({&node}, [](const HtmlTreeNode& element) { return element.isFocused(); });
    case PseudoKind::Disabled: return node.hasAttr("disabled") || isTrueFlag(node.findAttr("aria-disabled"));
    case PseudoKind::Enabled: return !node.hasAttr("disabled") && !isTrueFlag(node.findAttr("aria-disabled"));
    case PseudoKind::Checked: return isTrueFlag(node.findAttr("aria-checked")) || node.hasAttr("checked");
    case PseudoKind::Root: return !hasParent;
    case PseudoKind::Scope: return t_queryScope == &node;
    // A node without a parent reports position 1 of 1, so without the hasParent test a root would
    // count as a first, last and only child.
    case PseudoKind::FirstChild: return hasParent && node.elementPosition() == 1;
    case PseudoKind::LastChild: return hasParent && node.elementPosition() == node.elementCountOfParent();
    case PseudoKind::OnlyChild: return hasParent && node.elementCountOfParent() == 1;
    case PseudoKind::FirstOfType: return hasParent && node.typePosition() == 1;
    case PseudoKind::LastOfType: return hasParent && node.typePosition() == node.typeCountOfParent();
    case PseudoKind::OnlyOfType: return hasParent && node.typeCountOfParent() == 1;
    case PseudoKind::Empty: return isEmptyElement(node);
    case PseudoKind::NthChild: return pseudo.nth.matches(node.elementPosition());
    // Turns the position around to count from the end: the second of 5 elements gives 5 - 2 + 1 =
    // 4, the last gives 1.
    case PseudoKind::NthLastChild: return pseudo.nth.matches(int64_t{node.elementCountOfParent()} - node.elementPosition() + 1);
    case PseudoKind::NthOfType: return pseudo.nth.matches(node.typePosition());
    case PseudoKind::NthLastOfType: return pseudo.nth.matches(int64_t{node.typeCountOfParent()} - node.typePosition() + 1);
    // Each argument is a full selector matched with this node as its subject, so its further steps
    // may look at ancestors and siblings. With no arguments this answers true, and the Is case
    // below false.
    case PseudoKind::Not:
        return std::none_of(pseudo.arguments.begin(), pseudo.arguments.end(),
            [&](const CompiledSelectorPtr& argument) { return matches(node, *argument); });
    case PseudoKind::Is:
        return std::any_of(pseudo.arguments.begin(), pseudo.arguments.end(),
            [&](const CompiledSelectorPtr& argument) { return matches(node, *argument); });
    case PseudoKind::Has: return !pseudo.arguments.empty() && matchHas(node, *pseudo.arguments.front());
    case PseudoKind::Nothing: return false;
    }
    return false;
}

bool SelectorMatcher::matchHas(const HtmlTreeNode& subject, const CompiledSelector& relative)
{
    // What the relative selector can reach: the subject's subtree, or for
    // "+" and "~" its later siblings and their subtrees.
    std::vector<const HtmlTreeNode*> roots;
    // The last step is the leftmost one, and its combinator is the one that ties the selector to
    // the subject. The selector must have at least one step, as nothing here checks for an empty
    // list.
    const Combinator leading = relative.steps.back().combinator;
    if (leading == Combinator::Descendant || leading == Combinator::Child) {
        roots = elementChildren(subject);
    } else {
        // Even for "+" all later siblings are needed: in ":has(+ a ~ b)" only "a" is next to the
        // subject, while "b" may be any sibling after it.
        for (const HtmlTreeNode* sibling = nextElementSibling(subject); sibling; sibling = nextElementSibling(*sibling))
            roots.push_back(sibling);
    }
    // The walk takes its nodes from the back.
    std::reverse(roots.begin(), roots.end());
    // Each element reached is tried as the rightmost step, and matchSteps works back from it until
    // standsTo compares the leftmost match with the subject.
    return anyElementBelow(std::move(roots), [&](const HtmlTreeNode& element) { return matchSteps(&element, relative, 0, &subject); });
}

// The failures remembered go with the matcher at the end of the call. A caller that tests many
// nodes against one selector keeps them by using a single SelectorMatcher instead.
bool matchSelectorSteps(const HtmlTreeNode& node, const CompiledSelector& selector, size_t from)
{
    return SelectorMatcher().matches(node, selector, from);
}

const HtmlTreeNode* queryScopeNode()
{
    return t_queryScope;
}

// The scope found is kept in the object, so scopes nest. They must end in the reverse order of
// their making and on the thread that made them, or a wrong scope is put back.
QueryScope::QueryScope(const HtmlTreeNode* scope) : m_previous(t_queryScope)
{
    t_queryScope = scope;
}

QueryScope::~QueryScope()
{
    t_queryScope = m_previous;
}

}
