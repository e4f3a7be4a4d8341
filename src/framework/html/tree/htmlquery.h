#pragma once

// The selector queries over a node's subtree, and the lookups over the
// indexes of a tree's root. Every result is in document order; a query
// never returns the node it runs on.

#include "htmltreenode.h"

#include <string_view>
#include <vector>

namespace html {

struct CompiledSelector;

// The matches of each selector of the list, a group each (selectors that
// compile to nothing have none); within a group each node once.
std::vector<HtmlTreeNodes> selectGroups(const HtmlTreeNode& node, std::string_view selectorList);
// The groups one after the other, each node once.
HtmlTreeNodes selectAll(const HtmlTreeNode& node, std::string_view selectorList);
// The first match of the first selector that has any.
HtmlTreeNodePtr selectFirst(const HtmlTreeNode& node, std::string_view selectorList);

// The nodes that can match the selector in the subtree of `query`: from the
// root's index by the subject's id, else its first class, else its tag, and
// from a walk of the subtree when none of them gives any (text nodes
// included in node mode). In document order; a node may come twice in a
// row (an element that lists a class twice).
void collectCandidates(const HtmlTreeNode& query, const CompiledSelector& selector, std::vector<const HtmlTreeNode*>& candidates);

const HtmlTreeNode* lookUpId(const HtmlNodeIndex* index, std::string_view id);
HtmlTreeNodes lookUpClass(const HtmlNodeIndex* index, std::string_view token);
HtmlTreeNodes lookUpTag(const HtmlNodeIndex* index, std::string_view lowerTag);

}
