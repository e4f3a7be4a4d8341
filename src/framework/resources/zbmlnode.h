#pragma once

#include "zbmldeclarations.h"
#include "zbmlnodelist.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

template<typename T>
class TPoint;
template<typename T>
class TSize;
template<typename T>
class TRect;
class Color;
class ZBMLNodeArena;

// What a reader of a node derived from it and keeps with it (see
// ZBMLNode::memo).
class ZBMLNodeMemo
{
public:
    virtual ~ZBMLNodeMemo();
};

// One node of a ZBML tree: a tag, a value and children in document order.
//
// Adding a child follows the override rule on which documents and styles
// rely: a child whose tag matches an earlier child, where either of the two is
// unique (written with a colon), replaces the earlier one in place, and when
// both have children their subtrees are merged. A null node (written "~")
// stays in the child list, so that it can replace an earlier child, but the
// lookups (get, at, children, hasChildren) do not see it.
//
// The value is kept as written, quotes and escapes included; value<T>()
// interprets it.
//
// A parsed node views its tag and value in the memory of its document (see
// ZBMLNodeArena), which lasts as long as any node made from it; a text set
// afterwards is the node's own. The views that tag() and value() give last
// until the node changes that text or is gone.
// NOTE: no enable_shared_from_this: the count of its weak pointer, taken
// for every node as it is made, was a locked instruction per line of a
// parsed text.
class ZBMLNode
{
    // Opens the parser's constructor to the parser alone.
    class ArenaKey
    {
        friend class ZBMLParser;
        ArenaKey() = default;
    };

public:
    // Not defaulted: a defaulted one would have every new node zeroed first.
    ZBMLNode() {}
    // The parser's form: a node made in `arena` while its text is read,
    // whose child list grows there too.
    ZBMLNode(ArenaKey, ZBMLNodeArena& arena) : m_children(ZBMLListAllocator<ZBMLNodePtr>(&arena)), m_arena(&arena) {}
    ZBMLNode(const ZBMLNode&) = delete;
    ZBMLNode& operator=(const ZBMLNode&) = delete;
    // Releases the subtree level by level, not by recursion: a tree may be
    // deeper than the stack.
    virtual ~ZBMLNode();

    static ZBMLNodePtr create();
    static ZBMLNodePtr create(std::string_view tag, bool unique = false);

    std::string_view tag() const { return m_tag; }
    std::string_view value() const { return m_value; }
    // For a parsed node, "<document source>:<line>"; for a document, the
    // name it was parsed from.
    std::string source() const;
    bool isUnique() const { return m_unique; }
    bool isNull() const { return m_null; }
    // Counts the changes of the node's tag, value, source and flags (not of
    // its children), so that a reader that keeps something derived from
    // them can tell whether they changed since.
    uint32_t revision() const { return m_revision; }

    void setTag(std::string_view tag) { setOwnText(m_tag, m_tagHome, tag); }
    void setValue(std::string_view value) { setOwnText(m_value, m_valueHome, value); }
    void setSource(std::string_view source);
    void setUnique(bool unique)
    {
        m_unique = unique;
        ++m_revision;
    }
    void setNull(bool null)
    {
        m_null = null;
        ++m_revision;
    }

    // A reader's memo of the node (the interface's parsed form of a style),
    // given to the copies cloneSharingChildren makes, which hold the same
    // children. The node never reads or updates it: whoever reads it checks
    // that it still describes the node.
    const std::shared_ptr<const ZBMLNodeMemo>& memo() const;
    void setMemo(std::shared_ptr<const ZBMLNodeMemo> memo);

    bool hasChildren() const;
    // The visible children: the child list without the null ones.
    std::vector<ZBMLNodePtr> children() const;
    // Every child, null ones included.
    const ZBMLNodeList& childList() const { return m_children; }
    // The first visible child tagged `tag`, or null.
    ZBMLNodePtr get(std::string_view tag) const;
    // As get(), but a missing child throws ZBMLException.
    ZBMLNodePtr at(std::string_view tag) const;

    // Walks the earlier children: to build a node of many children, see
    // ZBMLChildAdder.
    void addChild(ZBMLNodePtr newChild);
    void addValueChild(std::string_view tag, std::string_view value);
    // Removes the first entry of the child list that is `child` itself.
    bool removeChild(const ZBMLNodePtr& child);
    void clearChildren() { m_children.clear(); }
    // Adds a copy of each of other's children, then takes other's tag and
    // source; this node keeps its value and flags.
    void merge(const ZBMLNodePtr& other);
    // A deep copy, made without recursion.
    ZBMLNodePtr clone() const;
    // A copy of this node that holds the same child nodes, not copies, and
    // the same memo.
    // NOTE: for trees whose children are replaced, never changed in place.
    ZBMLNodePtr cloneSharingChildren() const;

    // The value converted to T; a text that does not convert throws
    // ZBMLException. Defined for std::string, int, bool, float, double,
    // Point, PointF, Size, Rect and Color.
    template<typename T>
    T value() const;

    // A missing (or null) child gives `defaultValue`; a child whose text
    // does not convert throws.
    template<typename T>
    T valueAt(std::string_view tag, const T& defaultValue) const
    {
        const ZBMLNodePtr child = get(tag);
        return child ? child->value<T>() : defaultValue;
    }

    // This node and its subtree as ZBML text, this node at depth 0.
    virtual std::string emit() const;

private:
    friend class ZBMLChildAdder;
    friend class ZBMLEarlyVariables;
    friend class ZBMLParser;

    // Where a text of the node lives: nowhere (empty), in the arena the node
    // reads (m_arena), or in the node's own texts.
    enum class TextHome : uint8_t {
        None,
        Arena,
        Own,
    };

    // The texts, and the source name, that belong to the node alone; and
    // the memo, rare enough to live here rather than in every node.
    struct OwnTexts
    {
        std::string tag;
        std::string value;
        std::shared_ptr<const std::string> sourceName;
        std::shared_ptr<const ZBMLNodeMemo> memo;
    };

    static constexpr std::string_view kNoText = "";

    // The parser's forms, for a node made in its arena while it is read:
    // texts that view the arena, and the document's name, kept by the arena,
    // with a line. Inline: they run for every line of a text.
    void setArenaTag(std::string_view tag)
    {
        m_tag = tag.empty() ? kNoText : tag;
        m_tagHome = tag.empty() ? TextHome::None : TextHome::Arena;
        ++m_revision;
    }
    void setArenaValue(std::string_view value)
    {
        m_value = value.empty() ? kNoText : value;
        m_valueHome = value.empty() ? TextHome::None : TextHome::Arena;
        ++m_revision;
    }
    void setDocumentLine(int line)
    {
        m_sourceHome = TextHome::Arena;
        m_sourceLine = line;
        ++m_revision;
    }

    const std::shared_ptr<const std::string>& sourceName() const;
    OwnTexts& ownTexts();
    void setOwnText(std::string_view& text, TextHome& home, std::string_view value);
    // Gives the text `to` the text `from` of `owner`: shared when it lives in
    // an arena this node may read, copied otherwise.
    void takeText(std::string_view& to, TextHome& toHome, const ZBMLNode& owner, std::string_view from, TextHome fromHome);
    void takeSource(const ZBMLNode& owner);
    // Whether this node reads `arena`, which it starts to (with a reference
    // of its own) when it reads none yet.
    bool readsArena(ZBMLNodeArena* arena);

    void replaceChild(const ZBMLNodePtr& oldChild, const ZBMLNodePtr& newChild);
    void adoptFoldedChildren(const ZBMLNodePtr& oldChild, const ZBMLNodePtr& newChild);
    // A new node with this one's tag, value, flags and source, no children.
    ZBMLNodePtr copyWithoutChildren() const;

    ZBMLNodeList m_children;
    std::string_view m_tag = kNoText;
    std::string_view m_value = kNoText;
    // NOTE: the texts of a parsed node, and the name of its document shared
    // by all its nodes, are read in the arena that holds the node, rather
    // than a text per node: a long document would otherwise allocate several
    // texts for each of its lines. A copy of such a node reads the same
    // arena, with a reference of its own.
    ZBMLNodeArena* m_arena = nullptr;
    std::unique_ptr<OwnTexts> m_ownTexts;
    int m_sourceLine = -1;
    uint32_t m_revision = 0;
    bool m_unique = false;
    bool m_null = false;
    bool m_holdsArena = false;
    TextHome m_tagHome = TextHome::None;
    TextHome m_valueHome = TextHome::None;
    TextHome m_sourceHome = TextHome::None;
};

template<>
std::string ZBMLNode::value<std::string>() const;
template<>
int ZBMLNode::value<int>() const;
template<>
uint16_t ZBMLNode::value<uint16_t>() const;
template<>
bool ZBMLNode::value<bool>() const;
template<>
float ZBMLNode::value<float>() const;
template<>
double ZBMLNode::value<double>() const;
template<>
TPoint<int> ZBMLNode::value<TPoint<int>>() const;
template<>
TPoint<float> ZBMLNode::value<TPoint<float>>() const;
template<>
TSize<int> ZBMLNode::value<TSize<int>>() const;
template<>
TRect<int> ZBMLNode::value<TRect<int>>() const;
template<>
Color ZBMLNode::value<Color>() const;
