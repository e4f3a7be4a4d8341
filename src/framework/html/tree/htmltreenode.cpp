/*
 * Implements the nodes of the HTML tree: their links, attributes, styles, text and lookups. A
 * parent owns its children through shared pointers, while the links to parent and siblings are raw
 * pointers that insertChild and the removing methods keep in step with the child lists. The index
 * behind the id, class and tag lookups hangs on the root, so a change anywhere below climbs there
 * to add or take out the subtree concerned. Changes to a child list also drop the cached sibling
 * positions, which are counted again when next asked for. Many methods call sharedSelf and so need
 * the node to be held by a shared pointer.
 */
#include "htmltreenode.h"

#include "htmlnodeindex.h"
#include "htmlquery.h"
#include "htmlserializer.h"

#include <framework/core/string.h>
#include <framework/html/style/htmlwhitespace.h>
#include <framework/ui/widget/uiwidget.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace html {

namespace {

// The category of m_computedStyles that getStyle reads before the others.
constexpr std::string_view kPlainStyles = "styles";

// Looks for ASCII capitals only. It spares the lookups below a lowered copy when the name is in
// lower case already.
bool hasCapital(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string lowerCased(std::string_view text)
{
    std::string lowered(text);
    stdext::tolower(lowered);
    return lowered;
}

void clearLinks(HtmlTreeNode*& parent, HtmlTreeNode*& previous, HtmlTreeNode*& next)
{
    parent = nullptr;
    previous = nullptr;
    next = nullptr;
}

} // namespace

HtmlTreeNode::HtmlTreeNode(HtmlNodeType type) : m_type(type) {}

HtmlTreeNode::~HtmlTreeNode()
{
    // A child whose last owner was this node goes with it, after its own
    // children were moved here; one that lives on loses its links to nodes
    // that are going.
    HtmlTreeNodes pending = std::move(m_children);
    m_children.clear();
    // Works through the descendants in a loop, so that dropping a deep tree does not nest one
    // destructor call per level.
    while (!pending.empty()) {
        HtmlTreeNodePtr node = std::move(pending.back());
        pending.pop_back();
        clearLinks(node->m_parent, node->m_previousSibling, node->m_nextSibling);
        // A count of 1 means that the local pointer is the last owner. The node's children move to
        // the list before it dies at the end of this pass, so its own destructor finds none. A
        // node with other owners keeps its children and goes on as a root.
        if (node.use_count() == 1) {
            for (HtmlTreeNodePtr& child : node->m_children)
                pending.push_back(std::move(child));
            node->m_children.clear();
        }
    }
}

// The tag is stored as given. getElementsByTagName lowers the tag it is asked for, and matchStep
// compares letter for letter.
HtmlTreeNodePtr HtmlTreeNode::createElement(std::string_view tag)
{
    HtmlTreeNodePtr node = create(HtmlNodeType::Element);
    node->m_tag = tag;
    return node;
}

HtmlTreeNodePtr HtmlTreeNode::createText(std::string_view text)
{
    HtmlTreeNodePtr node = create(HtmlNodeType::Text);
    node->m_text = text;
    return node;
}

// The name must be in lower case already. Null means that the attribute is missing, which an empty
// value does not; the pointer holds only until the attribute is removed.
const std::string* HtmlTreeNode::findAttr(std::string_view lowerName) const
{
    const auto it = m_attributes.find(lowerName);
    return it == m_attributes.end() ? nullptr : &it->second;
}

// A missing attribute and an empty one both give an empty string; hasAttr tells them apart.
std::string HtmlTreeNode::getAttr(std::string_view name) const
{
    const std::string* value = hasCapital(name) ? findAttr(lowerCased(name)) : findAttr(name);
    return value ? *value : std::string();
}

bool HtmlTreeNode::hasAttr(std::string_view name) const
{
    return (hasCapital(name) ? findAttr(lowerCased(name)) : findAttr(name)) != nullptr;
}

// Lowers the name before storing it, which is what lets findAttr search without lowering. A value
// already there is replaced.
void HtmlTreeNode::setAttr(std::string_view name, std::string value)
{
    m_attributes.insert_or_assign(lowerCased(name), std::move(value));
}

bool HtmlTreeNode::removeAttr(std::string_view name)
{
    // The lowered string lives until the end of this statement, just long enough for find to read
    // the view of it.
    const auto it = m_attributes.find(hasCapital(name) ? std::string_view(lowerCased(name)) : name);
    if (it == m_attributes.end())
        return false;
    m_attributes.erase(it);
    return true;
}

// Joins text in document order, an element's own text before that of its children. Comments and
// declarations add nothing and give an empty string when asked directly.
std::string HtmlTreeNode::getText() const
{
    if (m_type != HtmlNodeType::Element)
        return m_type == HtmlNodeType::Text ? m_text : std::string();
    std::string text;
    std::vector<const HtmlTreeNode*> pending{this};
    while (!pending.empty()) {
        const HtmlTreeNode* node = pending.back();
        pending.pop_back();
        if (node->m_type == HtmlNodeType::Text)
            text += node->m_text;
        if (node->m_type != HtmlNodeType::Element)
            continue;
        text += node->m_text;
        for (auto child = node->m_children.rbegin(); child != node->m_children.rend(); ++child)
            pending.push_back(child->get());
    }
    return text;
}

void HtmlTreeNode::setInlineStyle(std::string_view property, std::string_view value)
{
    m_inlineStyles.insert_or_assign(std::string(property), std::string(value));
}

std::string HtmlTreeNode::applyWhiteSpace(UIWidget& widget, const std::string& text) const
{
    return HtmlWhiteSpace::apply(widget, *this, text);
}

// Inline styles win, then the plain category, then the state categories. Among those the first by
// name that has the property decides: with a value in both "active" and "hover", the one in
// "active" is returned.
std::string HtmlTreeNode::getStyle(std::string_view property) const
{
    if (const auto it = m_inlineStyles.find(property); it != m_inlineStyles.end())
        return it->second;
    if (const auto plain = m_computedStyles.find(kPlainStyles); plain != m_computedStyles.end()) {
        if (const auto it = plain->second.find(property); it != plain->second.end())
            return it->second.value;
    }
    // The state categories by name, so that the answer does not depend on
    // the order of the hash map.
    const std::string* firstCategory = nullptr;
    const std::string* value = nullptr;
    for (const auto& [category, properties] : m_computedStyles) {
        // Once a value is found, only a category whose name sorts before the one it came from can
        // replace it.
        if (category == kPlainStyles || (firstCategory && *firstCategory < category))
            continue;
        if (const auto it = properties.find(property); it != properties.end()) {
            firstCategory = &category;
            value = &it->second.value;
        }
    }
    return value ? *value : std::string();
}

// Throws std::bad_weak_ptr when no shared pointer holds the node. The cast drops const because
// queries are const but hand out nodes that can be changed.
HtmlTreeNodePtr HtmlTreeNode::sharedSelf() const
{
    return std::const_pointer_cast<HtmlTreeNode>(shared_from_this());
}

// Locking the weak reference gives null, not an exception, when no shared pointer holds the parent
// any more, as while it is being destroyed. The sibling getters work the same way.
HtmlTreeNodePtr HtmlTreeNode::getParent() const
{
    return m_parent ? m_parent->weak_from_this().lock() : nullptr;
}

HtmlTreeNodePtr HtmlTreeNode::getPreviousSibling() const
{
    return m_previousSibling ? m_previousSibling->weak_from_this().lock() : nullptr;
}

HtmlTreeNodePtr HtmlTreeNode::getNextSibling() const
{
    return m_nextSibling ? m_nextSibling->weak_from_this().lock() : nullptr;
}

const HtmlTreeNode& HtmlTreeNode::rootNode() const
{
    const HtmlTreeNode* node = this;
    while (node->m_parent)
        node = node->m_parent;
    return *node;
}

HtmlTreeNodePtr HtmlTreeNode::getRoot() const
{
    // Called only for its check: a node that no shared pointer holds throws here, even if its root
    // is held.
    sharedSelf();
    return rootNode().sharedSelf();
}

// A node counts as within itself, which insertChild relies on to refuse a node as its own child.
bool HtmlTreeNode::isWithin(const HtmlTreeNode& other) const
{
    for (const HtmlTreeNode* node = this; node; node = node->m_parent) {
        if (node == &other)
            return true;
    }
    return false;
}

HtmlNodeIndex& HtmlTreeNode::ensureIndex()
{
    // A subtree taken out of a tree took no index along: one made for it
    // when it first gains a child holds what it had already as well.
    if (!m_index) {
        m_index = std::make_unique<HtmlNodeIndex>();
        // The flag is true because nothing follows a whole tree; insertChild answers the same
        // question for a subtree with isLastInDocument.
        m_index->indexSubtree(*this, true);
    }
    return *m_index;
}

// True when the node and each ancestor below the root is the last child of its parent, so that
// nothing follows its subtree. The node must already be in its parent's list.
bool HtmlTreeNode::isLastInDocument() const
{
    for (const HtmlTreeNode* node = this; node->m_parent; node = node->m_parent) {
        if (node->m_parent->m_children.back().get() != node)
            return false;
    }
    return true;
}

// Must run before the child enters m_children, as position refers to the list without it. With A
// and B in the list, position 1 links the child between them and position 2 puts it after B. The
// parent link is left to the caller.
void HtmlTreeNode::linkAt(HtmlTreeNode& child, size_t position)
{
    HtmlTreeNode* before = position > 0 ? m_children[position - 1].get() : nullptr;
    HtmlTreeNode* after = position < m_children.size() ? m_children[position].get() : nullptr;
    child.m_previousSibling = before;
    child.m_nextSibling = after;
    if (before)
        before->m_nextSibling = &child;
    if (after)
        after->m_previousSibling = &child;
}

void HtmlTreeNode::takeOutChild(size_t position)
{
    // Held here: the caller's reference may be the very entry erased.
    const HtmlTreeNodePtr child = m_children[position];
    // Done while the subtree is still linked. The index belongs to the root of the tree and may
    // not exist yet.
    if (HtmlNodeIndex* index = rootNode().m_index.get()) {
        const HtmlTreeNode* const tops[] = {child.get()};
        index->unindexSubtrees(tops);
    }
    if (child->m_previousSibling)
        child->m_previousSibling->m_nextSibling = child->m_nextSibling;
    if (child->m_nextSibling)
        child->m_nextSibling->m_previousSibling = child->m_previousSibling;
    clearLinks(child->m_parent, child->m_previousSibling, child->m_nextSibling);
    // A negative position makes elementPosition count anew, so no number from this parent can be
    // taken for one under the next.
    child->m_cachedPosition = child->m_cachedTypePosition = child->m_cachedTypeCount = -1;
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(position));
    resetCachedPositions();
}

void HtmlTreeNode::insertChild(const ::HtmlNodePtr& node, size_t index)
{
    // Keeps this node alive to the end of the call, and throws before anything has changed if no
    // shared pointer holds it.
    const HtmlTreeNodePtr self = sharedSelf();
    const auto child = std::dynamic_pointer_cast<HtmlTreeNode>(node);
    // Inside its own subtree the node would be its own ancestor.
    if (!child || isWithin(*child))
        return;
    // Taken out first, so index refers to the list without the child: moving A to 2 in A, B, C
    // leaves B, C and then gives B, C, A. The position is used unchecked, as a node with a parent
    // is always in that parent's list.
    if (HtmlTreeNode* oldParent = child->m_parent)
        oldParent->takeOutChild(*oldParent->findChild(*child));
    // Its elements are indexed under this tree's root from now on.
    child->m_index.reset();
    // Must come before the child is linked: an index made here takes in the whole tree, and would
    // hold the child already when indexSubtree adds it below.
    HtmlNodeIndex& rootIndex = const_cast<HtmlTreeNode&>(rootNode()).ensureIndex();
    // An index past the end appends.
    index = std::min(index, m_children.size());
    linkAt(*child, index);
    child->m_parent = this;
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), child);
    // Only now, with the parent link and the list both in place, can isLastInDocument give the
    // right answer.
    rootIndex.indexSubtree(*child, child->isLastInDocument());
    resetCachedPositions();
    // Whether the receiving element still owns its id may have changed.
    if (m_widget)
        m_widget->assignHtmlId();
}

// Only a direct child is removed; null or a node from elsewhere is ignored.
void HtmlTreeNode::removeChild(const ::HtmlNodePtr& child)
{
    if (!child)
        return;
    if (const std::optional<size_t> position = findChild(*child))
        takeOutChild(*position);
}

void HtmlTreeNode::removeAllChildren()
{
    if (m_children.empty())
        return;
    // Throws before anything is changed if no shared pointer holds this node.
    sharedSelf();
    if (HtmlNodeIndex* index = rootNode().m_index.get()) {
        std::vector<const HtmlTreeNode*> tops;
        tops.reserve(m_children.size());
        for (const HtmlTreeNodePtr& child : m_children)
            tops.push_back(child.get());
        // One call for all the children, before their links are cleared.
        index->unindexSubtrees(tops);
    }
    // The local list keeps the children alive while their links are cleared. Those held nowhere
    // else are destroyed when it goes out of scope.
    const HtmlTreeNodes children = std::move(m_children);
    m_children.clear();
    for (const HtmlTreeNodePtr& child : children) {
        clearLinks(child->m_parent, child->m_previousSibling, child->m_nextSibling);
        child->m_cachedPosition = child->m_cachedTypePosition = child->m_cachedTypeCount = -1;
    }
    m_cachedElementCount = -1;
}

// Takes many children out in one pass over the list, instead of a search and an erase for each.
// Entries that are not direct children of this node are skipped.
void HtmlTreeNode::removeChildren(const NodeList& children)
{
    std::vector<const HtmlTreeNode*> leaving;
    leaving.reserve(children.size());
    for (const ::HtmlNodePtr& child : children) {
        const auto* node = dynamic_cast<const HtmlTreeNode*>(child.get());
        if (node && node->m_parent == this)
            leaving.push_back(node);
    }
    if (leaving.empty())
        return;
    // Held until the links are mended: the children list may hold the last
    // reference.
    const HtmlTreeNodePtr self = sharedSelf();
    if (HtmlNodeIndex* index = rootNode().m_index.get())
        index->unindexSubtrees(leaving);
    // Sorted by address for the binary search in isLeaving; the order among the siblings plays no
    // part.
    std::sort(leaving.begin(), leaving.end());
    const auto isLeaving = [&](const HtmlTreeNodePtr& child) { return std::binary_search(leaving.begin(), leaving.end(), child.get()); };
    HtmlTreeNodes taken;
    taken.reserve(leaving.size());
    // Links the staying children to each other. With B and C leaving A, B, C, D, D gets A as its
    // previous sibling and A gets D as its next.
    HtmlTreeNode* previous = nullptr;
    for (const HtmlTreeNodePtr& child : m_children) {
        if (isLeaving(child)) {
            taken.push_back(child);
            continue;
        }
        child->m_previousSibling = previous;
        if (previous)
            previous->m_nextSibling = child.get();
        previous = child.get();
    }
    // The last one staying may still point at a node that leaves.
    if (previous)
        previous->m_nextSibling = nullptr;
    std::erase_if(m_children, isLeaving);
    // The entries in taken own these nodes, so they are still alive here although the child list
    // has let go of them.
    for (const HtmlTreeNodePtr& child : taken) {
        clearLinks(child->m_parent, child->m_previousSibling, child->m_nextSibling);
        child->m_cachedPosition = child->m_cachedTypePosition = child->m_cachedTypeCount = -1;
    }
    resetCachedPositions();
}

void HtmlTreeNode::remove()
{
    // The parent's list may hold the last reference, so without this one the node could be
    // destroyed inside its own method.
    const HtmlTreeNodePtr self = sharedSelf();
    if (m_parent)
        m_parent->takeOutChild(*m_parent->findChild(*this));
}

// Compares addresses and takes time linear in the number of children.
std::optional<size_t> HtmlTreeNode::findChild(const ::HtmlNode& child) const
{
    const auto it = std::find_if(m_children.begin(), m_children.end(), [&](const HtmlTreeNodePtr& node) { return node.get() == &child; });
    if (it == m_children.end())
        return std::nullopt;
    return static_cast<size_t>(it - m_children.begin());
}

void HtmlTreeNode::resetCachedPositions() const
{
    // The children's positions count only while this count does (see
    // elementPosition): forgetting it forgets them all, in constant time,
    // which keeps a list grown child by child linear.
    m_cachedElementCount = -1;
}

// For the children p, text, b, p the positions are 1, 0, 2, 3, the positions by type 1, 0, 1, 2
// and the type counts 2, 0, 1, 2, with 3 elements in all.
void HtmlTreeNode::computeCachedPositions() const
{
    std::unordered_map<std::string_view, int32_t> ofTag;
    int32_t elements = 0;
    for (const HtmlTreeNodePtr& child : m_children) {
        // Other kinds are marked counted as well, at position 0.
        const bool element = child->isElement();
        child->m_cachedPosition = element ? ++elements : 0;
        child->m_cachedTypePosition = element ? ++ofTag[child->m_tag] : 0;
    }
    // Needs a second pass, as the totals by tag are complete only after the first.
    for (const HtmlTreeNodePtr& child : m_children)
        child->m_cachedTypeCount = child->isElement() ? ofTag[child->m_tag] : 0;
    // A count of 0 or more marks the children's positions as valid.
    m_cachedElementCount = elements;
}

// Counts from 1 among the element siblings; a node without a parent gets 1, and one that is not an
// element but has a parent gets 0. The first call after a change counts all the siblings and later
// ones read the cache. Though const, it writes to the nodes, so threads must not ask for positions
// in one tree at the same time.
int32_t HtmlTreeNode::elementPosition() const
{
    if (!m_parent)
        return 1;
    if (m_cachedPosition < 0 || m_parent->m_cachedElementCount < 0)
        m_parent->computeCachedPositions();
    return m_cachedPosition;
}

int32_t HtmlTreeNode::elementCountOfParent() const
{
    if (!m_parent)
        return 1;
    // Called for its effect: it fills the parent's count and this node's type numbers if they are
    // out of date. The two methods below do the same.
    elementPosition();
    return m_parent->m_cachedElementCount;
}

int32_t HtmlTreeNode::typePosition() const
{
    if (!m_parent)
        return 1;
    elementPosition();
    return m_cachedTypePosition;
}

int32_t HtmlTreeNode::typeCountOfParent() const
{
    if (!m_parent)
        return 1;
    elementPosition();
    return m_cachedTypeCount;
}

std::string HtmlTreeNode::toHtml() const
{
    return serializeHtml(*this);
}

::HtmlNodePtr HtmlTreeNode::querySelector(std::string_view selectorList) const
{
    // The temporary shared pointer holds this node until the query is done.
    return selectFirst(*sharedSelf(), selectorList);
}

std::vector<HtmlTreeNode::NodeList> HtmlTreeNode::querySelectorLists(std::string_view selectorList) const
{
    std::vector<NodeList> lists;
    // Moves each group into a list of the base pointer type, keeping the order of the groups and
    // of the nodes in them.
    for (HtmlTreeNodes& group : selectGroups(*sharedSelf(), selectorList))
        lists.emplace_back(std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
    return lists;
}

HtmlTreeNodes HtmlTreeNode::querySelectorAll(std::string_view selectorList) const
{
    return selectAll(*sharedSelf(), selectorList);
}

// Searches the whole tree from its root, not just the part below this node, as do the class and
// tag lookups.
HtmlTreeNodePtr HtmlTreeNode::getElementById(std::string_view id) const
{
    const HtmlTreeNode* element = lookUpId(getRoot()->getIndex(), id);
    return element ? element->sharedSelf() : nullptr;
}

// Tells whether a lookup of the id gives this very element, so another element with the same id
// gets false. It goes through rootNode, not getRoot, and so does not need the node to be held by a
// shared pointer.
bool HtmlTreeNode::indexesId(std::string_view id, const ::HtmlNode& element) const
{
    return lookUpId(rootNode().getIndex(), id) == &element;
}

HtmlTreeNodes HtmlTreeNode::getElementsByClassName(std::string_view token) const
{
    return lookUpClass(getRoot()->getIndex(), token);
}

HtmlTreeNodes HtmlTreeNode::getElementsByTagName(std::string_view tag) const
{
    // The lowered copy lives until the lookup returns, so the view passed in stays valid
    // throughout it.
    return lookUpTag(getRoot()->getIndex(), hasCapital(tag) ? std::string_view(lowerCased(tag)) : tag);
}

}
