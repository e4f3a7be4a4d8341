/*
 * Builds the node tree from the tokenizer's calls. A stack of open elements, with the root at its
 * bottom, tells where the next node goes: start tags push, end tags and implied ends pop, and the
 * rest is appended to the element on top. Elements are entered in the root's index as they are
 * appended. Raw text elements met inside another element are set aside and join the root only in
 * finish(), which hands the tree over and must be the last call.
 */
#include "htmltreebuilder.h"

#include "htmlcharacters.h"
#include "htmlentities.h"
#include "htmlnodeindex.h"
#include "htmlparsernames.h"

#include <iterator>
#include <utility>

namespace html {

namespace {

// Relies on skipWhite returning the position of the first character that is not white, or the
// text's length.
bool isWhiteOnly(std::string_view text)
{
    return detail::skipWhite(text, 0) == text.size();
}

// Every leading and trailing character up to the space, control characters
// included.
std::string_view trimmedExpression(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

// The index belongs to the root, so m_root has to be initialised before m_index.
HtmlTreeBuilder::HtmlTreeBuilder() : m_root(HtmlNode::createElement(HtmlNode::kRootTag)), m_index(&m_root->ensureIndex())
{
    // The root's entry is never popped, which is why the loops below stop at a size of 1 and
    // current() always has a node.
    m_open.push_back({m_root.get(), ImpliedEnd::None, false});
}

HtmlTreeBuilder::ImpliedEnd HtmlTreeBuilder::impliedEndOf(std::string_view tag)
{
    if (tag == "p")
        return ImpliedEnd::Paragraph;
    if (tag == "li")
        return ImpliedEnd::ListItem;
    if (tag == "dt" || tag == "dd")
        return ImpliedEnd::Definition;
    if (tag == "tr")
        return ImpliedEnd::Row;
    if (tag == "td" || tag == "th")
        return ImpliedEnd::Cell;
    if (tag == "option")
        return ImpliedEnd::Option;
    if (tag == "optgroup")
        return ImpliedEnd::OptionGroup;
    return ImpliedEnd::None;
}

bool HtmlTreeBuilder::closes(ImpliedEnd open, std::string_view tag)
{
    switch (open) {
    case ImpliedEnd::None: return false;
    case ImpliedEnd::Paragraph: return paragraphClosers.contains(tag);
    case ImpliedEnd::ListItem: return tag == "li";
    case ImpliedEnd::Definition: return tag == "dt" || tag == "dd";
    case ImpliedEnd::Row: return tag == "tr" || tag == "tbody" || tag == "thead" || tag == "tfoot";
    // A new row ends the cell of the row before, as it ends that row.
    case ImpliedEnd::Cell: return tag == "td" || tag == "th" || tag == "tr";
    case ImpliedEnd::Option: return tag == "option" || tag == "optgroup";
    case ImpliedEnd::OptionGroup: return tag == "optgroup";
    }
    return false;
}

// Moves the contents out of the tag, so the caller must have read what it needs from it before.
HtmlNodePtr HtmlTreeBuilder::makeElement(StartTag& tag)
{
    HtmlNodePtr element = HtmlNode::create(HtmlNodeType::Element);
    element->m_tag = std::move(tag.name);
    element->m_attributes = std::move(tag.attributes);
    element->m_classes = std::move(tag.classes);
    return element;
}

// A new "tr" with a cell and its row open closes the cell, then the row, as each pop puts the next
// element on top. The number of pops is bounded for each tag.
void HtmlTreeBuilder::closeImpliedEndTags(std::string_view tag)
{
    // Only the element on top is ever tested: a "p" below an open "span"
    // stays open.
    for (int closed = 0; closed < kMaxImpliedEndTags && m_open.size() > 1 && closes(m_open.back().impliedEnd, tag); ++closed)
        m_open.pop_back();
}

void HtmlTreeBuilder::append(HtmlNodePtr node)
{
    // The parent is the top of the stack, so implied ends have to be closed before a node is
    // appended.
    HtmlNode& parent = current();
    if (!parent.m_children.empty()) {
        HtmlNode* last = parent.m_children.back().get();
        last->m_nextSibling = node.get();
        node->m_previousSibling = last;
    }
    node->m_parent = &parent;
    if (node->isElement())
        m_index->indexElement(*node, true);
    // Comes last because it moves the pointer away; the links and the index above still need the
    // node.
    parent.m_children.push_back(std::move(node));
}

void HtmlTreeBuilder::startTag(StartTag tag)
{
    closeImpliedEndTags(tag.name);
    // Past the depth limit an element is still added but not opened, so what follows becomes its
    // sibling instead of its child. The root is not counted.
    const bool stays = !tag.selfClosing && !voidElements.contains(tag.name) && m_open.size() - 1 < kMaxOpenElements;
    HtmlNodePtr element = makeElement(tag);
    // The plain pointer outlives the move: append() gives the node to its parent, which keeps it
    // alive.
    HtmlNode* node = element.get();
    append(std::move(element));
    if (stays)
        m_open.push_back({node, impliedEndOf(node->m_tag), textCollectingElements.contains(node->m_tag)});
}

void HtmlTreeBuilder::rawTextElement(StartTag tag, std::string content)
{
    closeImpliedEndTags(tag.name);
    HtmlNodePtr element = makeElement(tag);
    // Stored as it stands, with no entity decoded and no binding looked for.
    element->m_text = std::move(content);
    // Directly under the root the element keeps its place. Elsewhere it waits without parent or
    // index entry until finish().
    if (m_open.size() == 1)
        append(std::move(element));
    else
        m_moved.push_back(std::move(element));
}

void HtmlTreeBuilder::endTag(std::string_view name)
{
    while (m_open.size() > 1) {
        // Elements opened inside the named one close with it: an end of "b" with "b" and "i" open
        // pops both. A name that nothing open bears pops everything down to the root.
        const bool matches = m_open.back().node->m_tag == name;
        m_open.pop_back();
        if (matches)
            return;
    }
}

void HtmlTreeBuilder::text(std::string_view raw)
{
    // Such an element gathers its text in itself, without text nodes or bindings.
    if (m_open.back().collectsText) {
        appendDecodedHtml(current().m_text, raw);
        return;
    }
    for (size_t at = 0; at < raw.size();) {
        // In "a{{b}}c" the braces are found at 1 and 4: "a" becomes text, the one character at 3
        // the binding, and the search goes on at 6. Braces that are never closed stay plain text.
        const size_t open = raw.find("{{", at);
        if (open == std::string_view::npos) {
            appendText(raw.substr(at));
            return;
        }
        appendText(raw.substr(at, open - at));
        const size_t close = raw.find("}}", open + 2);
        if (close == std::string_view::npos) {
            appendText(raw.substr(open));
            return;
        }
        appendBinding(raw.substr(open + 2, close - open - 2));
        at = close + 2;
    }
}

void HtmlTreeBuilder::comment(std::string_view content)
{
    appendWithText(HtmlNodeType::Comment, content);
}

void HtmlTreeBuilder::declaration(std::string_view content)
{
    appendWithText(HtmlNodeType::Declaration, content);
}

HtmlNode* HtmlTreeBuilder::lastPlainText() const
{
    const HtmlNodes& children = current().m_children;
    if (children.empty())
        return nullptr;
    HtmlNode* last = children.back().get();
    return last->m_type == HtmlNodeType::Text && !last->m_binding ? last : nullptr;
}

void HtmlTreeBuilder::appendText(std::string_view raw)
{
    if (raw.empty())
        return;
    // Joins the text before it, so neighbouring pieces form one node. An empty binding adds no
    // node, so "a{{ }}b" ends as "ab".
    if (HtmlNode* last = lastPlainText()) {
        appendDecodedHtml(last->m_text, raw);
        return;
    }
    std::string decoded = decodeHtmlEntities(raw);
    // Only white text that would start a node is dropped; after plain text it is kept by the
    // branch above.
    if (isWhiteOnly(decoded))
        return;
    HtmlNodePtr node = HtmlNode::create(HtmlNodeType::Text);
    node->m_text = std::move(decoded);
    append(std::move(node));
}

void HtmlTreeBuilder::appendBinding(std::string_view raw)
{
    // Decoded before trimming, so white space written as an entity is trimmed too.
    const std::string decoded = decodeHtmlEntities(raw);
    const std::string_view expression = trimmedExpression(decoded);
    if (expression.empty())
        return;
    HtmlNodePtr node = HtmlNode::create(HtmlNodeType::Text);
    node->m_text = expression;
    node->m_binding = true;
    append(std::move(node));
}

void HtmlTreeBuilder::appendWithText(HtmlNodeType type, std::string_view content)
{
    HtmlNodePtr node = HtmlNode::create(type);
    node->m_text = content;
    append(std::move(node));
}

HtmlNodePtr HtmlTreeBuilder::finish()
{
    // Elements still open at the end of the text need no end tag: they are in the tree already.
    m_open.resize(1);
    if (m_moved.empty())
        return std::move(m_root);
    // Moved elements go first, in document order, and are indexed after
    // every other element, the last of them first.
    HtmlNodes& children = m_root->m_children;
    const size_t movedCount = m_moved.size();
    children.insert(children.begin(), std::make_move_iterator(m_moved.begin()), std::make_move_iterator(m_moved.end()));
    m_moved.clear();
    for (size_t i = 0; i < movedCount; ++i) {
        HtmlNode& moved = *children[i];
        moved.m_parent = m_root.get();
        moved.m_previousSibling = i > 0 ? children[i - 1].get() : nullptr;
        moved.m_nextSibling = i + 1 < children.size() ? children[i + 1].get() : nullptr;
    }
    // The first of the old children is the only one whose link changes, as it now has a moved
    // element before it.
    if (movedCount < children.size())
        children[movedCount]->m_previousSibling = children[movedCount - 1].get();
    for (size_t i = movedCount; i-- > 0;)
        m_index->indexElement(*children[i], false);
    return std::move(m_root);
}

}
