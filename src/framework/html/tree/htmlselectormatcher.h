#pragma once

// Matching of nodes against compiled selectors: from the subject towards the
// left, trying every parent or earlier sibling that a combinator allows
// (full backtracking). One matcher serves one query and remembers the
// (node, step) pairs that failed there, so that a selector of many
// descendant steps over a deep tree costs a polynomial time, not an
// exponential one.
//
// The ":scope" pseudo-class reads the calling thread's query scope, which a
// query sets to the node it runs on for its duration (QueryScope).

#include "htmlselector.h"

#include <cstddef>
#include <unordered_set>

namespace html {

class HtmlTreeNode;

class SelectorMatcher
{
public:
    bool matches(const HtmlTreeNode& node, const CompiledSelector& selector, size_t from = 0)
    {
        return matchSteps(&node, selector, from, nullptr);
    }
    bool matchStep(const HtmlTreeNode& node, const SelectorStep& step);

private:
    struct Attempt
    {
        const CompiledSelector* selector;
        size_t from;
        const HtmlTreeNode* node;
        const HtmlTreeNode* anchor;
        bool operator==(const Attempt&) const = default;
    };
    struct AttemptHash
    {
        size_t operator()(const Attempt& attempt) const;
    };

    // With an anchor, the selector is relative (the argument of ":has"):
    // its leftmost step must stand to the anchor as the combinator written
    // before it says.
    bool matchSteps(const HtmlTreeNode* node, const CompiledSelector& selector, size_t from, const HtmlTreeNode* anchor);
    bool matchPseudo(const HtmlTreeNode& node, const PseudoClass& pseudo);
    bool matchHas(const HtmlTreeNode& subject, const CompiledSelector& relative);

    std::unordered_set<Attempt, AttemptHash> m_failed;
};

// Whether the node matches the selector from step `from`, with a matcher of
// its own.
bool matchSelectorSteps(const HtmlTreeNode& node, const CompiledSelector& selector, size_t from = 0);

// The query scope of the calling thread, while one is set.
const HtmlTreeNode* queryScopeNode();

// Sets the calling thread's query scope for its lifetime; the scope it
// found comes back after it.
class QueryScope
{
public:
    explicit QueryScope(const HtmlTreeNode* scope);
    ~QueryScope();
    QueryScope(const QueryScope&) = delete;
    QueryScope& operator=(const QueryScope&) = delete;

private:
    const HtmlTreeNode* m_previous;
};

}
