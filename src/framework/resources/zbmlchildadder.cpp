#include "zbmlchildadder.h"

#include "zbmlnode.h"

#include <algorithm>

// The present children were added under the rule, so that the index can be
// built from them as they stand, and only once a tagged child needs it.
ZBMLChildAdder::ZBMLChildAdder(ZBMLNode& node) : m_node(&node)
{
    const size_t walked = std::min(kIndexFrom, node.m_children.size());
    for (size_t i = 0; i < walked; ++i)
        this->walked(i);
}

ZBMLChildAdder::~ZBMLChildAdder() = default;

void ZBMLChildAdder::add(ZBMLNodePtr child)
{
    ZBMLNodeList& children = m_node->m_children;
    // Most parents have a handful of children; growing one by one would cost
    // several allocations for each of them.
    if (children.empty())
        children.reserve(8);
    if (child->m_tag.empty()) {
        if (!m_indexed && children.size() < kIndexFrom)
            m_walked[children.size()] = {};
        children.push_back(std::move(child));
        return;
    }
    if (!m_indexed) {
        if (children.size() < kIndexFrom) {
            addByWalk(child);
            return;
        }
        buildIndex();
    }

    const auto [entry, inserted] = m_tags.try_emplace(child->m_tag);
    TagPositions& tagPositions = entry->second;
    if (inserted || (!tagPositions.unique && !child->m_unique)) {
        tagPositions.positions.push_back(children.size());
        tagPositions.unique = child->m_unique;
        children.push_back(std::move(child));
        return;
    }
    // The key views the tag of the child at positions[0], which is replaced.
    auto handle = m_tags.extract(entry);
    replace(handle.mapped(), std::move(child));
    handle.key() = children[handle.mapped().positions.front()]->m_tag;
    m_tags.insert(std::move(handle));
}

// Few children: a walk costs less than an index.
void ZBMLChildAdder::addByWalk(ZBMLNodePtr& child)
{
    ZBMLNodeList& children = m_node->m_children;
    const std::string_view tag = child->m_tag;
    const bool unique = child->m_unique;
    const size_t count = children.size();
    // Most tags differ in their length.
    const auto matches = [&](const WalkedChild& walked) {
        return walked.tag.size() == tag.size() && (walked.unique || unique) && walked.tag == tag;
    };
    size_t match = 0;
    while (match < count && !matches(m_walked[match]))
        ++match;
    if (match == count) {
        // Field by field: a whole entry built on the stack and copied was
        // read back in one load from two smaller stores, which stalled.
        m_walked[count].tag = tag;
        m_walked[count].unique = unique;
        children.push_back(std::move(child));
        return;
    }
    TagPositions tagPositions;
    for (size_t i = 0; i < count; ++i) {
        if (m_walked[i].tag == tag)
            tagPositions.positions.push_back(i);
    }
    // The match is the first of its tag: a unique child is alone with it.
    for (size_t i = 1; i < tagPositions.positions.size(); ++i)
        m_walked[tagPositions.positions[i]] = {};
    replace(tagPositions, std::move(child));
    walked(tagPositions.positions.front());
}

// Describes the child at `position` (below kIndexFrom) as it now stands.
void ZBMLChildAdder::walked(size_t position)
{
    const ZBMLNodePtr& child = m_node->m_children[position];
    m_walked[position] = child ? WalkedChild{child->m_tag, child->m_unique} : WalkedChild{};
}

void ZBMLChildAdder::buildIndex()
{
    const ZBMLNodeList& children = m_node->m_children;
    for (size_t i = 0; i < children.size(); ++i) {
        if (!children[i] || children[i]->m_tag.empty())
            continue;
        TagPositions& tagPositions = m_tags[children[i]->m_tag];
        tagPositions.positions.push_back(i);
        tagPositions.unique = children[i]->m_unique;
    }
    m_indexed = true;
}

// The first child of the tag gives way to the new one, which becomes unique
// and alone with its tag.
void ZBMLChildAdder::replace(TagPositions& tagPositions, ZBMLNodePtr child)
{
    ZBMLNodeList& children = m_node->m_children;
    ZBMLNodePtr& slot = children[tagPositions.positions.front()];
    child->setUnique(true);
    if (slot->hasChildren() && child->hasChildren()) {
        adoptChildren(*slot, *child);
        ++m_folds;
    }
    slot = std::move(child);

    for (size_t i = 1; i < tagPositions.positions.size(); ++i)
        children[tagPositions.positions[i]] = nullptr;
    m_hasHoles = m_hasHoles || tagPositions.positions.size() > 1;
    tagPositions.positions.resize(1);
    // A fold gives the replacing child the old child's flag.
    tagPositions.unique = slot->m_unique;
}

// The replacing child takes the old child's value and flags, and the old
// child's children followed by its own under the rule.
void ZBMLChildAdder::adoptChildren(ZBMLNode& oldChild, ZBMLNode& newChild)
{
    ZBMLNodeList ownChildren = std::move(newChild.m_children);
    newChild.m_children = std::move(oldChild.m_children);
    oldChild.m_children.clear();
    ZBMLChildAdder adder(newChild);
    for (ZBMLNodePtr& child : ownChildren)
        adder.add(std::move(child));
    adder.finish();

    newChild.takeText(newChild.m_value, newChild.m_valueHome, oldChild, oldChild.m_value, oldChild.m_valueHome);
    newChild.setUnique(oldChild.m_unique);
    newChild.setNull(oldChild.m_null);
}

void ZBMLChildAdder::finish()
{
    m_tags.clear();
    m_indexed = false;
    if (m_hasHoles)
        std::erase(m_node->m_children, nullptr);
    m_hasHoles = false;
}
