#pragma once

#include "zbmldeclarations.h"

#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

// Adds children to one node under the override rule of ZBMLNode::addChild,
// in constant time a child: it keeps, for each tag among the children, where
// the children of that tag are. addChild itself walks the earlier children
// for every new one, which makes a node with many children quadratic to
// build.
//
// NOTE: only for a node that nothing else holds or changes while the adder
// works on it, nor its children or anything below them (a tree being parsed
// or cloned): a child that an override replaces gives its children to the
// one that replaces it, where addChild would fold copies of them.
// Replaced children leave holes in the list until finish(), which must run
// before anything else reads the node.
class ZBMLChildAdder
{
public:
    explicit ZBMLChildAdder(ZBMLNode& node);
    ZBMLChildAdder(ZBMLChildAdder&&) noexcept = default;
    ZBMLChildAdder& operator=(ZBMLChildAdder&&) noexcept = default;
    ~ZBMLChildAdder();

    ZBMLNode& node() const { return *m_node; }
    void add(ZBMLNodePtr child);
    // How many added children took the children of the one they replaced.
    size_t folds() const { return m_folds; }
    // Closes the holes and forgets the index: the adder takes no more
    // children.
    void finish();

private:
    // The children of one tag: a unique child alone at positions[0], or only
    // children that are not unique (a fold can leave one of those alone).
    struct TagPositions
    {
        std::vector<size_t> positions;
        bool unique = false;
    };

    // Below this many children the earlier ones are walked.
    static constexpr size_t kIndexFrom = 16;

    // What the walk compares of an earlier child, kept side by side so that
    // the walk visits none of the children themselves. A hole, or a child
    // without a tag, has an empty tag, which no walked child has.
    struct WalkedChild
    {
        std::string_view tag;
        bool unique = false;
    };

    // Takes `child` (a reference: the walk runs for most lines of a text).
    void addByWalk(ZBMLNodePtr& child);
    void walked(size_t position);
    void buildIndex();
    void replace(TagPositions& tagPositions, ZBMLNodePtr child);
    static void adoptChildren(ZBMLNode& oldChild, ZBMLNode& newChild);

    ZBMLNode* m_node;
    // Keys view the tags of the children they index: a replacing child has
    // the same tag, and the key is moved over to it.
    std::unordered_map<std::string_view, TagPositions> m_tags;
    // Until the index is built, the first kIndexFrom children.
    std::array<WalkedChild, kIndexFrom> m_walked{};
    size_t m_folds = 0;
    bool m_indexed = false;
    bool m_hasHoles = false;
};
