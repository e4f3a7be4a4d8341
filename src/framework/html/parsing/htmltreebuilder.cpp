/*
 * Turns the tokenizer's calls into a linked and indexed tree. New nodes wait in `m_pending`,
 * grouped by open element, and `m_open` records where each group starts; the group of the top
 * element is the tail of the list, so closing it just cuts that tail off into its children.
 * "script" and "style" elements met below the top level wait in `m_moved`. finish() closes what is
 * still open, puts those in front, and must be the last call, since it empties the stack and gives
 * the root away.
 */
#include "htmltreebuilder.h"

#include "htmlcharacters.h"
#include "htmlentities.h"
#include "htmlparsernames.h"

#include <iterator>
#include <utility>

namespace html {

namespace {

// True for empty text too.
bool isWhiteOnly(std::string_view text)
{
    return detail::skipWhite(text, 0) == text.size();
}

// Every leading and trailing character up to the space, control characters
// included.
std::string_view trimmedExpression(std::string_view text)
{
    // Without the cast, bytes from 0x80 on would be negative where char is signed, and UTF-8
    // letters would be trimmed as well.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

HtmlTreeBuilder::HtmlTreeBuilder(HtmlTrust trust)
    : m_arena(HtmlNodeArena::create()), m_root(HtmlTreeNode::createElement(HtmlTreeNode::kRootTag)), m_index(&m_root->ensureIndex()),
      m_trust(trust)
{
    // The root's children start at 0, and with no implied end no start tag can close it.
    m_open.push_back({m_root.get(), 0, ImpliedEnd::None, false});
}

HtmlTreeBuilder::TagTraits HtmlTreeBuilder::traitsOfName(std::string_view tag)
{
    // One bit for each rule, at the position of its enum value: "tr" sets those of Row (4) and
    // Cell (5), 16 + 32. The highest value, OptionGroup at 7, just fits the eight bits, so a
    // further rule needs a wider type.
    const auto closing = [&](ImpliedEnd rule, bool applies) { return static_cast<uint8_t>(applies ? 1 << static_cast<int>(rule) : 0); };
    TagTraits traits;
    if (tag == "p")
        traits.impliedEnd = ImpliedEnd::Paragraph;
    else if (tag == "li")
        traits.impliedEnd = ImpliedEnd::ListItem;
    else if (tag == "dt" || tag == "dd")
        traits.impliedEnd = ImpliedEnd::Definition;
    else if (tag == "tr")
        traits.impliedEnd = ImpliedEnd::Row;
    else if (tag == "td" || tag == "th")
        traits.impliedEnd = ImpliedEnd::Cell;
    else if (tag == "option")
        traits.impliedEnd = ImpliedEnd::Option;
    else if (tag == "optgroup")
        traits.impliedEnd = ImpliedEnd::OptionGroup;
    traits.closes = closing(ImpliedEnd::Paragraph, paragraphClosers.contains(tag)) | closing(ImpliedEnd::ListItem, tag == "li") |
        closing(ImpliedEnd::Definition, tag == "dt" || tag == "dd") |
        closing(ImpliedEnd::Row, tag == "tr" || tag == "tbody" || tag == "thead" || tag == "tfoot") |
        // A new row ends the cell of the row before, as it ends that row.
        closing(ImpliedEnd::Cell, tag == "td" || tag == "th" || tag == "tr") |
        closing(ImpliedEnd::Option, tag == "option" || tag == "optgroup") | closing(ImpliedEnd::OptionGroup, tag == "optgroup");
    traits.isVoid = voidElements.contains(tag);
    traits.collectsText = textCollectingElements.contains(tag);
    return traits;
}

// The cache belongs to one parse because the traits point into this root's index. That pointer is
// reused for later elements of the tag, so it has to stay valid while entries for other tags are
// added.
const HtmlTreeBuilder::TagTraits& HtmlTreeBuilder::traitsOf(const std::string& tag)
{
    auto it = m_tagTraits.find(tag);
    if (it == m_tagTraits.end()) {
        TagTraits traits = traitsOfName(tag);
        traits.indexEntries = m_index->tagEntries(tag);
        it = m_tagTraits.emplace(tag, traits).first;
    }
    return it->second;
}

HtmlTreeNodePtr HtmlTreeBuilder::newNode(HtmlNodeType type)
{
    return std::allocate_shared<HtmlTreeNode>(HtmlNodeAllocator<HtmlTreeNode>(*m_arena), type);
}

// Empties `tag`: callers look up the traits by its name first.
HtmlTreeNodePtr HtmlTreeBuilder::makeElement(StartTag& tag)
{
    HtmlTreeNodePtr element = newNode(HtmlNodeType::Element);
    element->m_tag = std::move(tag.name);
    // Done before the test for emptiness, so a tag left with no attributes is treated like one
    // that had none.
    if (m_trust == HtmlTrust::Untrusted)
        std::erase_if(tag.attributes, [](const auto& attribute) { return isScriptAttributeName(attribute.first); });
    // Most tags have neither.
    if (!tag.attributes.empty())
        element->m_attributes = std::move(tag.attributes);
    if (!tag.classes.empty())
        element->m_classes = std::move(tag.classes);
    return element;
}

void HtmlTreeBuilder::closeImpliedEndTags(const TagTraits& next)
{
    // Only the element on top is ever tested: a "p" below an open "span"
    // stays open.
    for (int closed = 0;
         closed < kMaxImpliedEndTags && m_open.size() > 1 && (next.closes >> static_cast<int>(m_open.back().impliedEnd) & 1); ++closed)
        closeTop();
}

void HtmlTreeBuilder::closeTop()
{
    // A copy, as pop_back destroys the entry. With a, b, c, d pending and `firstChild` 2, the
    // element takes c and d; b is the element itself, which stays behind as the last child so far
    // of its parent.
    const OpenElement top = m_open.back();
    m_open.pop_back();
    const auto first = m_pending.begin() + static_cast<std::ptrdiff_t>(top.firstChild);
    top.node->m_children.assign(std::make_move_iterator(first), std::make_move_iterator(m_pending.end()));
    m_pending.erase(first, m_pending.end());
}

void HtmlTreeBuilder::append(HtmlTreeNodePtr node)
{
    const OpenElement& parent = m_open.back();
    // With no sibling yet, the last pending node is the parent itself or there is none, and must
    // not be linked.
    if (m_pending.size() > parent.firstChild) {
        HtmlTreeNode* last = m_pending.back().get();
        last->m_nextSibling = node.get();
        node->m_previousSibling = last;
    }
    node->m_parent = parent.node;
    m_pending.push_back(std::move(node));
}

void HtmlTreeBuilder::appendElement(HtmlTreeNodePtr element, const TagTraits& traits)
{
    // Indexed first, because append takes the pointer.
    m_index->indexLastElement(*element, traits.indexEntries);
    append(std::move(element));
}

void HtmlTreeBuilder::startTag(StartTag tag)
{
    const TagTraits traits = traitsOf(tag.name);
    closeImpliedEndTags(traits);
    // Counted after the implied ends, so that a "li" replacing another at the limit can still
    // open. The root is left out of the count: with 256 elements open below it, the new one is
    // appended closed.
    const bool stays = !tag.selfClosing && !traits.isVoid && m_open.size() - 1 < kMaxOpenElements;
    HtmlTreeNodePtr element = makeElement(tag);
    HtmlTreeNode* node = element.get();
    appendElement(std::move(element), traits);
    // Taken after the element was appended, so its children start right behind it.
    if (stays)
        m_open.push_back({node, m_pending.size(), traits.impliedEnd, traits.collectsText});
}

void HtmlTreeBuilder::rawTextElement(StartTag tag, std::string content)
{
    const TagTraits traits = traitsOf(tag.name);
    closeImpliedEndTags(traits);
    HtmlTreeNodePtr element = makeElement(tag);
    element->m_text = std::move(content);
    // Only the root is open here. A moved element gets its parent, siblings and index entry in
    // finish().
    if (m_open.size() == 1)
        appendElement(std::move(element), traits);
    else
        m_moved.push_back(std::move(element));
}

void HtmlTreeBuilder::endTag(std::string_view name)
{
    while (m_open.size() > 1) {
        // Compared before closeTop takes the entry away. With "div", "span" and "b" open, an end
        // tag "span" closes "b" and "span" and leaves "div".
        const bool matches = m_open.back().node->m_tag == name;
        closeTop();
        if (matches)
            return;
    }
}

void HtmlTreeBuilder::text(std::string_view raw)
{
    if (m_open.back().collectsText) {
        appendDecodedHtml(current().m_text, raw);
        return;
    }
    if (m_trust == HtmlTrust::Untrusted) {
        appendText(raw);
        return;
    }
    // For "a {{ b }} c", `open` is 2 and `close` 7: "a " becomes text, " b " a binding, and the
    // search resumes at 9 with " c". An opener without a closer stays text, with all that follows
    // it in the run.
    for (size_t at = 0; at < raw.size();) {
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

// The text node a new run may join. Null when the top element has no child yet, or when its last
// one is a binding, an element, a comment or a declaration.
HtmlTreeNode* HtmlTreeBuilder::lastPlainText() const
{
    if (m_pending.size() == m_open.back().firstChild)
        return nullptr;
    HtmlTreeNode* last = m_pending.back().get();
    return last->m_type == HtmlNodeType::Text && !last->m_binding ? last : nullptr;
}

void HtmlTreeBuilder::appendText(std::string_view raw)
{
    if (raw.empty())
        return;
    // Joining comes before the white-space tests, so the space in "a <style></style>b" inside a
    // "div" survives: the style is moved away and "b" joins "a ". White space between two bindings
    // finds no plain text and is dropped.
    if (HtmlTreeNode* last = lastPlainText()) {
        appendDecodedHtml(last->m_text, raw);
        return;
    }
    // The runs between tags, mostly: white space holds no reference.
    if (isWhiteOnly(raw))
        return;
    std::string decoded = decodeHtmlEntities(raw);
    // Tested again because references can decode to white space, as "&#32;" does.
    if (isWhiteOnly(decoded))
        return;
    HtmlTreeNodePtr node = newNode(HtmlNodeType::Text);
    node->m_text = std::move(decoded);
    append(std::move(node));
}

void HtmlTreeBuilder::appendBinding(std::string_view raw)
{
    // Decoded before trimming, so that white space written as references at the ends goes too.
    // `expression` is a view into this string, which must outlive it.
    const std::string decoded = decodeHtmlEntities(raw);
    const std::string_view expression = trimmedExpression(decoded);
    if (expression.empty())
        return;
    HtmlTreeNodePtr node = newNode(HtmlNodeType::Text);
    node->m_text = expression;
    node->m_binding = true;
    append(std::move(node));
}

void HtmlTreeBuilder::appendWithText(HtmlNodeType type, std::string_view content)
{
    HtmlTreeNodePtr node = newNode(type);
    // Kept as written, with no references decoded.
    node->m_text = content;
    append(std::move(node));
}

HtmlTreeNodePtr HtmlTreeBuilder::finish()
{
    // Closes the root as well, which is how it gets its children.
    while (!m_open.empty())
        closeTop();
    if (m_moved.empty())
        return std::move(m_root);
    // Moved elements go first, in document order, and are indexed after
    // every other element, the last of them first.
    HtmlTreeNodes& children = m_root->m_children;
    const size_t movedCount = m_moved.size();
    children.insert(children.begin(), std::make_move_iterator(m_moved.begin()), std::make_move_iterator(m_moved.end()));
    m_moved.clear();
    // With s1 and s2 moved before a, s1 gets no previous sibling and s2 as next, s2 gets s1 and a;
    // the link from a back to s2 is set after the loop.
    for (size_t i = 0; i < movedCount; ++i) {
        HtmlTreeNode& moved = *children[i];
        moved.m_parent = m_root.get();
        moved.m_previousSibling = i > 0 ? children[i - 1].get() : nullptr;
        moved.m_nextSibling = i + 1 < children.size() ? children[i + 1].get() : nullptr;
    }
    if (movedCount < children.size())
        children[movedCount]->m_previousSibling = children[movedCount - 1].get();
    // The test comes before the decrement, so the unsigned index runs from `movedCount` - 1 down
    // to 0.
    for (size_t i = movedCount; i-- > 0;)
        m_index->indexElement(*children[i], false);
    return std::move(m_root);
}

}
