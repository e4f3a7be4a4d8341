#pragma once

#include "zbmldeclarations.h"

#include <cstdint>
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
class ZBMLNode : public std::enable_shared_from_this<ZBMLNode>
{
public:
    // Not defaulted: a defaulted one would have every new node zeroed first.
    ZBMLNode() {}
    ZBMLNode(const ZBMLNode&) = delete;
    ZBMLNode& operator=(const ZBMLNode&) = delete;
    // Releases the subtree level by level, not by recursion: a tree may be
    // deeper than the stack.
    virtual ~ZBMLNode();

    static ZBMLNodePtr create();
    static ZBMLNodePtr create(std::string tag, bool unique = false);

    const std::string& tag() const { return m_tag; }
    const std::string& value() const { return m_value; }
    // For a parsed node, "<document source>:<line>"; for a document, the
    // name it was parsed from.
    std::string source() const;
    bool isUnique() const { return m_unique; }
    bool isNull() const { return m_null; }

    void setTag(std::string tag) { m_tag = std::move(tag); }
    void setValue(std::string value) { m_value = std::move(value); }
    void setSource(std::string source);
    void setUnique(bool unique) { m_unique = unique; }
    void setNull(bool null) { m_null = null; }

    bool hasChildren() const;
    // The visible children: the child list without the null ones.
    std::vector<ZBMLNodePtr> children() const;
    // Every child, null ones included.
    const std::vector<ZBMLNodePtr>& childList() const { return m_children; }
    // The first visible child tagged `tag`, or null.
    ZBMLNodePtr get(std::string_view tag) const;
    // As get(), but a missing child throws ZBMLException.
    ZBMLNodePtr at(std::string_view tag) const;

    // Walks the earlier children: to build a node of many children, see
    // ZBMLChildAdder.
    void addChild(ZBMLNodePtr newChild);
    void addValueChild(std::string tag, std::string value);
    // Removes the first entry of the child list that is `child` itself.
    bool removeChild(const ZBMLNodePtr& child);
    void clearChildren() { m_children.clear(); }
    // Adds a copy of each of other's children, then takes other's tag and
    // source; this node keeps its value and flags.
    void merge(const ZBMLNodePtr& other);
    // A deep copy, made without recursion.
    ZBMLNodePtr clone() const;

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
    friend class ZBMLParser;

    // The parser's form: the document's name, kept by the arena that holds
    // the node (so that it lasts as long as the node), and a line.
    void setDocumentLine(const std::shared_ptr<const std::string>& documentName, int line);
    const std::shared_ptr<const std::string>& sourceName() const { return m_documentName ? *m_documentName : m_sourceName; }

    void replaceChild(const ZBMLNodePtr& oldChild, const ZBMLNodePtr& newChild);
    void adoptFoldedChildren(const ZBMLNodePtr& oldChild, const ZBMLNodePtr& newChild);
    // A new node with this one's tag, value, flags and source, no children.
    ZBMLNodePtr copyWithoutChildren() const;

    std::vector<ZBMLNodePtr> m_children;
    std::string m_tag;
    std::string m_value;
    // NOTE: a name shared by the nodes of a document and a line, rather than
    // a text per node: a long document would otherwise allocate one text for
    // each of its lines. A parsed node reads the name through its arena
    // (m_documentName), without a count of its own; any other node owns a
    // share of its name.
    std::shared_ptr<const std::string> m_sourceName;
    const std::shared_ptr<const std::string>* m_documentName = nullptr;
    int m_sourceLine = -1;
    bool m_unique = false;
    bool m_null = false;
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
