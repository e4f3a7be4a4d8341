/*
 * Replaces a widget's anchors with the ones its CSS placement calls for. update() breaks the old
 * anchors, and place() picks one branch: explicit placement, table cell, absolute box or flow,
 * where the container's alignment comes first, then clear, floats and the parent's display. The
 * cell and flow branches start from walkBefore(), which keeps one walk over the earlier siblings
 * between calls and extends it while the pass, parent and inner width stay the same. The parent's
 * layout normally solves later; it solves before placement only when the result depends on where
 * siblings already stand.
 */
#include "htmlflowplacement.h"

#include <framework/ui/html/htmlnode.h>
#include <framework/ui/html/htmlrefreshqueue.h>
#include <framework/ui/layouts/uilayout.h>
#include <framework/ui/widget/uiwidget.h>

#include <string>

namespace html {

// Named for this file: the layer is compiled in unity batches.
namespace flowplacement {
namespace {

// The range is inclusive and follows the declaration order of DisplayType, so a value inserted or
// moved between the two bounds changes what the callers match.
bool isOneOf(DisplayType display, DisplayType low, DisplayType high)
{
    return display >= low && display <= high;
}

std::string nodeStyleOf(const UIWidget& widget, std::string_view property)
{
    const auto& node = widget.getHtmlNode();
    return node ? node->getStyle(property) : std::string();
}

// How the parent's text alignment lines up its inline boxes: only the
// horizontal part counts. A sheet's "text-align: left" reads as the
// toolkit's "left", which also centres text vertically (33); compared whole,
// it would match no line alignment and the boxes would fall through to the
// plain inline flow, whose lines sit top to bottom of their last box.
Fw::AlignmentFlag lineAlignOf(const UIWidget& parent)
{
    // The flags are tested as bits, so a vertical part drops out by itself. Horizontal centre is
    // tested first and wins if several horizontal bits are set.
    const int align = parent.getTextAlign();
    if (align & Fw::AlignHorizontalCenter)
        return Fw::AlignCenter;
    if (align & Fw::AlignLeft)
        return Fw::AlignLeft;
    if (align & Fw::AlignRight)
        return Fw::AlignRight;
    return Fw::AlignNone;
}

// The lower of the floats the widget clears: the one whose bottom edge is larger.
const UIWidget* clearedFloat(uint8_t clear, const FlowContext& context)
{
    // 1 and 4 clear the left float, 2 and 5 the right one, 3 both; with any other value nothing is
    // cleared. The result is null when the float in question does not exist.
    switch (clear) {
    case 1:
    case 4: return context.lastLeftFloat;
    case 2:
    case 5: return context.lastRightFloat;
    case 3:
        // With bottoms at 120 for the left float and 90 for the right one, the left float is
        // returned; equal bottoms also give the left one. This comparison is why a widget with
        // clear 3 needs the siblings' solved positions.
        if (context.lastLeftFloat && context.lastRightFloat)
            return context.lastRightFloat->getRect().bottom() > context.lastLeftFloat->getRect().bottom() ? context.lastRightFloat
                                                                                                          : context.lastLeftFloat;
        return context.lastLeftFloat ? context.lastLeftFloat : context.lastRightFloat;
    default: return nullptr;
    }
}

// Floats do not float in flex, grid and table layouts, nor in table rows.
uint8_t effectiveFloatOf(const UIWidget& widget, const UIWidget& parent)
{
    if (isOneOf(parent.getDisplay(), DisplayFlex, DisplayTableRow))
        return HtmlFlowAnchoring::kNoFloat;
    return HtmlFlowAnchoring::floatSide(widget);
}

// Whether the widget stays on the line of the last in-flow box `previous`;
// when it wraps, the box to go below comes out in `above`.
bool followsOnLine(
    const HtmlFlowAnchoring& anchoring, const FlowWalk& before, const UIWidget& widget, const UIWidget* previous, UIWidget*& above)
{
    above = nullptr;
    // A block on either side of the boundary ends the line, and so does having no earlier in-flow
    // box. `above` stays null in these cases, so a non-null `above` means the box wrapped.
    if (!previous || !HtmlFlowAnchoring::isInlineLevel(widget) || !HtmlFlowAnchoring::isInlineLevel(*previous))
        return false;
    return !anchoring.wrapsToNewLine(before, above);
}

} // namespace
} // namespace flowplacement

using namespace flowplacement;

// Does nothing for a widget without an HTML node, outside the HTML flow or without a parent; the
// helpers below rely on this and dereference the parent unchecked.
void HtmlFlowPlacement::update(UIWidget& widget)
{
    const UIWidgetPtr parent = widget.getParent();
    if (!widget.getHtmlNode() || !widget.isHtmlFlow() || !parent)
        return;
    // The parent's layout solves once the pass has anchored its children,
    // not after each of them: a pass over a long list stays linear. Only a
    // placement that reads where the earlier siblings stand solves first.
    const UILayoutPtr layout = parent->getLayout();
    // The cheap test on styles and displays runs first, so the walk is only made for widgets that
    // may need positions. This walk only tells whether an open line or a two-sided clear exists;
    // placeInFlow() makes a new one once the layout has solved.
    const bool positional = readsSiblingPositions(widget) && readsLinePositions(widget, walkBefore(widget, false));
    // Without a scheduled update the siblings already stand where their anchors put them, so there
    // is nothing to solve.
    if (layout && layout->isUpdateScheduled() && positional)
        layout->update();
    // Read before the anchors are broken: a widget that loses its anchors and gets none, such as
    // one turned to display none, must still make the parent solve again.
    const bool hadAnchors = widget.isAnchored();
    {
        // Breaking and adding anchors one by one would otherwise touch the layout at each step.
        // The scope closes before updateLater() below, so that request is made with updates
        // enabled again.
        const ScopedLayoutUpdatesDisabled solveLater(layout);
        widget.breakAnchors();
        if (widget.getDisplay() != DisplayNone && widget.hasAnchoredLayout())
            place(widget, positional);
    }
    if (layout && (hadAnchors || widget.isAnchored()))
        layout->updateLater();
}

// The early exits follow the order of the branches in place() and placeInFlow(). A new branch
// there that compares sibling positions needs its counterpart here, or it would read rects from
// before the solve.
bool HtmlFlowPlacement::readsSiblingPositions(const UIWidget& widget)
{
    const UIWidget& parent = *widget.getParent();
    const DisplayType parentDisplay = parent.getDisplay();
    if (widget.getPlacement() != Fw::AlignNone || parentDisplay == DisplayTableCell || widget.getPositionType() == 1)
        return false;
    if ((parentDisplay == DisplayBlock || parentDisplay == DisplayInlineBlock) && alignsByContainer(widget, parent))
        return false;
    // The flow's lines and the floats' bottoms; flex, grid and table
    // containers place their children without them.
    return widget.getCssClear() == 3 || !isOneOf(parentDisplay, DisplayFlex, DisplayTableCaption);
}

bool HtmlFlowPlacement::readsLinePositions(const UIWidget& widget, const FlowWalk& before)
{
    // Only an open line of inline boxes, or the floats a widget clears on
    // both sides, are told apart by where they stand.
    const UIWidget* const previous = before.context.lastFlow;
    return widget.getCssClear() == 3 || (previous && HtmlFlowAnchoring::isInlineLevel(*previous));
}

// Must accept the same cases as placeByContainer(): inline boxes under a horizontal text
// alignment, blocks under justify values 1 to 3, and anything in a parent that centres vertically.
// If the two drift apart, a widget left to the flow could be placed from positions not yet solved.
bool HtmlFlowPlacement::alignsByContainer(const UIWidget& widget, const UIWidget& parent)
{
    if (HtmlFlowAnchoring::isInlineLevel(widget)) {
        if (lineAlignOf(parent) != Fw::AlignNone)
            return true;
    } else if (HtmlFlowAnchoring::isBlockLevel(widget)) {
        if (parent.getJustifyItems() >= 1 && parent.getJustifyItems() <= 3)
            return true;
    }
    return centresVertically(parent);
}

// An inline-block parent centres through its own vertical-align, any other parent through
// align-items. A parent without an HTML node has no style to match and does not centre.
bool HtmlFlowPlacement::centresVertically(const UIWidget& parent)
{
    return parent.getDisplay() == DisplayInlineBlock ? nodeStyleOf(parent, "vertical-align") == "middle"
                                                     : nodeStyleOf(parent, "align-items") == "center";
}

// Returns the shared walk by reference, so the result holds only until the next call, which may
// extend or reset it.
const FlowWalk& HtmlFlowPlacement::walkBefore(const UIWidget& widget, bool positional)
{
    const UIWidgetPtr& parent = widget.getParent();
    const UIWidgetList& children = parent->getChildren();
    // The child index counts from 1, so this is the number of earlier siblings: for the third
    // child it is 2, and the walk takes children 0 and 1.
    const auto index = static_cast<size_t>(widget.getChildIndex() - 1);
    const int innerWidth = HtmlFlowAnchoring::innerWidthOf(*parent);
    const uint32_t pass = g_htmlRefreshQueue.getLayoutPass();
    // A walk can grow but not shrink: one that has already taken this widget or a later sibling is
    // useless here, hence `taken <= index`. The inner width is compared because the boxes were
    // taken against it.
    bool extends =
        !positional && pass == m_walkPass && innerWidth == m_walkInnerWidth && m_walk.taken <= index && m_walkParent.lock() == parent;
    // The same count does not mean the same children. The last child taken must still be in its
    // place, and the boxes the walk holds must still stand where it took them; an expired last
    // child fails the comparison too. The test on `taken` keeps the index from going below 0.
    if (extends && m_walk.taken > 0)
        extends = children[m_walk.taken - 1] == m_walkLast.lock() && m_walk.standsIn(children);
    if (!extends)
        m_walk = FlowWalk();
    // When siblings are placed in order, each call takes one more child, so a list of 1000
    // children costs about 1000 steps instead of about half a million.
    while (m_walk.taken < index)
        m_walk.take(*children[m_walk.taken], innerWidth);
    m_walkParent = parent;
    m_walkLast = index > 0 ? children[index - 1] : nullptr;
    m_walkPass = pass;
    m_walkInnerWidth = innerWidth;
    return m_walk;
}

// The order of the tests sets the precedence: an explicit placement beats everything, and a table
// cell parent is asked before the widget's own position type.
void HtmlFlowPlacement::place(UIWidget& widget, bool positional)
{
    HtmlFlowAnchoring anchoring(widget);
    if (widget.getPlacement() != Fw::AlignNone)
        anchoring.anchorByPlacement();
    else if (widget.getParent()->getDisplay() == DisplayTableCell)
        placeInTableCell(anchoring, widget);
    else if (widget.getPositionType() == 1)
        placeAbsolute(anchoring, widget);
    else
        placeInFlow(anchoring, widget, positional);
}

// Each axis gets one anchor, or two when both of its offsets are set, which ties both edges to the
// parent. With no offset set the box goes to the left and top; with only right and bottom set it
// goes to those two edges.
void HtmlFlowPlacement::placeAbsolute(HtmlFlowAnchoring& anchoring, const UIWidget& widget)
{
    const auto isSet = [&](Fw::AnchorEdge edge) { return widget.getCssOffset(edge).isSet(); };
    if (isSet(Fw::AnchorRight)) {
        anchoring.anchorToParent(Fw::AnchorRight);
        if (isSet(Fw::AnchorLeft))
            anchoring.anchorToParent(Fw::AnchorLeft);
    } else {
        anchoring.anchorToParent(Fw::AnchorLeft);
    }
    if (!isSet(Fw::AnchorBottom)) {
        anchoring.anchorToParent(Fw::AnchorTop);
    } else if (!isSet(Fw::AnchorTop)) {
        anchoring.anchorToParent(Fw::AnchorBottom);
    } else {
        anchoring.anchorToParent(Fw::AnchorTop);
        anchoring.anchorToParent(Fw::AnchorBottom);
    }
}

void HtmlFlowPlacement::placeInTableCell(HtmlFlowAnchoring& anchoring, UIWidget& widget)
{
    const std::string textAlign = HtmlFlowAnchoring::getInheritedTableAttribute(widget, "text-align");
    const std::string verticalAlign = HtmlFlowAnchoring::getInheritedTableAttribute(widget, "vertical-align");
    // Values not named here fall back to left, and to top for the vertical edge.
    const Fw::AlignmentFlag alignment = textAlign == "right" ? Fw::AlignRight : textAlign == "center" ? Fw::AlignCenter : Fw::AlignLeft;
    const Fw::AnchorEdge verticalEdge = verticalAlign == "middle" || verticalAlign == "center" ? Fw::AnchorVerticalCenter
        : verticalAlign == "bottom"                                                            ? Fw::AnchorBottom
                                                                                               : Fw::AnchorTop;

    const FlowWalk& before = walkBefore(widget, false);
    const FlowContext context = anchoring.collectFlowContext(before, HtmlFlowAnchoring::kNoFloat);
    const UIWidget* const previous = context.lastFlow;
    UIWidget* above = nullptr;
    bool newLine = false;
    if (previous && HtmlFlowAnchoring::isInlineLevel(widget) && HtmlFlowAnchoring::isInlineLevel(*previous)) {
        // When this returns true it must have filled `above`, which is dereferenced below.
        newLine = anchoring.wrapsToNewLine(before, above);
        if (!newLine) {
            // A box that stays on the line needs no text alignment of its own: it hangs off the
            // previous box and shares its vertical centre.
            anchoring.anchor(Fw::AnchorLeft, *previous, Fw::AnchorRight);
            anchoring.anchor(Fw::AnchorVerticalCenter, *previous, Fw::AnchorVerticalCenter);
            return;
        }
    }

    if (!previous) {
        const UIWidgetList& children = widget.getParent()->getChildren();
        const auto laterInFlow = [&] {
            // The 1-based index of this widget is the 0-based index of the next sibling, so the
            // scan starts just after it. Floats and children that take no part in the flow do not
            // count.
            for (int at = widget.getChildIndex(); at < static_cast<int>(children.size()); ++at) {
                const UIWidget& child = *children[static_cast<size_t>(at)];
                if (HtmlFlowAnchoring::takesPart(child) && child.getCssFloat() == 0)
                    return true;
            }
            return false;
        };
        // The cell's vertical alignment is applied only to a lone in-flow box. With more boxes the
        // first one goes to the top and the others stack from it.
        if (!laterInFlow()) {
            anchoring.anchorByTextAlign(alignment);
            anchoring.anchorToParent(verticalEdge);
            return;
        }
    }

    anchoring.anchorByTextAlign(alignment);
    if (!previous)
        anchoring.anchorToParent(Fw::AnchorTop);
    else if (newLine)
        anchoring.anchor(Fw::AnchorTop, *above, Fw::AnchorBottom);
    else
        anchoring.anchor(Fw::AnchorTop, *previous, Fw::AnchorBottom);
}

void HtmlFlowPlacement::placeInFlow(HtmlFlowAnchoring& anchoring, UIWidget& widget, bool positional)
{
    const UIWidget& parent = *widget.getParent();
    const uint8_t side = effectiveFloatOf(widget, parent);
    // The reference stays valid through this method, as nothing called from here walks again.
    const FlowWalk& before = walkBefore(widget, positional);
    const FlowContext context = anchoring.collectFlowContext(before, side);

    const DisplayType parentDisplay = parent.getDisplay();
    // The container's alignment comes before clear and float, so neither is looked at once it has
    // placed the widget.
    if ((parentDisplay == DisplayBlock || parentDisplay == DisplayInlineBlock) && placeByContainer(anchoring, widget, context, before))
        return;

    bool cleared = false;
    // The clear fixes the top edge first; `cleared` tells the later steps that the top is taken.
    if (const UIWidget* const clearedBox = clearedFloat(widget.getCssClear(), context)) {
        anchoring.anchor(Fw::AnchorTop, *clearedBox, Fw::AnchorBottom);
        cleared = true;
    }
    if (side != HtmlFlowAnchoring::kNoFloat) {
        anchoring.anchorFloat(context, side, cleared);
        return;
    }
    placeByParentDisplay(anchoring, widget, context, cleared);
}

// Sets the horizontal anchor first and the vertical one after it. Returning false means that no
// anchor was added, so the flow steps start from a bare widget.
bool HtmlFlowPlacement::placeByContainer(HtmlFlowAnchoring& anchoring, UIWidget& widget, const FlowContext& context, const FlowWalk& before)
{
    const UIWidget& parent = *widget.getParent();
    const UIWidget* const previous = context.lastFlow;
    UIWidget* above = nullptr;
    const bool follows = followsOnLine(anchoring, before, widget, previous, above);

    bool handled = true;
    if (HtmlFlowAnchoring::isInlineLevel(widget)) {
        switch (lineAlignOf(parent)) {
        case Fw::AlignCenter:
            follows ? anchoring.anchor(Fw::AnchorLeft, *previous, Fw::AnchorRight) : anchoring.anchorToParent(Fw::AnchorHorizontalCenter);
            break;
        case Fw::AlignLeft:
            follows ? anchoring.anchor(Fw::AnchorLeft, *previous, Fw::AnchorRight) : anchoring.anchorToParent(Fw::AnchorLeft);
            break;
        case Fw::AlignRight:
            if (follows)
                widget.addAnchor(Fw::AnchorRight, "next", Fw::AnchorLeft);
            else
                anchoring.anchorToParent(Fw::AnchorRight);
            break;
        default: handled = false; break;
        }
    } else if (HtmlFlowAnchoring::isBlockLevel(widget)) {
        // 1 centres, 2 goes left and 3 goes right; any other value leaves the block to the flow.
        switch (parent.getJustifyItems()) {
        case 1: anchoring.anchorToParent(Fw::AnchorHorizontalCenter); break;
        case 2: anchoring.anchorToParent(Fw::AnchorLeft); break;
        case 3: anchoring.anchorToParent(Fw::AnchorRight); break;
        default: handled = false; break;
        }
    } else {
        handled = false;
    }

    // Vertical centring replaces stacking and ends the placement even when no horizontal rule
    // applied.
    if (centresVertically(parent)) {
        anchoring.anchorToParent(Fw::AnchorVerticalCenter);
        return true;
    }
    if (!handled)
        return false;

    // `above` is tested before `follows`: it is set only for a wrapped box, which goes below the
    // box named there, not necessarily below the previous one. An inline box after a block has
    // neither and goes below that block.
    if (!previous)
        anchoring.anchorToParent(Fw::AnchorTop);
    else if (above)
        anchoring.anchor(Fw::AnchorTop, *above, Fw::AnchorBottom);
    else if (follows)
        anchoring.anchor(Fw::AnchorVerticalCenter, *previous, Fw::AnchorVerticalCenter);
    else
        anchoring.anchor(Fw::AnchorTop, *previous, Fw::AnchorBottom);
    return true;
}

void HtmlFlowPlacement::placeByParentDisplay(HtmlFlowAnchoring& anchoring, UIWidget& widget, const FlowContext& context, bool cleared)
{
    const UIWidget* const previous = context.lastFlow;
    // Below the last in-flow box, or at the top; a cleared widget has its top.
    const auto stackTop = [&] {
        if (!previous)
            anchoring.anchorToParent(Fw::AnchorTop);
        else if (!cleared)
            anchoring.anchor(Fw::AnchorTop, *previous, Fw::AnchorBottom);
    };
    switch (widget.getParent()->getDisplay()) {
    case DisplayFlex:
    case DisplayInlineFlex:
        // The flex layout places them.
        return;
    case DisplayGrid:
    case DisplayInlineGrid:
    case DisplayTableColumnGroup:
    case DisplayTableColumn:
    case DisplayTableCaption: anchoring.anchorAfterSibling(previous, cleared); return;
    case DisplayTable:
        if (widget.getDisplay() == DisplayTableCaption) {
            anchoring.anchorToParent(Fw::AnchorLeft);
            anchoring.anchorToParent(Fw::AnchorRight);
            anchoring.anchorToParent(Fw::AnchorTop);
        } else if (widget.getDisplay() == DisplayTableColumn || widget.getDisplay() == DisplayTableColumnGroup) {
            // Columns and column groups run the full height of the table from its left edge and do
            // not stack with the rows.
            anchoring.anchorToParent(Fw::AnchorLeft);
            anchoring.anchorToParent(Fw::AnchorTop);
            anchoring.anchorToParent(Fw::AnchorBottom);
        } else {
            anchoring.anchorToParent(Fw::AnchorLeft);
            anchoring.anchorToParent(Fw::AnchorRight);
            stackTop();
        }
        return;
    case DisplayTableRowGroup:
    case DisplayTableHeaderGroup:
    case DisplayTableFooterGroup:
        anchoring.anchorToParent(Fw::AnchorLeft);
        anchoring.anchorToParent(Fw::AnchorRight);
        stackTop();
        return;
    // Cells line up left to right, each starting at the row's top and at the right edge of the
    // previous one.
    case DisplayTableRow:
        anchoring.anchorToParent(Fw::AnchorTop);
        if (previous)
            anchoring.anchor(Fw::AnchorLeft, *previous, Fw::AnchorRight);
        else
            anchoring.anchorToParent(Fw::AnchorLeft);
        return;
    // Whatever is not inline-level is laid out as a block, including widgets that are neither.
    default:
        if (HtmlFlowAnchoring::isInlineLevel(widget))
            anchoring.anchorInline(context, cleared);
        else
            anchoring.anchorBlock(context, cleared);
        return;
    }
}

} // namespace html
