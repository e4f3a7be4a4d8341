/*
 * Translates the old layout attributes of tables, rows, cells, images and text blocks, such as
 * "align" and "bgcolor", into style declarations. collect() sorts the element into a kind by its
 * tag, and the kind decides which collect functions run and what an attribute means. They share
 * one Collector, which reads the attributes, gathers the declarations in call order and records in
 * the caller's set which attributes were consumed. A cell also takes padding and border from its
 * nearest table.
 */
#include "htmlpresentationalattributes.h"

#include <framework/core/cast.h>
#include <framework/core/string.h>

#include <optional>

namespace html {

namespace presentational {
namespace {

enum class ElementKind : uint8_t {
    Other,
    Table,
    Row,
    Cell,
    Image,
    // "p", "div" and the headings.
    TextBlock,
};

// Tags are compared in lower case, the form in which the tokenizer delivers them.
ElementKind kindOf(std::string_view tag)
{
    if (tag == "table")
        return ElementKind::Table;
    if (tag == "tr")
        return ElementKind::Row;
    if (tag == "td" || tag == "th")
        return ElementKind::Cell;
    if (tag == "img")
        return ElementKind::Image;
    // The digit range takes "h1" to "h6" and keeps out "hr", which is also two characters long.
    if (tag == "p" || tag == "div" || (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6'))
        return ElementKind::TextBlock;
    return ElementKind::Other;
}

// Zero and negative numbers count as not given, so a "border" of "0" declares no border.
bool isPositive(std::string_view text)
{
    return stdext::stringToRoundedInt(text) > 0;
}

// The search goes upwards and stops at the first table, so a cell of a nested table takes nothing
// from the outer one. Null when the cell stands in no table.
const HtmlTreeNode* nearestTable(const HtmlTreeNode& cell)
{
    for (const HtmlTreeNode* node = cell.parentNode(); node; node = node->parentNode()) {
        if (node->getTag() == "table")
            return node;
    }
    return nullptr;
}

// Reads the element's attributes and collects what they declare.
class Collector
{
public:
    // Keeps references to both arguments, so it must not outlive either.
    Collector(const HtmlTreeNode& element, ConsumedAttributes& consumed) : m_element(element), m_consumed(consumed) {}

    // The attribute trimmed and lower-cased; none when absent. A consumed
    // attribute is recorded as such once present.
    std::optional<std::string> read(std::string_view name, bool consume = true)
    {
        const std::string* value = m_element.findAttr(name);
        if (!value)
            return std::nullopt;
        // Recorded before the value is looked at: an "align" with an unknown value is consumed
        // although it declares nothing.
        if (consume)
            m_consumed.emplace(name);
        // Lowered in a copy; the element keeps its attribute as written.
        std::string text(stdext::trimmed(*value));
        stdext::tolower(text);
        return text;
    }

    void declare(std::string_view property, std::string_view value) { m_declarations.emplace_back(property, value); }
    void declareLength(std::string_view property, std::string_view value)
    {
        // A blank length declares nothing, but "0" does count, unlike in isPositive.
        if (!stdext::trimmed(value).empty())
            declare(property, HtmlStyleCascade::normalizeLength(value));
    }

    // Moves the list out, so it is the last call on a collector.
    HtmlPresentationalAttributes::Declarations take() { return std::move(m_declarations); }

private:
    const HtmlTreeNode& m_element;
    ConsumedAttributes& m_consumed;
    HtmlPresentationalAttributes::Declarations m_declarations;
};

// One attribute, different properties: "right" floats a table or an image, but aligns the text
// inside a row, cell or text block. "center" gives a table automatic side margins and declares
// nothing for an image. Values outside the lists are ignored.
void collectAlign(Collector& collector, ElementKind kind)
{
    const std::optional<std::string> align = collector.read("align");
    if (!align)
        return;
    const std::string_view value = *align;
    switch (kind) {
    case ElementKind::Table:
    case ElementKind::Image:
        if (value == "left" || value == "right")
            collector.declare("float", value);
        else if (kind == ElementKind::Table && value == "center") {
            collector.declare("margin-left", "auto");
            collector.declare("margin-right", "auto");
        } else if (kind == ElementKind::Image && (value == "middle" || value == "top" || value == "bottom"))
            collector.declare("vertical-align", value);
        break;
    case ElementKind::Row:
    case ElementKind::Cell:
    case ElementKind::TextBlock:
        if (value == "left" || value == "right" || value == "center" || value == "justify")
            collector.declare("text-align", value);
        break;
    case ElementKind::Other: break;
    }
}

void collectBoxAttributes(Collector& collector, ElementKind kind)
{
    const bool cellOrTable = kind == ElementKind::Cell || kind == ElementKind::Table;
    // A row takes height and background but no width.
    const bool cellTableOrRow = cellOrTable || kind == ElementKind::Row;
    if (cellOrTable) {
        if (const auto width = collector.read("width"))
            collector.declareLength("width", *width);
    }
    if (cellTableOrRow) {
        if (const auto height = collector.read("height"))
            collector.declareLength("height", *height);
        if (const auto color = collector.read("bgcolor"); color && !color->empty())
            collector.declare("background-color", *color);
    }
    // For images and text blocks this is the only attribute read here; an image's width and height
    // are left to collectImageAttributes, which must not consume them.
    if (kind != ElementKind::Other)
        collectAlign(collector, kind);
    if (kind == ElementKind::Row || kind == ElementKind::Cell) {
        // Any value that is not empty is passed on, while "align" is held to a fixed list.
        if (const auto align = collector.read("valign"); align && !align->empty())
            collector.declare("vertical-align", *align);
    }
}

void collectImageAttributes(Collector& collector)
{
    // The image's own size is read as style without hiding the attributes.
    for (const std::string_view name : {"width", "height"}) {
        // The false keeps the name out of the consumed set. A size of zero or less declares
        // nothing.
        if (const auto size = collector.read(name, false); size && isPositive(*size))
            collector.declare(name, HtmlStyleCascade::normalizeLength(*size));
    }
    // One value serves both sides: an "hspace" of 5 sets the left and the right margin alike.
    if (const auto space = collector.read("hspace")) {
        collector.declareLength("margin-left", *space);
        collector.declareLength("margin-right", *space);
    }
    if (const auto space = collector.read("vspace")) {
        collector.declareLength("margin-top", *space);
        collector.declareLength("margin-bottom", *space);
    }
}

void collectTableAttributes(Collector& collector)
{
    // Spacing and padding belong to the cells, which read them from here.
    collector.read("cellpadding");
    // Called just to record the attribute as consumed; the value returned is dropped.
    collector.read("cellspacing");
    if (const auto border = collector.read("border"); border && isPositive(*border)) {
        collector.declare("border-width", HtmlStyleCascade::normalizeLength(*border));
        collector.declare("border-color", HtmlStyleCascade::kTableBorderColor);
    }
}

// Reads the table directly and not through the collector, which looks at the cell's own attributes
// and would record the table's as consumed on the cell.
void collectCellTableAttributes(Collector& collector, const HtmlTreeNode& cell)
{
    const HtmlTreeNode* table = nearestTable(cell);
    if (!table)
        return;
    if (const std::string* padding = table->findAttr("cellpadding"))
        collector.declareLength("padding", *padding);
    if (const std::string* border = table->findAttr("border"); border && isPositive(*border)) {
        // The table's number only switches the cell's border on: with a "border" of 3 the table's
        // own width is made from 3, its cell's is 1px.
        collector.declare("border-width", "1px");
        collector.declare("border-color", HtmlStyleCascade::kTableBorderColor);
    }
}

} // namespace
} // namespace presentational

// Adds to `consumed` without clearing it. A node that is no element, or one of another tag, gives
// an empty list and leaves the set as it was.
HtmlPresentationalAttributes::Declarations HtmlPresentationalAttributes::collect(const HtmlTreeNode& element, ConsumedAttributes& consumed)
{
    using namespace presentational;
    // The tag is looked at only for elements; other nodes fall under Other.
    const ElementKind kind = element.isElement() ? kindOf(element.getTag()) : ElementKind::Other;
    if (kind == ElementKind::Other)
        return {};
    Collector collector(element, consumed);
    collectBoxAttributes(collector, kind);
    if (kind == ElementKind::Image)
        collectImageAttributes(collector);
    if (kind == ElementKind::Table)
        collectTableAttributes(collector);
    if (kind == ElementKind::Cell)
        collectCellTableAttributes(collector, element);
    return collector.take();
}

}
