/*
 * Gathers a parent's earlier children, in order, into a running record of flow boxes, floats and
 * two separate line tallies, then turns that record into anchor edges on one widget. FlowWalk does
 * the gathering; collectFlowContext copies its context out and adds the float on the requested
 * side, while wrapsToNewLine reads the test line. The anchoring operations choose edges from that
 * context and end in addAnchor through anchor or anchorToParent. A walk keeps raw pointers between
 * takes, so one that is held on to has to pass standsIn against the current child list before it
 * is taken further.
 */
#include "htmlflowanchoring.h"
#include "htmlcsssize.h"

#include <framework/ui/html/htmlnode.h>
#include <framework/ui/widget/uiwidget.h>

#include <algorithm>

namespace html {

// Named for this file: the layer is compiled in unity batches.
namespace flowanchoring {
namespace {

// Handed to addAnchor where a sibling's id would otherwise go.
constexpr std::string_view kParent = "parent";

// Padding is added on top of the widget's width here, unlike in testWidthOf: a width of 50 with
// padding 5 and margin 2 on each side gives 64 here and 54 there.
int outerWidthOf(const UIWidget& widget)
{
    return widget.getWidth() + widget.getPaddingLeft() + widget.getPaddingRight() + widget.getMarginLeft() + widget.getMarginRight();
}

int outerHeightOf(const UIWidget& widget)
{
    return widget.getHeight() + widget.getPaddingTop() + widget.getPaddingBottom() + widget.getMarginTop() + widget.getMarginBottom();
}

// What the line test counts of a box: its margins and its set width, no padding.
int testWidthOf(const UIWidget& widget)
{
    return widget.getMarginLeft() + std::max(0, widget.getWidth()) + widget.getMarginRight();
}

int testHeightOf(const UIWidget& widget)
{
    return widget.getHeight() + widget.getMarginTop() + widget.getMarginBottom();
}

// A range test, so it depends on the order of the DisplayType values: a value inserted between
// these two would count as a table part.
bool isTablePart(DisplayType display)
{
    return display >= DisplayTable && display <= DisplayTableCaption;
}

} // namespace
} // namespace flowanchoring

using namespace flowanchoring;

bool HtmlFlowAnchoring::isInlineLevel(const UIWidget& widget)
{
    return HtmlCssSize::isInlineLevel(widget.getDisplay());
}

bool HtmlFlowAnchoring::isBlockLevel(const UIWidget& widget)
{
    return HtmlCssSize::isBlockLevel(widget.getDisplay());
}

bool HtmlFlowAnchoring::takesPart(const UIWidget& widget)
{
    return widget.getDisplay() != DisplayNone && widget.isHtmlFlow() && widget.getPositionType() != 1;
}

// The writing direction is not consulted, and a value outside 1 to 4 reads as no float.
uint8_t HtmlFlowAnchoring::floatSide(const UIWidget& widget)
{
    switch (widget.getCssFloat()) {
    case 1:
    case 3: return kFloatLeft;
    case 2:
    case 4: return kFloatRight;
    default: return kNoFloat;
    }
}

std::string HtmlFlowAnchoring::getInheritedTableAttribute(const UIWidget& widget, std::string_view name)
{
    // The starting widget is read whatever its display is; only the step up to a parent needs that
    // parent to be a table part. An empty style value counts as not set, so the search goes on
    // past it.
    for (const UIWidget* at = &widget; at;) {
        if (const auto& node = at->getHtmlNode()) {
            if (std::string value = node->getStyle(name); !value.empty())
                return value;
        }
        const UIWidget* const parent = at->getParent().get();
        at = parent && isTablePart(parent->getDisplay()) ? parent : nullptr;
    }
    return {};
}

void FlowWalk::take(UIWidget& sibling, int innerWidth)
{
    // The index advances before the sibling is judged, so that it stays equal to the position in
    // the parent's child list, which standsIn relies on.
    const int index = static_cast<int>(taken++);
    if (!HtmlFlowAnchoring::takesPart(sibling))
        return;
    const uint8_t side = HtmlFlowAnchoring::floatSide(sibling);
    // A float leaves before the line state is touched, so inline boxes on both sides of it still
    // add up to one line.
    if (side == HtmlFlowAnchoring::kFloatLeft) {
        context.lastLeftFloat = &sibling;
        context.lastLeftFloatIndex = index;
        return;
    }
    if (side == HtmlFlowAnchoring::kFloatRight) {
        context.lastRightFloat = &sibling;
        context.lastRightFloatIndex = index;
        return;
    }
    context.lastFlow = &sibling;
    context.lastFlowIndex = index;

    if (!HtmlFlowAnchoring::isInlineLevel(sibling)) {
        // A box that is not inline-level ends both lines. lineLast keeps its old value, but the
        // null tallestOnLine makes the next inline box open a line before lineLast would be read.
        context.lineWidth = 0;
        context.tallestOnLine = nullptr;
        testLineWidth = 0;
        testTallest = nullptr;
        testTallestAbove = nullptr;
        return;
    }

    // A box lower than the line's first one has wrapped and opens a line,
    // unless it stands right of the line's last box: a box centred on a
    // taller one sits lower on the same line.
    const Rect& rect = sibling.getRect();
    // With lineTop 10 and a last box reaching to 120, a box at top 14 and left 130 stays on the
    // line, while one at top 40 and left 0 opens a new one. Rects are read as they stand at this
    // moment, so a sibling moved later does not change what was already summed.
    if (!context.tallestOnLine || (rect.top() > lineTop && rect.left() <= lineLast->getRect().right())) {
        context.lineWidth = 0;
        context.tallestOnLine = nullptr;
        lineTop = rect.top();
    }
    lineLast = &sibling;
    lineLastIndex = index;
    context.lineWidth += outerWidthOf(sibling);
    // Strictly taller, so among equal heights the earliest box stays the one to hang things under.
    if (!context.tallestOnLine || outerHeightOf(sibling) > outerHeightOf(*context.tallestOnLine)) {
        context.tallestOnLine = &sibling;
        tallestIndex = index;
    }

    // The test line wraps by arithmetic alone, without looking at rects. With an inner width of
    // 100, boxes of 60, 30 and 20 give 60, then 90, then 110, which is too much, so the third
    // starts a line of 20. The check for a line above 0 keeps an oversized box from wrapping off
    // an empty line.
    const int width = testWidthOf(sibling);
    if (testLineWidth > 0 && testLineWidth + width > innerWidth) {
        testTallestAbove = testTallest;
        testTallestAboveIndex = testTallestIndex;
        testLineWidth = width;
        testTallest = &sibling;
        testTallestIndex = index;
    } else {
        testLineWidth += width;
        if (!testTallest || testHeightOf(sibling) > testHeightOf(*testTallest)) {
            testTallest = &sibling;
            testTallestIndex = index;
        }
    }
}

// Held pointers are only compared, not dereferenced, so asking is valid even after a held widget
// is gone. A null pointer passes whatever its index says, since a cleared box leaves its old index
// behind. Changed sizes or positions are not noticed.
bool FlowWalk::standsIn(const UIWidgetList& children) const
{
    const auto at = [&](const UIWidget* widget, int index) {
        return !widget ||
            (index >= 0 && static_cast<size_t>(index) < children.size() && children[static_cast<size_t>(index)].get() == widget);
    };
    return taken <= children.size() && at(context.lastFlow, context.lastFlowIndex) &&
        at(context.lastLeftFloat, context.lastLeftFloatIndex) && at(context.lastRightFloat, context.lastRightFloatIndex) &&
        at(context.tallestOnLine, tallestIndex) && at(lineLast, lineLastIndex) && at(testTallest, testTallestIndex) &&
        at(testTallestAbove, testTallestAboveIndex);
}

// A widget without a parent gets an empty walk. The walk stops before the widget itself, so its
// own size does not enter the line sums.
FlowWalk FlowWalk::before(const UIWidget& widget)
{
    FlowWalk walk;
    const UIWidgetPtr& parent = widget.getParent();
    if (!parent)
        return walk;
    const int innerWidth = HtmlFlowAnchoring::innerWidthOf(*parent);
    for (const UIWidgetPtr& child : parent->getChildren()) {
        if (child.get() == &widget)
            break;
        walk.take(*child, innerWidth);
    }
    return walk;
}

// Goes negative when the padding exceeds the width, for example 20 wide with 15 on each side gives
// -10; the wrapping decisions therefore test for a value above 0 first.
int HtmlFlowAnchoring::innerWidthOf(const UIWidget& widget)
{
    return widget.getWidth() - widget.getPaddingLeft() - widget.getPaddingRight();
}

FlowContext HtmlFlowAnchoring::collectFlowContext(const FlowWalk& before, uint8_t side) const
{
    if (!m_widget.getParent() || m_widget.getPositionType() == 1)
        return {};
    // Works on a copy, so the walk can go on to the next sibling with its context unchanged.
    FlowContext context = before.context;
    context.lastFloatOnSide = side == kFloatLeft ? context.lastLeftFloat : side == kFloatRight ? context.lastRightFloat : nullptr;
    context.hasLeftFloat = context.lastLeftFloat != nullptr;
    context.hasRightFloat = context.lastRightFloat != nullptr;
    return context;
}

// Answers from the test line as the earlier siblings left it, so `above` is the tallest box of the
// line this widget fails to fit on. Filling the width exactly still fits. `above` is null whenever
// the answer is false.
bool HtmlFlowAnchoring::wrapsToNewLine(const FlowWalk& before, UIWidget*& above) const
{
    above = nullptr;
    const UIWidgetPtr& parent = m_widget.getParent();
    if (!parent || innerWidthOf(*parent) <= 0)
        return false;
    if (!takesPart(m_widget) || floatSide(m_widget) != kNoFloat || !isInlineLevel(m_widget))
        return false;
    // It opens a line under the tallest box of the line it does not fit on.
    if (before.testLineWidth > 0 && before.testLineWidth + testWidthOf(m_widget) > innerWidthOf(*parent))
        above = before.testTallest;
    return above != nullptr;
}

// The context has to be collected for the same side: lastFloatOnSide is followed without checking
// which side it floats to.
void HtmlFlowAnchoring::anchorFloat(const FlowContext& context, uint8_t side, bool horizontalOnly)
{
    if (const UIWidget* beside = context.lastFloatOnSide) {
        if (side == kFloatLeft)
            anchor(Fw::AnchorLeft, *beside, Fw::AnchorRight);
        else
            anchor(Fw::AnchorRight, *beside, Fw::AnchorLeft);
        if (!horizontalOnly)
            anchor(Fw::AnchorTop, *beside, Fw::AnchorTop);
        return;
    }
    if (side == kFloatLeft) {
        anchorToParent(Fw::AnchorLeft);
        if (!horizontalOnly)
            anchorToParent(Fw::AnchorTop);
        return;
    }
    anchorToParent(Fw::AnchorRight);
    if (horizontalOnly)
        return;
    // A right float after a left one and a block beside it lines up with that block.
    const UIWidget* const block = context.lastFlow;
    // With a left float at index 0, a block at 1 and this widget at 2, the top follows the block.
    // With the block at 0 and the left float at 1, the block came first and the parent's top is
    // used.
    if (context.lastLeftFloatIndex >= 0 && block && context.lastFlowIndex > context.lastLeftFloatIndex && !isInlineLevel(*block))
        anchor(Fw::AnchorTop, *block, Fw::AnchorTop);
    else
        anchorToParent(Fw::AnchorTop);
}

void HtmlFlowAnchoring::anchorAfterSibling(const UIWidget* sibling, bool horizontalOnly)
{
    if (!sibling) {
        anchorToParent(Fw::AnchorLeft);
        anchorToParent(Fw::AnchorTop);
        return;
    }
    anchor(Fw::AnchorLeft, *sibling, Fw::AnchorRight);
    if (!horizontalOnly)
        anchor(Fw::AnchorTop, *sibling, Fw::AnchorTop);
}

// Needs a widget with a parent, which is dereferenced unchecked.
void HtmlFlowAnchoring::anchorInline(const FlowContext& context, bool horizontalOnly)
{
    const UIWidget& parent = *m_widget.getParent();
    const int available = innerWidthOf(parent);
    const UIWidget* const previous = context.lastFlow;
    // With 200 available and 150 on the line, an outer width of 60 wraps and one of 50 still fits.
    // A parent with no inner width wraps nothing here.
    if (available > 0 && outerWidthOf(m_widget) + context.lineWidth > available) {
        anchorToParent(Fw::AnchorLeft);
        if (horizontalOnly)
            return;
        if (previous)
            anchor(Fw::AnchorTop, *previous, Fw::AnchorBottom);
        else
            anchorToParent(Fw::AnchorTop);
        return;
    }
    if (previous) {
        if (isInlineLevel(*previous)) {
            anchor(Fw::AnchorLeft, *previous, Fw::AnchorRight);
            if (!horizontalOnly)
                anchor(Fw::AnchorTop, *previous, Fw::AnchorTop);
        } else {
            anchorToParent(Fw::AnchorLeft);
            if (!horizontalOnly)
                anchor(Fw::AnchorTop, *previous, Fw::AnchorBottom);
        }
        return;
    }
    anchorFirstInFlow(context, horizontalOnly, false);
}

void HtmlFlowAnchoring::anchorBlock(const FlowContext& context, bool horizontalOnly)
{
    // After inline boxes 20 and 35 high, hooking to the last one could leave the block overlapping
    // the taller, so the tallest is used whenever the line has one.
    if (const UIWidget* const previous = context.lastFlow) {
        // Below a line of inline boxes means below its tallest.
        const UIWidget* const above = isInlineLevel(*previous) && context.tallestOnLine ? context.tallestOnLine : previous;
        anchorToParent(Fw::AnchorLeft);
        if (!horizontalOnly)
            anchor(Fw::AnchorTop, *above, Fw::AnchorBottom);
        return;
    }
    anchorFirstInFlow(context, horizontalOnly, true);
}

void HtmlFlowAnchoring::anchorFirstInFlow(const FlowContext& context, bool horizontalOnly, bool fillsLine)
{
    // The left float is asked first, so with floats on both sides the right one has no say.
    if (context.hasLeftFloat) {
        anchor(Fw::AnchorLeft, *context.lastLeftFloat, Fw::AnchorRight);
        if (fillsLine)
            anchorToParent(Fw::AnchorRight);
        if (!horizontalOnly)
            anchorToParent(Fw::AnchorTop);
    } else if (context.hasRightFloat) {
        anchorToParent(Fw::AnchorRight);
        if (!horizontalOnly)
            anchorToParent(Fw::AnchorTop);
    } else {
        anchorToParent(Fw::AnchorLeft);
        anchorToParent(Fw::AnchorTop);
    }
}

// The alignment is compared as a whole value, not bit by bit, so anything other than plain center
// or right goes left.
void HtmlFlowAnchoring::anchorByTextAlign(Fw::AlignmentFlag alignment)
{
    if (alignment == Fw::AlignCenter)
        anchorToParent(Fw::AnchorHorizontalCenter);
    else if (alignment == Fw::AlignRight)
        anchorToParent(Fw::AnchorRight);
    else
        anchorToParent(Fw::AnchorLeft);
}

// Each placement fixes one horizontal and one vertical edge. A value outside the list adds no
// anchors, leaving those already on the widget as they are.
void HtmlFlowAnchoring::anchorByPlacement()
{
    struct Edges
    {
        Fw::AnchorEdge first;
        Fw::AnchorEdge second;
    };
    const auto edgesOf = [](Fw::AlignmentFlag placement) -> Edges {
        switch (placement) {
        case Fw::AlignTopLeft: return {Fw::AnchorLeft, Fw::AnchorTop};
        case Fw::AlignTopRight: return {Fw::AnchorRight, Fw::AnchorTop};
        case Fw::AlignBottomLeft: return {Fw::AnchorLeft, Fw::AnchorBottom};
        case Fw::AlignBottomRight: return {Fw::AnchorRight, Fw::AnchorBottom};
        case Fw::AlignTopCenter: return {Fw::AnchorTop, Fw::AnchorHorizontalCenter};
        case Fw::AlignBottomCenter: return {Fw::AnchorBottom, Fw::AnchorHorizontalCenter};
        case Fw::AlignLeftCenter: return {Fw::AnchorLeft, Fw::AnchorVerticalCenter};
        case Fw::AlignRightCenter: return {Fw::AnchorRight, Fw::AnchorVerticalCenter};
        case Fw::AlignCenter: return {Fw::AnchorVerticalCenter, Fw::AnchorHorizontalCenter};
        default: return {Fw::AnchorNone, Fw::AnchorNone};
        }
    };
    const Edges edges = edgesOf(m_widget.getPlacement());
    if (edges.first == Fw::AnchorNone)
        return;
    anchorToParent(edges.first);
    anchorToParent(edges.second);
}

// Only the id is passed on, so the hooked sibling needs an id that tells it apart from the
// parent's other children.
void HtmlFlowAnchoring::anchor(Fw::AnchorEdge edge, const UIWidget& hooked, Fw::AnchorEdge hookedEdge)
{
    m_widget.addAnchor(edge, hooked.getId(), hookedEdge);
}

void HtmlFlowAnchoring::anchorToParent(Fw::AnchorEdge edge, Fw::AnchorEdge parentEdge)
{
    m_widget.addAnchor(edge, kParent, parentEdge);
}

} // namespace html
