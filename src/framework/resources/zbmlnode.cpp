#include "zbmlnode.h"

#include "zbmlchildadder.h"
#include "zbmlemitter.h"
#include "zbmlexception.h"
#include "zbmlnodearena.h"

#include <framework/core/cast.h>
#include <framework/core/color.h>
#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

ZBMLNodeMemo::~ZBMLNodeMemo() = default;

ZBMLNode::~ZBMLNode()
{
    // Each node released here has no children left, so its own destructor
    // goes no deeper; a child that is held elsewhere keeps its subtree.
    ZBMLNodeList releasing = std::move(m_children);
    while (!releasing.empty()) {
        ZBMLNodePtr node = std::move(releasing.back());
        releasing.pop_back();
        if (node && node.use_count() == 1) {
            std::move(node->m_children.begin(), node->m_children.end(), std::back_inserter(releasing));
            node->m_children.clear();
        }
    }
    if (m_holdsArena)
        m_arena->release();
}

ZBMLNodePtr ZBMLNode::create()
{
    return std::make_shared<ZBMLNode>();
}

ZBMLNodePtr ZBMLNode::create(std::string_view tag, bool unique)
{
    auto node = std::make_shared<ZBMLNode>();
    node->setTag(tag);
    node->m_unique = unique;
    return node;
}

namespace {

constinit const std::shared_ptr<const std::string> kNoSourceName;
constinit const std::shared_ptr<const ZBMLNodeMemo> kNoMemo;

}

const std::shared_ptr<const std::string>& ZBMLNode::sourceName() const
{
    switch (m_sourceHome) {
    case TextHome::Arena: return m_arena->documentName();
    case TextHome::Own: return m_ownTexts->sourceName;
    case TextHome::None: break;
    }
    return kNoSourceName;
}

std::string ZBMLNode::source() const
{
    const std::shared_ptr<const std::string>& name = sourceName();
    if (!name)
        return {};
    if (m_sourceLine < 0)
        return *name;
    return fmt::format("{}:{}", *name, m_sourceLine);
}

void ZBMLNode::setSource(std::string_view source)
{
    if (source.empty()) {
        m_sourceHome = TextHome::None;
    } else {
        ownTexts().sourceName = std::make_shared<const std::string>(source);
        m_sourceHome = TextHome::Own;
    }
    m_sourceLine = -1;
    ++m_revision;
}

ZBMLNode::OwnTexts& ZBMLNode::ownTexts()
{
    if (!m_ownTexts)
        m_ownTexts = std::make_unique<OwnTexts>();
    return *m_ownTexts;
}

const std::shared_ptr<const ZBMLNodeMemo>& ZBMLNode::memo() const
{
    return m_ownTexts ? m_ownTexts->memo : kNoMemo;
}

void ZBMLNode::setMemo(std::shared_ptr<const ZBMLNodeMemo> memo)
{
    if (memo || m_ownTexts)
        ownTexts().memo = std::move(memo);
}

void ZBMLNode::setOwnText(std::string_view& text, TextHome& home, std::string_view value)
{
    ++m_revision;
    if (value.empty()) {
        text = kNoText;
        home = TextHome::None;
        return;
    }
    std::string& own = &text == &m_tag ? ownTexts().tag : ownTexts().value;
    // The new text may be a part of the old one.
    own.assign(value.data(), value.size());
    text = own;
    home = TextHome::Own;
}

bool ZBMLNode::readsArena(ZBMLNodeArena* arena)
{
    if (m_arena == arena)
        return true;
    if (m_arena)
        return false;
    arena->retain();
    m_arena = arena;
    m_holdsArena = true;
    return true;
}

void ZBMLNode::takeText(std::string_view& to, TextHome& toHome, const ZBMLNode& owner, std::string_view from, TextHome fromHome)
{
    if (fromHome == TextHome::Arena && readsArena(owner.m_arena)) {
        to = from;
        toHome = TextHome::Arena;
        ++m_revision;
        return;
    }
    setOwnText(to, toHome, from);
}

void ZBMLNode::takeSource(const ZBMLNode& owner)
{
    const int line = owner.m_sourceLine;
    if (owner.m_sourceHome == TextHome::Arena && readsArena(owner.m_arena)) {
        m_sourceHome = TextHome::Arena;
    } else if (owner.m_sourceHome == TextHome::None) {
        m_sourceHome = TextHome::None;
    } else {
        std::shared_ptr<const std::string> name = owner.sourceName();
        ownTexts().sourceName = std::move(name);
        m_sourceHome = TextHome::Own;
    }
    m_sourceLine = line;
    ++m_revision;
}

bool ZBMLNode::hasChildren() const
{
    return std::any_of(m_children.begin(), m_children.end(), [](const ZBMLNodePtr& child) { return !child->m_null; });
}

std::vector<ZBMLNodePtr> ZBMLNode::children() const
{
    std::vector<ZBMLNodePtr> visible;
    visible.reserve(m_children.size());
    std::copy_if(
        m_children.begin(), m_children.end(), std::back_inserter(visible), [](const ZBMLNodePtr& child) { return !child->m_null; });
    return visible;
}

ZBMLNodePtr ZBMLNode::get(std::string_view tag) const
{
    for (const ZBMLNodePtr& child : m_children) {
        if (child->m_tag == tag && !child->m_null)
            return child;
    }
    return nullptr;
}

ZBMLNodePtr ZBMLNode::at(std::string_view tag) const
{
    ZBMLNodePtr child = get(tag);
    if (!child)
        throw ZBMLException(*this, fmt::format("child node with tag '{}' not found", tag));
    return child;
}

void ZBMLNode::addChild(ZBMLNodePtr newChild)
{
    // Most parents have a handful of children; growing one by one would cost
    // several allocations for each of them.
    if (m_children.empty())
        m_children.reserve(4);
    if (newChild->m_tag.empty()) {
        m_children.push_back(std::move(newChild));
        return;
    }

    const auto match = std::find_if(m_children.begin(), m_children.end(), [&newChild](const ZBMLNodePtr& oldChild) {
        return (oldChild->m_unique || newChild->m_unique) && oldChild->m_tag == newChild->m_tag;
    });
    if (match == m_children.end()) {
        m_children.push_back(std::move(newChild));
        return;
    }
    const ZBMLNodePtr oldChild = *match;
    if (oldChild == newChild)
        return;

    newChild->setUnique(true);
    if (oldChild->hasChildren() && newChild->hasChildren())
        adoptFoldedChildren(oldChild, newChild);
    replaceChild(oldChild, newChild);
}

// The replacement takes the old node's value and flags and ends up with the
// old node's children followed by its own, the override rule applied between
// them.
void ZBMLNode::adoptFoldedChildren(const ZBMLNodePtr& oldChild, const ZBMLNodePtr& newChild)
{
    // The fold works on copies, which nothing else holds: an adder may build
    // them. The copy of the old child is merged with the new child as
    // merge() does it.
    const ZBMLNodePtr folded = oldChild->clone();
    {
        ZBMLChildAdder adder(*folded);
        for (const ZBMLNodePtr& child : newChild->m_children)
            adder.add(child->clone());
        adder.finish();
    }

    newChild->takeText(newChild->m_value, newChild->m_valueHome, *folded, folded->m_value, folded->m_valueHome);
    newChild->setUnique(folded->m_unique);
    newChild->setNull(folded->m_null);
    newChild->m_children.clear();
    ZBMLChildAdder adder(*newChild);
    for (ZBMLNodePtr& child : folded->m_children)
        adder.add(std::move(child));
    adder.finish();
}

void ZBMLNode::replaceChild(const ZBMLNodePtr& oldChild, const ZBMLNodePtr& newChild)
{
    *std::find(m_children.begin(), m_children.end(), oldChild) = newChild;
    std::erase_if(m_children, [&newChild](const ZBMLNodePtr& child) { return child != newChild && child->m_tag == newChild->m_tag; });
}

void ZBMLNode::addValueChild(std::string_view tag, std::string_view value)
{
    ZBMLNodePtr child = create(tag);
    child->setValue(value);
    addChild(std::move(child));
}

bool ZBMLNode::removeChild(const ZBMLNodePtr& child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return false;
    m_children.erase(it);
    return true;
}

void ZBMLNode::merge(const ZBMLNodePtr& other)
{
    // A copy of the list, so that merging a node into itself stays defined.
    const ZBMLNodeList otherChildren = other->m_children;
    for (const ZBMLNodePtr& child : otherChildren)
        addChild(child->clone());
    takeText(m_tag, m_tagHome, *other, other->m_tag, other->m_tagHome);
    takeSource(*other);
}

ZBMLNodePtr ZBMLNode::copyWithoutChildren() const
{
    ZBMLNodePtr copy = create();
    copy->takeText(copy->m_tag, copy->m_tagHome, *this, m_tag, m_tagHome);
    copy->takeText(copy->m_value, copy->m_valueHome, *this, m_value, m_valueHome);
    copy->m_unique = m_unique;
    copy->m_null = m_null;
    copy->takeSource(*this);
    return copy;
}

ZBMLNodePtr ZBMLNode::cloneSharingChildren() const
{
    ZBMLNodePtr copy = copyWithoutChildren();
    copy->m_children = m_children;
    if (const std::shared_ptr<const ZBMLNodeMemo>& kept = memo())
        copy->setMemo(kept);
    return copy;
}

ZBMLNodePtr ZBMLNode::clone() const
{
    // Depth first with a stack of its own: a copy is complete, and is added
    // to its parent's copy, when its last child has been added to it, as a
    // recursive copy would do it.
    struct Level
    {
        const ZBMLNode* source;
        ZBMLNodePtr copy;
        ZBMLChildAdder adder;
        size_t nextChild = 0;
    };
    std::vector<Level> levels;
    ZBMLNodePtr root = copyWithoutChildren();
    levels.push_back({this, root, ZBMLChildAdder(*root)});
    while (true) {
        Level& level = levels.back();
        if (level.nextChild < level.source->m_children.size()) {
            const ZBMLNode& child = *level.source->m_children[level.nextChild++];
            ZBMLNodePtr copy = child.copyWithoutChildren();
            ZBMLNode& copied = *copy;
            levels.push_back({&child, std::move(copy), ZBMLChildAdder(copied)});
            continue;
        }
        level.adder.finish();
        ZBMLNodePtr done = std::move(level.copy);
        levels.pop_back();
        if (levels.empty())
            return done;
        levels.back().adder.add(std::move(done));
    }
}

std::string ZBMLNode::emit() const
{
    return emitNode(*this, 0);
}

namespace {

[[noreturn]] void throwCastError(const ZBMLNode& node, std::string_view typeName)
{
    throw ZBMLException(node, fmt::format("failed to cast node value '{}' to type '{}'", node.value(), typeName));
}

// Turns every backslash followed by `escaped` into `replacement`, left to
// right, resuming after each replacement.
void collapseEscape(std::string& text, char escaped, char replacement)
{
    size_t out = 0;
    for (size_t in = 0; in < text.size(); ++in, ++out) {
        if (text[in] == '\\' && in + 1 < text.size() && text[in + 1] == escaped) {
            text[out] = replacement;
            ++in;
        } else {
            text[out] = text[in];
        }
    }
    text.resize(out);
}

// Digits with a minus sign only in front; for decimals at most one point, not
// at either end. (from_chars alone would also take exponents, "inf" and "nan".)
bool isNumberText(std::string_view text, bool allowPoint)
{
    if (text.find_first_not_of("-0123456789.") != std::string_view::npos || text.find('-', 1) != std::string_view::npos)
        return false;
    const size_t point = text.find('.');
    if (point == std::string_view::npos)
        return true;
    return allowPoint && point != 0 && point != text.size() - 1 && text.find('.', point + 1) == std::string_view::npos;
}

template<typename Number>
Number castNumber(const ZBMLNode& node, std::string_view typeName, bool allowPoint)
{
    const std::string_view text = node.value();
    if (text.empty())
        return 0;
    Number number{};
    const char* end = text.data() + text.size();
    const auto [parsedEnd, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc() || parsedEnd != end || !isNumberText(text, allowPoint))
        throwCastError(node, typeName);
    return number;
}

bool isStreamBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Two integers in the plain form "[blanks][-]digits blanks [-]digits", which a
// stream reads as `in >> first >> second` taking the whole text; none for any
// other text, which is left to the stream.
std::optional<std::pair<int, int>> readPlainIntPair(std::string_view text)
{
    size_t at = 0;
    const auto skipBlanks = [&] {
        const size_t from = at;
        while (at < text.size() && isStreamBlank(text[at]))
            ++at;
        return at > from;
    };
    const auto readInt = [&](int& value) {
        const size_t start = at;
        if (at < text.size() && text[at] == '-')
            ++at;
        const size_t digits = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        // Nine digits always fit; longer numbers are the stream's to judge.
        if (at == digits || at - digits > 9)
            return false;
        std::from_chars(text.data() + start, text.data() + at, value);
        return true;
    };
    std::pair<int, int> pair;
    skipBlanks();
    if (!readInt(pair.first) || !skipBlanks() || !readInt(pair.second) || at != text.size())
        return std::nullopt;
    return pair;
}

// Geometry and colours read as their text form, which must take the whole
// value.
template<typename T>
T castByStream(const ZBMLNode& node, std::string_view typeName)
{
    T result{};
    if (!stdext::readWholeText(node.value(), result))
        throwCastError(node, typeName);
    return result;
}

}

template<>
std::string ZBMLNode::value<std::string>() const
{
    if (m_value.empty() || m_value.front() != '"' || m_value.back() != '"')
        return std::string(m_value);

    std::string text = m_value.size() < 2 ? std::string() : std::string(m_value.substr(1, m_value.size() - 2));
    collapseEscape(text, '\\', '\\');
    collapseEscape(text, '"', '"');
    collapseEscape(text, 't', '\t');
    collapseEscape(text, 'n', '\n');
    collapseEscape(text, '\'', '\'');
    return text;
}

template<>
int ZBMLNode::value<int>() const
{
    return castNumber<int>(*this, "int", false);
}

template<>
uint16_t ZBMLNode::value<uint16_t>() const
{
    return castNumber<uint16_t>(*this, "unsigned short", false);
}

template<>
bool ZBMLNode::value<bool>() const
{
    if (m_value == "true")
        return true;
    if (m_value == "false")
        return false;
    throwCastError(*this, "bool");
}

template<>
float ZBMLNode::value<float>() const
{
    return castNumber<float>(*this, "float", true);
}

template<>
double ZBMLNode::value<double>() const
{
    return castNumber<double>(*this, "double", true);
}

template<>
Point ZBMLNode::value<Point>() const
{
    if (const auto pair = readPlainIntPair(m_value))
        return Point(pair->first, pair->second);
    return castByStream<Point>(*this, "Point");
}

template<>
PointF ZBMLNode::value<PointF>() const
{
    return castByStream<PointF>(*this, "PointF");
}

template<>
Size ZBMLNode::value<Size>() const
{
    if (const auto pair = readPlainIntPair(m_value))
        return Size(pair->first, pair->second);
    return castByStream<Size>(*this, "Size");
}

template<>
Rect ZBMLNode::value<Rect>() const
{
    return castByStream<Rect>(*this, "Rect");
}

template<>
Color ZBMLNode::value<Color>() const
{
    // The stream's reading, without a stream for the common one-word forms.
    if (const std::optional<Color> color = Color::tryFromText(m_value))
        return *color;
    throwCastError(*this, "Color");
}
