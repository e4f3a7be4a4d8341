// A widget's CSS box: its CSS lengths, display and positioning, and what a
// widget of an HTML document asks of the HTML layer.

#include "widgetcssbox.h"

#include "htmllayout.h"
#include "htmlnode.h"
#include "htmlrefreshqueue.h"

#include <framework/ui/uimanager.h>
#include <framework/ui/widget/uiwidget.h>

#include <framework/core/cast.h>
#include <framework/core/logger.h>
#include <framework/core/string.h>
#include <framework/lua/luainterface.h>

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

namespace widgetcssbox {
namespace {

// The html ids handed out so far in the process; never reused.
uint32_t g_htmlIdCounter = 0;

// A CSS length: its unit and the number it carries.
std::pair<CssLength::Unit, int> readLength(std::string_view text)
{
    // Trimming and lower-casing come first, so " 12PX " reads as 12 pixels. The view `number`
    // points into this copy, which has to outlive it. A text without a known suffix counts as
    // pixels.
    std::string value(text);
    stdext::trim(value);
    stdext::tolower(value);
    if (value == "auto")
        return {CssLength::Auto, 0};
    if (value == "fit-content")
        return {CssLength::FitContent, 0};
    CssLength::Unit unit = CssLength::Pixels;
    std::string_view number = value;
    if (value.size() >= 2 && value.ends_with("px")) {
        number.remove_suffix(2);
    } else if (value.size() >= 2 && value.ends_with("em")) {
        unit = CssLength::Em;
        number.remove_suffix(2);
    } else if (value.ends_with('%')) {
        unit = CssLength::Percent;
        number.remove_suffix(1);
    }
    const int64_t rounded = stdext::stringToRoundedInt(number);
    // Clamped while still 64 bits wide: "3000000000px" gives 2147483647 where a bare cast would
    // change the number.
    return {unit, static_cast<int>(std::clamp<int64_t>(rounded, INT32_MIN, INT32_MAX))};
}

bool isFlexDisplay(DisplayType display)
{
    return display == DisplayFlex || display == DisplayInlineFlex;
}

}
}

const WidgetCssBox& WidgetCssBox::none()
{
    // Built on the first call and shared by all callers; the const reference keeps them from
    // writing to it.
    static const WidgetCssBox empty;
    return empty;
}

// Applies the parsed size first, then records the declaration on the node. The node gets the
// trimmed, lower-cased text and not the parsed number, so "50%" stays a percentage there.
void WidgetCssBox::setSize(bool width, std::string_view text)
{
    const auto [unit, value] = widgetcssbox::readLength(text);
    applySize(width, unit, value);
    if (const HtmlNodePtr& node = m_widget->m_htmlNode) {
        std::string declared(text);
        stdext::trim(declared);
        stdext::tolower(declared);
        node->setInlineStyle(width ? "width" : "height", declared);
    }
}

// Pixel and em sizes reach the widget's rect at once. The other units leave the length marked as
// needing computation, and the box layout pass resolves it later. A size change then spreads to
// the content-sized ancestors.
void WidgetCssBox::applySize(bool width, CssLength::Unit unit, int value)
{
    UIWidget& widget = *m_widget;
    widget.flexItemChanged();
    CssLength& length = width ? widget.m_cssWidth : widget.m_cssHeight;
    const DisplayType display = widget.m_display;
    CssLength::Unit applied = unit;
    // For position type 1 an automatic size means the size of the content, so it never reaches the
    // Auto case below.
    if (widget.m_positionType == 1 && applied == CssLength::Auto)
        applied = CssLength::FitContent;
    const bool blockLevel = display == DisplayBlock || display == DisplayFlex || display == DisplayGrid || display == DisplayListItem;
    bool dirty = false;
    switch (applied) {
    case CssLength::Auto:
        // Auto survives only as the width of a block-level box, where it needs computing if there
        // is a parent. A height, or the width of any other display, becomes FitContent: "auto" as
        // the height of a block box is stored as FitContent.
        if (width && blockLevel) {
            dirty = widget.m_parent != nullptr;
        } else {
            applied = CssLength::FitContent;
            dirty = true;
        }
        // The -1 marks a size that is not resolved yet; `value` keeps the declared number for the
        // layout to work from.
        length.computed = -1;
        length.value = value;
        break;
    case CssLength::FitContent:
        dirty = true;
        length.computed = -1;
        length.value = value;
        break;
    case CssLength::Percent:
        // A percentage on an inline box is stored but not marked for computation, so it queues no
        // box layout here.
        dirty = display != DisplayInline;
        length.computed = -1;
        length.value = value;
        break;
    case CssLength::Pixels:
    case CssLength::Em: {
        const EdgeValues<int32_t>& pad = widget.m_padding;
        // In an HTML document the declared size is that of the content, so padding comes on top:
        // 100px with 5 left and 5 right makes a rect 110 wide. The length then holds value 110,
        // computed 100 and specified 100. Other widgets get the number as it is. The sum is taken
        // in 64 bits so that it cannot overflow before the clamp.
        const int64_t padding = !widget.m_htmlNode ? 0 : (width ? int64_t{pad.left} + pad.right : int64_t{pad.top} + pad.bottom);
        const int size = static_cast<int>(std::clamp<int64_t>(value + padding, INT32_MIN, INT32_MAX));
        length.value = size;
        length.computed = value;
        length.specified = value;
        // The length is complete before the setter runs, so code reached from the resize already
        // reads the new unit and size.
        length.unit = applied;
        length.needsComputing = false;
        if (width)
            widget.setPixelWidth(size);
        else
            widget.setPixelHeight(size);
        break;
    }
    }
    // Stores the unit that was applied, which can differ from the one passed in. Later checks for
    // FitContent, such as the walk over the ancestors, depend on this.
    length.unit = applied;
    length.needsComputing = dirty;
    length.stamp = 0;
    // Outside an HTML document the work ends here: no refresh is queued and no ancestor is
    // measured again.
    if (!widget.m_htmlNode)
        return;
    // A fixed size applied to a flex container moves its items.
    const bool appliedAtOnce = applied == CssLength::Pixels || applied == CssLength::Em;
    if (dirty || (appliedAtOnce && widgetcssbox::isFlexDisplay(widget.m_display)))
        queueRefresh(UIWidget::kHtmlBoxLayoutRefresh);
    updateAutoSizeAncestors(true);
}

// Keeps the content size when the padding changes. A width of 100px with padding 5 and 5 has a
// rect of 110; with padding 10 and 10 it is applied again from the specified 100 and becomes 120.
// Starting from `value` instead would count the old padding twice.
void WidgetCssBox::paddingChanged(const EdgeValues<int32_t>& before)
{
    UIWidget& widget = *m_widget;
    const EdgeValues<int32_t>& now = widget.m_padding;
    const auto reapply = [&](bool width, int64_t oldPadding, int64_t newPadding) {
        const CssLength& length = width ? widget.m_cssWidth : widget.m_cssHeight;
        // The sums are compared, not the sides: going from 5 and 5 to 2 and 8 leaves the size
        // alone. Percent, auto and content sizes are not re-applied here.
        if (oldPadding == newPadding || (length.unit != CssLength::Pixels && length.unit != CssLength::Em))
            return;
        // Only a size a style applied and the rect still holds: one set
        // since (a rect of its own, a layout's) is not the style's to change.
        if (length.specified < 0 || (width ? widget.getWidth() : widget.getHeight()) != length.value)
            return;
        applySize(width, length.unit, length.specified);
    };
    reapply(true, int64_t{before.left} + before.right, int64_t{now.left} + now.right);
    reapply(false, int64_t{before.top} + before.bottom, int64_t{now.top} + now.bottom);
}

void WidgetCssBox::setLineHeight(const std::string& lineHeight)
{
    // Only records the length and marks it for computation; no refresh is queued from here.
    const auto [unit, value] = widgetcssbox::readLength(lineHeight);
    m_lineHeight.unit = unit;
    m_lineHeight.value = value;
    m_lineHeight.specified = value;
    m_lineHeight.needsComputing = true;
}

void WidgetCssBox::setDisplay(UIWidget& widget, DisplayType display)
{
    if (display == widget.m_display)
        return;
    const DisplayType before = widget.m_display;
    // The new display is in place before the visibility changes, so code reached from setVisible
    // sees it. Visibility is touched only on the way into or out of DisplayNone: a hidden block
    // box that becomes a flex box stays hidden.
    widget.m_display = display;
    widget.flexItemChanged();
    if (display == DisplayNone)
        widget.setVisible(false);
    else if (before == DisplayNone)
        widget.setVisible(true);
    widget.queueDeferredRefresh(UIWidget::kHtmlAlignRefresh);
}

void WidgetCssBox::setConditionIf(bool condition)
{
    UIWidget& widget = *m_widget;
    DisplayType display = widget.m_display;
    // False on a flex box saves flex and sets none; true later brings flex back. True on a box
    // that is displayed changes nothing. The test looks only at the current display, so a none set
    // by other code is also replaced by the saved display.
    if (condition) {
        if (widget.m_display != DisplayNone)
            return;
        display = m_displayBeforeCondition;
    } else {
        // NOTE: a second false keeps the display saved by the first one, so
        // that true brings the widget back as it was.
        if (widget.m_display != DisplayNone)
            m_displayBeforeCondition = widget.m_display;
        display = DisplayNone;
    }
    setDisplay(widget, display);
}

void WidgetCssBox::setPositionType(uint8_t positionType)
{
    m_widget->m_positionType = positionType;
    m_widget->flexItemChanged();
}

void WidgetCssBox::setFloat(uint8_t cssFloat)
{
    m_widget->m_cssFloat = cssFloat;
    m_widget->queueDeferredRefresh(UIWidget::kHtmlAlignRefresh);
}

void WidgetCssBox::addVerticalScrollBar(UIWidget& box)
{
    // The bar lives among the box's siblings: without a parent there is no
    // place for it, and a bar made anyway would hang from nothing.
    const UIWidgetPtr parent = box.getParent();
    if (!parent)
        return;
    const UIWidgetPtr bar = g_ui.createWidget("VerticalScrollBar", nullptr);
    if (!bar)
        return;
    // Takes the display of the box, so that the bar of a box with DisplayNone starts hidden as
    // well. This and the flow setting come before the insertion, so the bar is already out of the
    // flow when it joins the siblings.
    setDisplay(*bar, box.getDisplay());
    // Placed by its anchors alone: the flow and the content measuring skip it.
    bar->setHtmlFlow(false);
    parent->insertChild(box.getChildIndex() + 1, bar);
    box.callLuaField("setVerticalScrollBar", bar);
    // The anchors name the box by the id it has at this moment. Top and bottom together make the
    // bar follow the box's height, while its width is left to its own style.
    bar->addAnchor(Fw::AnchorTop, box.getId(), Fw::AnchorTop);
    bar->addAnchor(Fw::AnchorRight, box.getId(), Fw::AnchorRight);
    bar->addAnchor(Fw::AnchorBottom, box.getId(), Fw::AnchorBottom);
    bar->callLuaField("setStep", 48);
    bar->callLuaField("setPixelsScroll", true);
}

void WidgetCssBox::setJustifyItems(uint8_t justifyItems)
{
    m_justifyItems = justifyItems;
    m_widget->queueDeferredRefresh(UIWidget::kHtmlAlignRefresh);
}

CssLength& WidgetCssBox::offset(Fw::AnchorEdge edge)
{
    switch (edge) {
    case Fw::AnchorTop: return m_top;
    case Fw::AnchorRight: return m_right;
    case Fw::AnchorBottom: return m_bottom;
    // Any other edge, a centre included, falls back to the left offset, so the returned reference
    // is always valid.
    default: return m_left;
    }
}

const CssLength& WidgetCssBox::offset(Fw::AnchorEdge edge) const
{
    // Shares the switch of the other overload. The cast does no harm, since that overload writes
    // nothing and the result goes out as const.
    return const_cast<WidgetCssBox*>(this)->offset(edge);
}

void WidgetCssBox::setOffset(Fw::AnchorEdge edge, CssLength::Unit unit, int value)
{
    // Replaces the unit and the value alone. An offset set to auto is stored without asking for a
    // refresh.
    CssLength& length = offset(edge);
    length.unit = unit;
    length.value = value;
    // An absolutely positioned box reaches its offsets through the margins
    // its box layout writes, whatever its size: a set offset asks for one.
    if (unit != CssLength::Auto)
        m_widget->queueDeferredRefresh(UIWidget::kHtmlBoxLayoutRefresh);
}

void WidgetCssBox::setPositionOffset(Fw::AnchorEdge edge, int value)
{
    // Changes one offset and asks for both kinds of refresh. When both are pending, runRefresh
    // does the box layout, which writes the offsets into margins, before the flow placement.
    setOffset(edge, CssLength::Pixels, value);
    m_widget->queueDeferredRefresh(UIWidget::kHtmlBoxLayoutRefresh);
    m_widget->queueDeferredRefresh(UIWidget::kHtmlAlignRefresh);
    m_widget->updateLayout();
}

void WidgetCssBox::setPlacement(const std::string& placement)
{
    // Case is ignored but spaces are not: "Center-Left" gives AlignLeftCenter, while " center"
    // matches no word and ends as AlignTopLeft, like any unknown word. Empty text and "auto" store
    // 0.
    std::string word = placement;
    stdext::tolower(word);
    if (word.empty() || word == "auto")
        m_placement = 0;
    else if (word == "top-left")
        m_placement = Fw::AlignTopLeft;
    else if (word == "top-right")
        m_placement = Fw::AlignTopRight;
    else if (word == "bottom-left")
        m_placement = Fw::AlignBottomLeft;
    else if (word == "bottom-right")
        m_placement = Fw::AlignBottomRight;
    else if (word == "left-center" || word == "center-left")
        m_placement = Fw::AlignLeftCenter;
    else if (word == "right-center" || word == "center-right")
        m_placement = Fw::AlignRightCenter;
    else if (word == "top-center" || word == "center-top")
        m_placement = Fw::AlignTopCenter;
    else if (word == "bottom-center" || word == "center-bottom")
        m_placement = Fw::AlignBottomCenter;
    else if (word == "center" || word == "middle")
        m_placement = Fw::AlignCenter;
    else
        m_placement = Fw::AlignTopLeft;
    m_widget->queueDeferredRefresh(UIWidget::kHtmlAlignRefresh);
}

void WidgetCssBox::queueRefresh(uint32_t flags)
{
    UIWidget& widget = *m_widget;
    // Takes exactly one kind of refresh per call. Both flags combined equal neither constant, so
    // such a call would be dropped; ask for them one after the other.
    if (!widget.m_htmlNode || (flags != UIWidget::kHtmlAlignRefresh && flags != UIWidget::kHtmlBoxLayoutRefresh))
        return;
    // A widget that carries either bit is queued already.
    if (!widget.hasFlag(UIWidget::FlagHtmlAlignRefreshPending) && !widget.hasFlag(UIWidget::FlagHtmlTextRefreshPending))
        g_htmlRefreshQueue.push(widget.self());
    // Set after the push, which is fine because the push only defers the pass. The bits stay until
    // runRefresh clears them, and they are what keeps the widget from being queued twice.
    widget.m_flags |= flags;
}

void WidgetCssBox::runRefresh()
{
    UIWidget& widget = *m_widget;
    const bool boxLayout = widget.hasFlag(UIWidget::FlagHtmlTextRefreshPending);
    const bool placement = widget.hasFlag(UIWidget::FlagHtmlAlignRefreshPending);
    // Both bits are cleared before any layout work. A refresh asked for during that work then
    // queues the widget again for a later batch; clearing them afterwards would lose the request.
    widget.setFlag(UIWidget::FlagHtmlTextRefreshPending, false);
    widget.setFlag(UIWidget::FlagHtmlAlignRefreshPending, false);
    if (boxLayout) {
        // Without an installed layer the step is skipped and, with its bit already cleared, the
        // request is gone. The layer is looked up again for the placement, in case the first step
        // changed it.
        if (HtmlLayout* layout = htmlLayout())
            layout->updateBoxLayout(widget);
    }
    if (placement) {
        if (HtmlLayout* layout = htmlLayout())
            layout->updateFlowPlacement(widget);
    }
}

void WidgetCssBox::updateAutoSizeAncestors(bool markSiblings)
{
    const UIWidgetPtr& parent = m_widget->m_parent;
    if (!m_widget->m_htmlNode || !parent)
        return;
    UIWidgetPtr outermostWidth;
    UIWidgetPtr outermostHeight;
    // NOTE: the content-sized ancestors between are marked too, so that the
    // outermost one's measure goes down to the change through them, block
    // boxes included, and not into what did not change.
    const auto mark = [](CssLength& length) {
        length.needsComputing = true;
        length.stamp = 0;
    };
    // Goes up to the first ancestor without a node and does not stop at fixed sizes. With a
    // content-sized A around a 200px B around a content-sized C, both A and C are marked and A is
    // the outermost. Width and height are tracked apart, since they can end at different
    // ancestors.
    for (UIWidgetPtr ancestor = parent; ancestor && ancestor->m_htmlNode; ancestor = ancestor->m_parent) {
        if (ancestor->m_cssWidth.unit == CssLength::FitContent) {
            outermostWidth = ancestor;
            mark(ancestor->m_cssWidth);
        }
        if (ancestor->m_cssHeight.unit == CssLength::FitContent) {
            outermostHeight = ancestor;
            mark(ancestor->m_cssHeight);
        }
    }
    // Each re-applies its own size, whose walk starts above it: no content-sized
    // ancestor of the same size lies there.
    if (outermostWidth)
        outermostWidth->part(outermostWidth->m_cssBox).applySize(true, outermostWidth->m_cssWidth.unit, outermostWidth->m_cssWidth.value);
    // Applying the unchanged unit and value again is done for its effects: it marks the length and
    // queues the ancestor's box layout.
    if (outermostHeight)
        outermostHeight->part(outermostHeight->m_cssBox)
            .applySize(false, outermostHeight->m_cssHeight.unit, outermostHeight->m_cssHeight.value);
    if (markSiblings && parent && parent != g_ui.getRootWidget()) {
        // Works on a copy, so a change to the children while refreshes are queued cannot break the
        // loop. The widget itself is in the list and is refreshed too.
        const UIWidgetList siblings = parent->m_children;
        for (const UIWidgetPtr& sibling : siblings)
            sibling->queueDeferredRefresh(UIWidget::kHtmlAlignRefresh);
    }
}

void WidgetCssBox::invalidateAutoHeightAncestors()
{
    // Stops at the first ancestor whose height does not come from its content, because a height
    // fixed there hides the change from everything above. Unlike updateAutoSizeAncestors, it
    // queues a box layout for each ancestor it passes.
    for (UIWidgetPtr ancestor = m_widget->m_parent; ancestor && ancestor->m_htmlNode && ancestor->m_cssHeight.unit == CssLength::FitContent;
         ancestor = ancestor->m_parent) {
        ancestor->m_cssHeight.needsComputing = true;
        ancestor->m_cssHeight.stamp = 0;
        ancestor->queueDeferredRefresh(UIWidget::kHtmlBoxLayoutRefresh);
    }
}

void WidgetCssBox::refreshFlexParent()
{
    const UIWidgetPtr& parent = m_widget->m_parent;
    // A widget of position type 1 is left out, as is one whose parent is not a flex container:
    // neither makes the parent lay out its items again.
    if (m_widget->m_positionType != 1 && parent && widgetcssbox::isFlexDisplay(parent->m_display))
        parent->queueDeferredRefresh(UIWidget::kHtmlBoxLayoutRefresh);
}

UIWidgetPtr WidgetCssBox::querySelector(const UIWidget& widget, std::string_view selector)
{
    const HtmlNodePtr& own = widget.m_htmlNode;
    if (!own)
        return nullptr;
    // Only the first matching node is considered. If no widget stands for it the result is null,
    // even when a later match has one.
    const HtmlNodePtr node = own->querySelector(selector);
    return node ? node->getWidget() : nullptr;
}

UIWidgetList WidgetCssBox::querySelectorAll(const UIWidget& widget, std::string_view selectorList)
{
    UIWidgetList found;
    const HtmlNodePtr& own = widget.m_htmlNode;
    if (!own)
        return found;
    // A node that matches several selectors is returned once, at its first place. For "p, .a" the
    // "p" matches come first, then the nodes of class "a" not yet seen. The widget's own node is
    // left out, and nodes without a widget add nothing.
    std::unordered_set<const HtmlNode*> seen;
    for (const HtmlNode::NodeList& nodes : own->querySelectorLists(selectorList)) {
        for (const HtmlNodePtr& node : nodes) {
            if (!node || node == own || !seen.insert(node.get()).second)
                continue;
            if (UIWidgetPtr nodeWidget = node->getWidget())
                found.push_back(std::move(nodeWidget));
        }
    }
    return found;
}

UIWidgetPtr WidgetCssBox::insert(int index, std::string_view html, bool untrusted)
{
    if (!m_widget->m_htmlNode)
        return nullptr;
    // The index is a side channel: the layer reads it while it makes the widgets, and append
    // resets it afterwards. It is stored only once the node is known to exist, so a refused call
    // leaves none behind.
    m_pendingInsertIndex = index;
    return append(html, untrusted);
}

UIWidgetPtr WidgetCssBox::append(std::string_view html, bool untrusted)
{
    // Gives null when the widget has no node or no layer is installed. The pending index is reset
    // in these cases too.
    HtmlLayout* layout = htmlLayout();
    UIWidgetPtr made;
    if (m_widget->m_htmlNode && layout)
        made = layout->createWidgetFromHtml(html, m_widget->self(), m_documentId, untrusted);
    // A stale index would place the next widget made under this one there.
    m_pendingInsertIndex = -1;
    return made;
}

UIWidgetPtr WidgetCssBox::html(std::string_view html, bool untrusted)
{
    if (!m_widget->m_htmlNode)
        return nullptr;
    // The old children go before the text is parsed, and they stay gone even if nothing is made
    // from it. The text must therefore not be a view into a string that one of them owns.
    m_widget->destroyChildren();
    return append(html, untrusted);
}

int WidgetCssBox::remove(const UIWidget& widget, std::string_view selectorList)
{
    int destroyed = 0;
    // The matches are collected before anything is destroyed, and the list keeps them alive, so
    // asking isDestroyed is valid later. For "div, span" with the only span inside the only div,
    // the result is 1.
    for (const UIWidgetPtr& found : querySelectorAll(widget, selectorList)) {
        // A widget inside one destroyed before it went with it.
        if (found->isDestroyed())
            continue;
        found->destroy();
        ++destroyed;
    }
    return destroyed;
}

std::optional<size_t> WidgetCssBox::siblingNodePosition(size_t position, bool forward) const
{
    const UIWidgetList& children = m_widget->m_children;
    const HtmlNodePtr& own = m_widget->m_htmlNode;
    // Gives the position in the node tree, not the widget index. A child without a node, or whose
    // node is not directly under this one, gives nothing and the search moves on. The caller has
    // to make sure that the widget has a node.
    const auto nodePosition = [&](size_t at) -> std::optional<size_t> {
        const HtmlNodePtr& node = children[at]->m_htmlNode;
        return node ? own->findChild(*node) : std::nullopt;
    };
    if (forward) {
        for (size_t at = position + 1; at < children.size(); ++at) {
            if (const std::optional<size_t> found = nodePosition(at))
                return found;
        }
    } else {
        // The decrement happens after the test, so the search starts at position - 1, and position
        // 0 ends it at once without wrapping below zero.
        for (size_t at = position; at-- > 0;) {
            if (const std::optional<size_t> found = nodePosition(at))
                return found;
        }
    }
    return std::nullopt;
}

void WidgetCssBox::placeChildNode(const UIWidgetPtr& child)
{
    const HtmlNodePtr& own = m_widget->m_htmlNode;
    const std::optional<size_t> position = m_widget->findChildPosition(child);
    if (!own || !child->m_htmlNode || !position)
        return;
    // Where the child's node stands among the nodes of the other children
    // decides, not the child's index: nodes without a widget sit between
    // theirs.
    const std::optional<size_t> current = own->findChild(*child->m_htmlNode);
    const std::optional<size_t> previous = siblingNodePosition(*position, false);
    const std::optional<size_t> next = siblingNodePosition(*position, true);
    // Stands for the end: insertChild clamps the index to the number of children. It remains when
    // no later sibling has a node and the current place is not right.
    size_t index = std::numeric_limits<size_t>::max();
    // insertChild counts places after taking the node out, so a target behind the current place
    // moves down by one. With nodes X, A, text, B and the widget order A, X, B, X stands at 0 and
    // B at 3; index 2 gives A, text, X, B.
    if (current && (!previous || *previous < *current) && (!next || *current < *next))
        index = *current;
    else if (next)
        index = current && *current < *next ? *next - 1 : *next;
    // Made again even where it stands, so that the node tree hears of
    // every child its widget gains.
    own->insertChild(child->m_htmlNode, index);
}

void WidgetCssBox::takeOutChildNodes()
{
    const HtmlNodePtr& own = m_widget->m_htmlNode;
    if (!own)
        return;
    HtmlNode::NodeList childNodes;
    childNodes.reserve(m_widget->m_children.size());
    // The nodes are gathered first and removed in one call. Nodes without a child widget, such as
    // plain text, stay in the tree.
    for (const UIWidgetPtr& child : m_widget->m_children) {
        if (child->m_htmlNode)
            childNodes.push_back(child->m_htmlNode);
    }
    own->removeChildren(childNodes);
}

void WidgetCssBox::takeOutChildNode(const UIWidgetPtr& child)
{
    if (const HtmlNodePtr& own = m_widget->m_htmlNode; own && child->m_htmlNode)
        own->removeChild(child->m_htmlNode);
}

void WidgetCssBox::reorderChildNodes()
{
    const HtmlNodePtr& own = m_widget->m_htmlNode;
    if (!own)
        return;
    // The children's nodes take the places their nodes held, in the new
    // order; the other nodes stay where they are.
    std::vector<HtmlNodePtr> nodes;
    std::vector<size_t> places;
    for (const UIWidgetPtr& child : m_widget->m_children) {
        if (!child->m_htmlNode)
            continue;
        if (const std::optional<size_t> place = own->findChild(*child->m_htmlNode)) {
            nodes.push_back(child->m_htmlNode);
            places.push_back(*place);
        }
    }
    // Nodes a, text, b, c with the widget order c, a, b hold places 3, 0 and 2, sorted to 0, 2, 3.
    // Once they are all out, putting c at 0, a at 2 and b at 3 gives c, text, a, b. The ascending
    // order matters: a high index used too early would be clamped to the shorter list.
    std::sort(places.begin(), places.end());
    for (const HtmlNodePtr& node : nodes)
        own->removeChild(node);
    for (size_t i = 0; i < nodes.size(); ++i)
        own->insertChild(nodes[i], places[i]);
}

void WidgetCssBox::assignHtmlId()
{
    const HtmlNodePtr& node = m_widget->m_htmlNode;
    if (!node)
        return;
    // Made once per widget and kept, even if the node has an id of its own, so that a fallback is
    // ready. The first one in the process is "html_1".
    if (m_htmlId.empty())
        m_htmlId = "html_" + std::to_string(++widgetcssbox::g_htmlIdCounter);
    const std::string id = node->getAttr("id");
    if (id.empty())
        return;
    const UIWidgetPtr parent = m_widget->getParent();
    const HtmlNodePtr parentNode = parent ? parent->getHtmlNode() : nullptr;
    // The parent's node is asked which element its document indexes under this id. Without a
    // parent node there is nothing to clash with, and the id is taken as it stands.
    if (!parentNode || parentNode->indexesId(id, *node)) {
        m_widget->setId(id);
        return;
    }
    // Told once, when the id is taken away, not on every later check.
    if (m_widget->getId() == m_htmlId)
        return;
    m_widget->setId(m_htmlId);
    HtmlLayout* layout = htmlLayout();
    // The widget has its generated id whether or not the warning is written; the warning needs an
    // installed layer and a known module.
    if (const std::optional<std::string> moduleName = layout ? layout->documentModuleName(m_documentId) : std::nullopt)
        g_logger.warning("[{}] Duplicate id '{}' detected. Widget id reassigned to '{}'.", *moduleName, id, m_htmlId);
}

void WidgetCssBox::releaseNode()
{
    HtmlNodePtr& own = m_widget->m_htmlNode;
    if (!own)
        return;
    // The local pointer keeps the node alive through remove(), while the widget has already let go
    // of it. Code reached from the removal thus finds a widget without a node, and a nested call
    // returns at the check above.
    const HtmlNodePtr node = std::move(own);
    own = nullptr;
    node->remove();
}
