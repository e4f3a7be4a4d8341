#pragma once

// A widget's CSS box and its side of an HTML document, the part a widget
// makes when a CSS value is first set on it: the CSS lengths and their
// reading, the display and the condition that hides it, the positioning
// (position, float, offsets, placement), and what a widget of a document
// asks of the HTML layer (its deferred refresh, the re-measuring of
// content-sized ancestors, the document operations scripts call, and the
// child operations repeated on the nodes). The HTML layer fills it through
// the widget's HTML node.
//
// The values every layout pass and the drawing walk read of each widget stay
// in the widget, among its first fields: the CSS width and height, the
// padding, the display, the position type, the flow switch and the node
// itself. This part keeps the rest, and holds the rules for all of them. A
// widget without one reads as one that no CSS value has been set on
// (WidgetCssBox::none()).
//
// Logic thread only, as its widget.

#include <framework/ui/declarations.h>
#include <framework/ui/widget/edgevalues.h>

#include <framework/core/const.h>
#include <framework/lua/typenames.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The CSS display of a widget; 0 keeps it from being drawn.
enum DisplayType : uint8_t {
    DisplayNone = 0,
    DisplayBlock = 1,
    DisplayInline = 2,
    DisplayInlineBlock = 3,
    DisplayFlex = 4,
    DisplayInlineFlex = 5,
    DisplayGrid = 6,
    DisplayInlineGrid = 7,
    DisplayTable = 8,
    DisplayTableRowGroup = 9,
    DisplayTableHeaderGroup = 10,
    DisplayTableFooterGroup = 11,
    DisplayTableRow = 12,
    DisplayTableCell = 13,
    DisplayTableColumnGroup = 14,
    DisplayTableColumn = 15,
    DisplayTableCaption = 16,
    DisplayListItem = 17,
    DisplayRunIn = 18,
    DisplayContents = 19,
    DisplayInitial = 20,
    DisplayInherit = 21,
};
ZB_TYPE_NAME(DisplayType, "enum DisplayType");

// A requested CSS length.
struct CssLength
{
    enum Unit : uint8_t {
        Auto = 0,
        FitContent = 1,
        Pixels = 2,
        Em = 3,
        Percent = 4,
    };
    Unit unit = Pixels;
    int32_t value = 0;
    int32_t specified = -1;
    int32_t computed = 0;
    bool needsComputing = false;
    // The HTML layout pass that last resolved `computed`; 0 for none.
    uint32_t stamp = 0;

    bool isSet() const { return unit != Auto; }
};

// The margins of an absolutely positioned box: those its style gave it, kept
// apart from the resolved offsets that the HTML box layout writes into its
// margins for the placement (`written`), so that laying it out again starts
// from the style's margins.
struct OffsetMargins
{
    EdgeValues<int32_t> style;
    EdgeValues<int32_t> written;
    bool held = false;
};

class WidgetCssBox
{
public:
    explicit WidgetCssBox(UIWidget& widget) : m_widget(&widget) {}
    WidgetCssBox(const WidgetCssBox&) = delete;
    WidgetCssBox& operator=(const WidgetCssBox&) = delete;

    // What a widget without a CSS box reads.
    static const WidgetCssBox& none();

    // A CSS length ("auto", "fit-content", pixels, "em" or "%") for the
    // width or the height; a plain widget takes pixel lengths at once.
    void setSize(bool width, std::string_view text);
    // Applies a CSS width or height; also re-applies a stored one.
    void applySize(bool width, CssLength::Unit unit, int value);
    // A fixed size holds the padding it was applied with; a new padding
    // applies it again, so that the order a style sets them in does not count.
    void paddingChanged(const EdgeValues<int32_t>& before);
    void setLineHeight(const std::string& lineHeight);
    void setLineHeightLength(const CssLength& length) { m_lineHeight = length; }

    // None hides the widget, leaving none shows it again. The display is the
    // widget's own: setting it makes no CSS box.
    static void setDisplay(UIWidget& widget, DisplayType display);
    // Places a new "VerticalScrollBar" widget beside the box, after it among
    // its parent's children, anchored along its right edge, and hands it to
    // the box's script; a box without a parent gets none.
    static void addVerticalScrollBar(UIWidget& box);
    // Hides the widget (display none) while the condition is false and
    // brings its display back when it holds again.
    void setConditionIf(bool condition);

    void setPositionType(uint8_t positionType);
    void setFloat(uint8_t cssFloat);
    void setJustifyItems(uint8_t justifyItems);
    // The CSS clear: 0 none, 1 left, 2 right, 3 both, 4 inline-start, 5 inline-end.
    void setClear(uint8_t cssClear) { m_clear = cssClear; }
    void setOffset(Fw::AnchorEdge edge, CssLength::Unit unit, int value);
    // An offset in pixels from the CSS "top", "right", "bottom" or "left".
    void setPositionOffset(Fw::AnchorEdge edge, int value);
    void setPlacement(const std::string& placement);

    // The document the widget's element is in, and where the next child
    // made from markup is inserted (-1 appends).
    void setDocumentId(int documentId) { m_documentId = documentId; }
    void setPendingInsertIndex(int index) { m_pendingInsertIndex = index; }

    // Marks the widget of an HTML document for the deferred HTML pass, and
    // runs the work that pass found marked: the box layout, then the flow
    // placement.
    void queueRefresh(uint32_t flags);
    void runRefresh();
    // Re-applies the CSS size of the outermost content-sized ancestors, and
    // queues the placement of the siblings when asked.
    void updateAutoSizeAncestors(bool markSiblings);
    // Marks the content-sized heights of the HTML ancestors for measuring.
    void invalidateAutoHeightAncestors();
    // The parent, when it lays its children out as a flex container, lays
    // them out again.
    void refreshFlexParent();

    // The document operations; outside a document (no HTML node) each
    // gives null, an empty list or 0. The queries and the removal read
    // nothing of this part: any widget answers them.
    static UIWidgetPtr querySelector(const UIWidget& widget, std::string_view selector);
    static UIWidgetList querySelectorAll(const UIWidget& widget, std::string_view selectorList);
    static int remove(const UIWidget& widget, std::string_view selectorList);
    // The insert index is -1 again when each returns, whatever was made.
    UIWidgetPtr insert(int index, std::string_view html, bool untrusted);
    UIWidgetPtr append(std::string_view html, bool untrusted);
    UIWidgetPtr html(std::string_view html, bool untrusted);

    // The child operations repeated on the HTML nodes, when the widget and
    // the child have one: a child's node is placed among the nodes of its
    // sibling widgets as the child stands among them, and nodes without a
    // widget (comments, templates, options) keep their places.
    void placeChildNode(const UIWidgetPtr& child);
    void takeOutChildNode(const UIWidgetPtr& child);
    // Those of all the children at once: one by one, as each child goes,
    // each would cost a pass over the document's indexes.
    void takeOutChildNodes();
    void reorderChildNodes();
    // Breaks the ownership cycle with the node, which may hold the widget.
    void releaseNode();

    // Gives the widget its html id, unique in the process, once, and its
    // widget id from the element's "id" attribute when the document's id
    // index names this element for it (or when its parent is not of the
    // document), else its html id. Later calls check the widget id again:
    // the html id stays, since inherited declarations name their origin by
    // it.
    void assignHtmlId();

    const std::string& htmlId() const { return m_htmlId; }
    int documentId() const { return m_documentId; }
    int pendingInsertIndex() const { return m_pendingInsertIndex; }
    const CssLength& offset(Fw::AnchorEdge edge) const;
    const CssLength& lineHeight() const { return m_lineHeight; }
    uint8_t justifyItems() const { return m_justifyItems; }
    uint8_t clear() const { return m_clear; }
    uint32_t placement() const { return m_placement; }
    const OffsetMargins& offsetMargins() const { return m_offsetMargins; }
    void setOffsetMargins(const OffsetMargins& margins) { m_offsetMargins = margins; }

private:
    WidgetCssBox() = default;

    CssLength& offset(Fw::AnchorEdge edge);
    // The node of the child widget nearest to `position` in that direction
    // that is one of the widget's node's children; none when there is none.
    std::optional<size_t> siblingNodePosition(size_t position, bool forward) const;

    UIWidget* m_widget = nullptr;
    std::string m_htmlId;
    int32_t m_documentId = -1;
    int32_t m_pendingInsertIndex = -1;
    uint32_t m_placement = 0;
    DisplayType m_displayBeforeCondition = DisplayInline;
    uint8_t m_justifyItems = 0;
    uint8_t m_clear = 0;
    CssLength m_lineHeight;
    CssLength m_top{CssLength::Auto};
    CssLength m_right{CssLength::Auto};
    CssLength m_bottom{CssLength::Auto};
    CssLength m_left{CssLength::Auto};
    OffsetMargins m_offsetMargins;
};
