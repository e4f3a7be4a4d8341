#include "htmlquery.h"

#include "htmlnodeindex.h"
#include "htmlselectorcache.h"
#include "htmlselectormatcher.h"

#include <algorithm>
#include <unordered_set>

namespace html {

namespace {

HtmlTreeNodePtr sharedNode(const HtmlTreeNode& node)
{
    return std::const_pointer_cast<HtmlTreeNode>(node.shared_from_this());
}

// Pre-order, which is document order.
void walkSubtree(const HtmlTreeNode& top, bool withText, const HtmlTreeNode* scope, std::vector<const HtmlTreeNode*>& found)
{
    std::vector<const HtmlTreeNode*> pending{&top};
    while (!pending.empty()) {
        const HtmlTreeNode* node = pending.back();
        pending.pop_back();
        const bool text = withText && node->getNodeType() == HtmlNodeType::Text;
        if ((node->isElement() || text) && (!scope || node->isWithin(*scope)))
            found.push_back(node);
        const HtmlTreeNodes& children = node->getChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(child->get());
    }
}

// Appends the live elements of the entries that lie within the scope;
// whether it appended any.
bool takeEntries(const HtmlNodeIndex::Entries* entries, const HtmlTreeNode* scope, std::vector<const HtmlTreeNode*>& found)
{
    if (!entries)
        return false;
    const size_t before = found.size();
    for (const HtmlNodeIndex::Entry& entry : *entries) {
        if (!entry.weak.expired() && entry.node->isElement() && (!scope || entry.node->isWithin(*scope)))
            found.push_back(entry.node);
    }
    return found.size() > before;
}

HtmlTreeNodes liveNodes(const HtmlNodeIndex::Entries* entries)
{
    HtmlTreeNodes nodes;
    if (!entries)
        return nodes;
    for (const HtmlNodeIndex::Entry& entry : *entries) {
        if (std::shared_ptr<const HtmlTreeNode> node = entry.weak.lock())
            nodes.push_back(std::const_pointer_cast<HtmlTreeNode>(std::move(node)));
    }
    return nodes;
}

bool isSelectorSeparatorFree(std::string_view selectorList)
{
    return selectorList.find(',') == std::string_view::npos;
}

// Runs each compiled selector of the list over the candidates, with one
// matcher and the query scope set to the node: `start` hears of each
// selector that compiles to something, then `take` receives each of its
// matches and answers whether to go on.
template<typename Start, typename Take>
void forEachMatch(const HtmlTreeNode& node, std::string_view selectorList, Start&& start, Take&& take)
{
    const std::vector<std::string_view> selectors = splitSelectors(selectorList);
    if (selectors.empty())
        return;
    const QueryScope scope(&node);
    SelectorMatcher matcher;
    // Held to the end of the query: the cache may let go of them meanwhile,
    // and the matcher remembers its failures by their addresses.
    std::vector<CompiledSelectorPtr> held;
    held.reserve(selectors.size());
    std::vector<const HtmlTreeNode*> candidates;
    for (const std::string_view selector : selectors) {
        const CompiledSelectorPtr& compiled = held.emplace_back(getCachedSelector(selector));
        if (compiled->empty())
            continue;
        start();
        candidates.clear();
        collectCandidates(node, *compiled, candidates);
        const HtmlTreeNode* previous = nullptr;
        for (const HtmlTreeNode* candidate : candidates) {
            if (candidate == &node || candidate == previous)
                continue;
            previous = candidate;
            if (matcher.matches(*candidate, *compiled) && !take(*candidate))
                return;
        }
    }
}

} // namespace

void collectCandidates(const HtmlTreeNode& query, const CompiledSelector& selector, std::vector<const HtmlTreeNode*>& candidates)
{
    if (selector.empty())
        return;
    const SelectorStep& subject = selector.steps.front();
    const HtmlTreeNode* scope = queryScopeNode();
    if (subject.nodeMode) {
        walkSubtree(query, true, scope == &query ? nullptr : scope, candidates);
        return;
    }
    const HtmlTreeNode& root = query.rootNode();
    const HtmlNodeIndex* index = root.getIndex();
    // Every element of the tree lies within its root.
    const HtmlTreeNode* within = scope == &root ? nullptr : scope;
    // A tree that never gained a child since it was taken out of another
    // has no index: it is walked.
    if (!subject.id.empty() && index) {
        const HtmlTreeNode* element = lookUpId(index, subject.id);
        if (element && element->isElement() && (!within || element->isWithin(*within)))
            candidates.push_back(element);
        return;
    }
    if (!subject.classes.empty() && index) {
        const size_t before = candidates.size();
        if (takeEntries(index->findClass(subject.classes.front()), within, candidates)) {
            if (!subject.tag.empty()) {
                const auto other = [&](const HtmlTreeNode* node) { return node->getTag() != subject.tag; };
                candidates.erase(
                    std::remove_if(candidates.begin() + static_cast<std::ptrdiff_t>(before), candidates.end(), other), candidates.end());
            }
            return;
        }
    }
    if (!subject.tag.empty() && index && takeEntries(index->findTag(subject.tag), within, candidates))
        return;
    walkSubtree(query, false, nullptr, candidates);
}

std::vector<HtmlTreeNodes> selectGroups(const HtmlTreeNode& node, std::string_view selectorList)
{
    std::vector<HtmlTreeNodes> groups;
    forEachMatch(
        node, selectorList, [&] { groups.emplace_back(); },
        [&](const HtmlTreeNode& match) {
            groups.back().push_back(sharedNode(match));
            return true;
        });
    return groups;
}

HtmlTreeNodes selectAll(const HtmlTreeNode& node, std::string_view selectorList)
{
    HtmlTreeNodes found;
    // A node that matches several selectors of a list comes once, with the
    // first; a single selector never gives a node twice.
    const bool single = isSelectorSeparatorFree(selectorList);
    std::unordered_set<const HtmlTreeNode*> seen;
    forEachMatch(
        node, selectorList, [] {},
        [&](const HtmlTreeNode& match) {
            if (single || seen.insert(&match).second)
                found.push_back(sharedNode(match));
            return true;
        });
    return found;
}

HtmlTreeNodePtr selectFirst(const HtmlTreeNode& node, std::string_view selectorList)
{
    HtmlTreeNodePtr first;
    forEachMatch(
        node, selectorList, [] {},
        [&](const HtmlTreeNode& match) {
            first = sharedNode(match);
            return false;
        });
    return first;
}

const HtmlTreeNode* lookUpId(const HtmlNodeIndex* index, std::string_view id)
{
    return index ? index->findId(id) : nullptr;
}

HtmlTreeNodes lookUpClass(const HtmlNodeIndex* index, std::string_view token)
{
    return index ? liveNodes(index->findClass(token)) : HtmlTreeNodes();
}

HtmlTreeNodes lookUpTag(const HtmlNodeIndex* index, std::string_view lowerTag)
{
    return index ? liveNodes(index->findTag(lowerTag)) : HtmlTreeNodes();
}

}
