// The anchor solver: each widget placed once per pass, after the widgets it
// is anchored to, with the flow rules that make the widgets of HTML
// documents line up like CSS boxes.

#include "uianchorlayout.h"

#include <framework/ui/widget/uiwidget.h>

#include <framework/core/logger.h>

#include <algorithm>
#include <typeinfo>

namespace {

// How many plan entries ahead a pass fetches a widget's fields.
constexpr uint32_t kSolvePrefetchDistance = 8;

bool isInlineLevel(const UIWidget& widget)
{
    return widget.getDisplay() == DisplayInline || widget.getDisplay() == DisplayInlineBlock;
}

bool isOneOf(DisplayType display, std::initializer_list<DisplayType> displays)
{
    return std::find(displays.begin(), displays.end(), display) != displays.end();
}

int contentWidthOf(const UIWidget& widget)
{
    // Paddings wider than the widget give 0, which the line loop in beginSolve takes as no width
    // to wrap at.
    return std::max(0, widget.getWidth() - widget.getPaddingLeft() - widget.getPaddingRight());
}

// Adjoining vertical margins collapse into the larger when both are positive.
int collapsedMargin(int own, int other)
{
    // Only two positive margins collapse: 10 and 16 give 16, while 10 and -4 add up to 6.
    return own > 0 && other > 0 ? std::max(own, other) : own + other;
}

// The CSS offset a positioned widget's edge adds to its margin term. An
// absolutely positioned box has none to add: its box layout has resolved
// the offset (a percentage of its containing block included) and written
// it into the margin, which the term already holds; adding the raw value
// again would count the offset twice and a percentage as pixels.
int positionedOffset(const UIWidget& widget, Fw::AnchorEdge edge)
{
    return widget.getPositionType() == 1 ? 0 : widget.getCssOffset(edge).value;
}

// The first anchor of an axis moves the rectangle, a second stretches it.
void placeVertical(Rect& rect, bool& placed, int y, bool top)
{
    // A rectangle from 0 to 9 whose top is anchored at 20 first moves to 20..29; a bottom anchor
    // at 99 then sets only the far edge, giving 20..99. Bottom first moves it to 90..99, and the
    // top then stretches it to the same 20..99.
    if (placed) {
        top ? rect.setTop(y) : rect.setBottom(y);
    } else {
        top ? rect.moveTop(y) : rect.moveBottom(y);
        placed = true;
    }
}

void placeHorizontal(Rect& rect, bool& placed, int x, bool left)
{
    if (placed) {
        left ? rect.setLeft(x) : rect.setRight(x);
    } else {
        left ? rect.moveLeft(x) : rect.moveRight(x);
        placed = true;
    }
}

// An anchor of a widget outside HTML documents: the point plus the margin of
// the anchored edge.
void placeByMargin(
    Rect& rect, bool& verticalPlaced, bool& horizontalPlaced, Fw::AnchorEdge edge, int point, const EdgeValues<int32_t>& margin)
{
    switch (edge) {
    case Fw::AnchorTop: placeVertical(rect, verticalPlaced, point + margin.top, true); break;
    case Fw::AnchorBottom: placeVertical(rect, verticalPlaced, point - margin.bottom, false); break;
    case Fw::AnchorLeft: placeHorizontal(rect, horizontalPlaced, point + margin.left, true); break;
    case Fw::AnchorRight: placeHorizontal(rect, horizontalPlaced, point - margin.right, false); break;
    // Centring moves the rectangle even when an earlier anchor placed the axis, and marks it
    // placed so that a later edge anchor stretches it. With the point at 50, a top margin of 4 and
    // a span y2 - y1 of 10, the top lands on 50 + 4 - 5 = 49.
    case Fw::AnchorVerticalCenter:
        rect.moveTop(point + margin.top - margin.bottom - (rect.y2 - rect.y1) / 2);
        verticalPlaced = true;
        break;
    case Fw::AnchorHorizontalCenter:
        rect.moveLeft(point + margin.left - margin.right - (rect.x2 - rect.x1) / 2);
        horizontalPlaced = true;
        break;
    case Fw::AnchorNone: break;
    }
}

} // namespace

void UIAnchorLayout::ensurePlan()
{
    if (m_planBuilt && m_planChangeCount == UIAnchorGroup::changeCount())
        return;
    m_plan.clear();
    m_planAnchors.clear();
    m_planIndex.clear();
    m_plan.reserve(m_anchorGroups.size());
    const auto plan = [this](const AnchoredWidget& group) {
        PlanEntry& entry = m_plan.emplace_back();
        entry.widget = group.widget;
        entry.group = group.group.get();
        // An index rather than a pointer, because m_planAnchors grows while the plan is built.
        // Three widgets with 2, 1 and 3 anchors start at 0, 2 and 3.
        entry.firstAnchor = static_cast<uint32_t>(m_planAnchors.size());
        for (const UIAnchorPtr& anchor : group.group->getAnchors()) {
            PlanAnchor& planned = m_planAnchors.emplace_back();
            planned.anchor = anchor;
            planned.anchoredEdge = anchor->getAnchoredEdge();
            planned.hookedEdge = anchor->getHookedEdge();
            planned.hook = anchor->m_hook;
            const UIAnchor& object = *anchor;
            // typeid of a reference reads the object's real class. A derived anchor may override
            // how its widget or point is found, so it is not plain and keeps its virtual calls.
            planned.plain = typeid(object) == typeid(UIAnchor);
        }
        entry.anchorCount = static_cast<uint32_t>(m_planAnchors.size()) - entry.firstAnchor;
        m_planIndex.emplace(group.widget.get(), static_cast<uint32_t>(m_plan.size() - 1));
    };
    // In the order of the children, which is mostly the order they hang from
    // each other and the order of their memory; the rest after them. Any
    // order is right: a widget is placed after those it depends on.
    if (const UIWidgetPtr& parent = getParentWidget()) {
        for (const UIWidgetPtr& child : parent->getChildren()) {
            if (const auto it = m_anchorGroups.find(child.get()); it != m_anchorGroups.end())
                plan(it->second);
        }
    }
    for (const auto& [key, group] : m_anchorGroups) {
        if (!m_planIndex.contains(key))
            plan(group);
    }
    m_planChangeCount = UIAnchorGroup::changeCount();
    m_planBuilt = true;
}

uint32_t UIAnchorLayout::findPlanEntry(const UIWidget* widget) const
{
    const auto it = m_planIndex.find(widget);
    return it == m_planIndex.end() ? kNoEntry : it->second;
}

UIWidget* UIAnchorLayout::hookedWidgetOf(const PlanAnchor& anchor, const UIWidget& widget, UIWidget* referenceParent) const
{
    // Repeats UIAnchor::getHookedWidget for the parent, next and previous hooks without the
    // virtual call. The two must agree, or the plain and the derived anchors would find different
    // siblings. A hook by id still goes through the anchor, which looks the id up among the
    // children.
    if (!anchor.plain || anchor.hook == UIAnchor::Hook::Sibling)
        return anchor.anchor->getHookedWidget(widget, referenceParent);
    if (!referenceParent)
        return nullptr;
    if (anchor.hook == UIAnchor::Hook::Parent)
        return referenceParent;
    const UIWidgetList& siblings = referenceParent->getChildren();
    const int index = widget.getParent().get() == referenceParent ? widget.getChildIndex() : -1;
    if (anchor.hook == UIAnchor::Hook::Next)
        return index >= 1 && index < static_cast<int>(siblings.size()) ? siblings[static_cast<size_t>(index)].get() : nullptr;
    return index >= 2 && index <= static_cast<int>(siblings.size()) ? siblings[static_cast<size_t>(index - 2)].get() : nullptr;
}

uint32_t UIAnchorLayout::hookedEntryOf(PlanAnchor& anchor, const UIWidget* hooked) const
{
    // The remembered index counts only while the plan still holds the same widget there. kNoEntry
    // lies beyond the plan's size, so a hooked widget without an entry is looked up again each
    // time.
    if (anchor.lastHooked != hooked || anchor.lastHookedEntry >= m_plan.size() || m_plan[anchor.lastHookedEntry].widget.get() != hooked) {
        anchor.lastHooked = hooked;
        anchor.lastHookedEntry = findPlanEntry(hooked);
    }
    return anchor.lastHookedEntry;
}

UIAnchorLayout::ParentPoints UIAnchorLayout::parentPoints() const
{
    UIWidget* const parent = getParentWidget().get();
    // The parent is used unchecked: both callers return early when there is none.
    return ParentPoints{parent, parent->getPaddingRect(), parent->getVirtualOffset()};
}

bool UIAnchorLayout::internalUpdate()
{
    if (!getParentWidget())
        return false;
    ensurePlan();
    // A new pass number leaves every widget unsolved.
    if (++m_pass == 0)
        ++m_pass;
    const ParentPoints parent = parentPoints();
    bool changed = false;
    const auto count = static_cast<uint32_t>(m_plan.size());
    for (uint32_t entry = 0; entry < count; ++entry) {
        // The widgets are separate allocations: fetching one a few entries
        // ahead hides its miss behind the solves in between.
        if (entry + kSolvePrefetchDistance < count)
            m_plan[entry + kSolvePrefetchDistance].widget->prefetchLayoutFields();
        // A widget that an earlier one hooks may have been placed on its behalf already in this
        // pass; its mark spares it a second solve.
        if (m_plan[entry].solvedPass != m_pass)
            changed |= solveEntry(entry, parent);
    }
    return changed;
}

bool UIAnchorLayout::updateWidget(const UIWidgetPtr& widget, const UIAnchorGroupPtr& group)
{
    if (!getParentWidget() || !widget || !group)
        return false;
    ensurePlan();
    const uint32_t entry = findPlanEntry(widget.get());
    // No new pass number is taken: hooked widgets already marked with the current one keep their
    // place, while this widget is solved even if it was marked. Its anchors come from the plan,
    // not from the group passed in.
    return entry == kNoEntry ? false : solveEntry(entry, parentPoints());
}

bool UIAnchorLayout::solveEntry(uint32_t entry, const ParentPoints& parent)
{
    const DirectSolve direct = solveDirect(entry, parent);
    if (direct == DirectSolve::NotHandled)
        return solve(entry, parent);
    return direct == DirectSolve::Changed;
}

UIAnchorLayout::DirectSolve UIAnchorLayout::solveDirect(uint32_t entryIndex, const ParentPoints& parent)
{
    PlanEntry& entry = m_plan[entryIndex];
    UIWidget& widget = *entry.widget;
    if (widget.isOnHtml())
        return DirectSolve::NotHandled;
    // The anchors work on this copy, so giving up halfway leaves the widget untouched for solve to
    // start over. An axis without an anchor keeps its position and size.
    Rect rect = widget.getRect();
    bool verticalPlaced = false;
    bool horizontalPlaced = false;
    const EdgeValues<int32_t>& margin = widget.getMargin();
    const uint32_t end = entry.firstAnchor + entry.anchorCount;
    for (uint32_t at = entry.firstAnchor; at < end; ++at) {
        PlanAnchor& anchor = m_planAnchors[at];
        if (!anchor.plain)
            return DirectSolve::NotHandled;
        if (anchor.hookedEdge == Fw::AnchorNone)
            continue;
        const UIWidget* const hooked = hookedWidgetOf(anchor, widget, parent.widget);
        if (!hooked)
            continue;
        int point = 0;
        if (hooked == parent.widget) {
            point = UIAnchor::pointOfRect(anchor.hookedEdge, parent.padding, parent.offset);
        } else {
            const uint32_t hookedEntry = hookedEntryOf(anchor, hooked);
            // A hooked widget that has an entry but is not placed yet needs the stack. One without
            // an entry is not placed by this layout, so its present rectangle will do.
            if (hookedEntry != kNoEntry && m_plan[hookedEntry].solvedPass != m_pass)
                return DirectSolve::NotHandled;
            point = UIAnchor::pointOfRect(anchor.hookedEdge, hooked->getRect(), Point());
        }
        placeByMargin(rect, verticalPlaced, horizontalPlaced, anchor.anchoredEdge, point, margin);
    }
    entry.solvedPass = m_pass;
    return widget.setRect(rect) ? DirectSolve::Changed : DirectSolve::Unchanged;
}

void UIAnchorLayout::beginSolve(std::vector<SolveFrame>& stack, uint32_t entryIndex)
{
    PlanEntry& entry = m_plan[entryIndex];
    entry.solving = true;
    SolveFrame& frame = stack.emplace_back();
    frame.entry = entryIndex;
    frame.rect = entry.widget->getRect();
    if (!entry.widget->isOnHtml())
        return;

    const UIWidget& self = *entry.widget;
    const UIAnchorGroup& group = *entry.group;
    const UIWidgetPtr& parent = getParentWidget();
    FlowValues& flow = frame.flow;
    flow.inlineLevel = isInlineLevel(self);
    if (!flow.inlineLevel)
        return;

    const UIWidgetPtr prev = self.getPrevWidget();
    const bool lineStart = !prev || prev->getDisplay() == DisplayBlock;
    if (lineStart && self.getDisplay() == DisplayInlineBlock)
        flow.lineTopOffset = self.getMarginTop();
    const bool centred = (parent->getTextAlign() == Fw::AlignCenter || parent->getJustifyItems() == 1) && (!prev || !isInlineLevel(*prev));
    // The widget's own width is left out, for the centre anchor takes half of it off separately;
    // runWidth gathers the lengths of the widgets that follow in the run.
    if (centred)
        flow.runWidth = (self.getPaddingRight() + self.getPaddingLeft()) / 2;

    if (lineStart || centred) {
        const int contentWidth = contentWidthOf(*parent);
        int lineLength = self.getMarginLeft() + self.getMarginRight() + self.getWidth();
        for (UIWidgetPtr next = self.getNextWidget(); next && next->isHtmlFlow() && next->getPositionType() != 1 && isInlineLevel(*next);
             next = next->getNextWidget()) {
            const Rect& rect = next->getRect();
            // x2 is the last pixel inside, hence the 1: x from 0 to 19, paddings of 2 and 2 and a
            // left margin of 5 give 4 + 5 + 19 + 1 = 29.
            const int length = next->getPaddingLeft() + next->getPaddingRight() + next->getMarginLeft() + (rect.x2 - rect.x1) + 1;
            // Siblings join until one no longer fits: with a content width of 100, a line at 60
            // takes a length of 30 and reaches 90, then a length of 20 would make 110 and ends the
            // line. A content width of 0 sets no limit.
            if (contentWidth > 0 && lineLength + length > contentWidth)
                break;
            lineLength += length;
            if (lineStart && next->getDisplay() == DisplayInlineBlock)
                flow.lineTopOffset = std::max(flow.lineTopOffset, next->getMarginTop());
            if (centred)
                flow.runWidth += length;
        }
    }

    // A widget that others are centred on moves down by half of what the tallest of them exceeds
    // it. The loop follows the chain from id to id: with heights of 20, 50 and 30, each centred on
    // the one before, the line is 50 high and the first widget's offset is (50 - 20) / 2 = 15. A
    // widget with its own vertical centre anchor keeps an offset of 0.
    if (!group.findAnchor(Fw::AnchorVerticalCenter)) {
        int lineHeight = self.getHeight();
        std::string chainId = self.getId();
        for (UIWidgetPtr next = self.getNextWidget(); next; next = next->getNextWidget()) {
            const UIAnchorGroup* nextGroup = findGroup(next.get());
            const UIAnchorPtr centre = nextGroup ? nextGroup->findAnchor(Fw::AnchorVerticalCenter) : nullptr;
            if (centre && centre->getHookedEdge() == Fw::AnchorVerticalCenter && centre->getHookedWidgetId() == chainId) {
                lineHeight = std::max(lineHeight, next->getHeight());
                chainId = next->getId();
                continue;
            }
            // Absolutely positioned, floating and hidden siblings are passed over; another sibling
            // outside the chain ends it.
            if (next->getPositionType() != 1 && next->getCssFloat() == 0 && !next->hasState(Fw::HiddenState))
                break;
        }
        flow.verticalLineOffset = std::max(0, (lineHeight - self.getHeight()) / 2);
    }
}

bool UIAnchorLayout::solve(uint32_t start, const ParentPoints& parentPoints)
{
    UIWidget* const parent = parentPoints.widget;
    const auto pointOf = [&](const PlanAnchor& anchor, const UIWidget& hooked, const UIWidget& referenceParent) {
        if (!anchor.plain)
            return anchor.anchor->getHookedPoint(hooked, referenceParent);
        if (&hooked != parent || &referenceParent != parent)
            return UIAnchor::hookedPoint(anchor.hookedEdge, hooked, referenceParent);
        return UIAnchor::pointOfRect(anchor.hookedEdge, parentPoints.padding, parentPoints.offset);
    };
    bool changed = false;
    std::vector<SolveFrame>& stack = m_solveStack;
    stack.clear();
    beginSolve(stack, start);
    while (!stack.empty()) {
        // Fetched anew on each turn, since beginSolve may move the stack's storage and pop_back
        // ends the frame; a reference to a frame must not be used after either.
        SolveFrame& frame = stack.back();
        PlanEntry& entry = m_plan[frame.entry];
        UIWidget& widget = *entry.widget;
        // With its anchors done, the widget gets its rectangle in one call. The rectangle is
        // copied out first because pop_back destroys the frame; the frame below then resumes at
        // the anchor that was waiting.
        if (frame.next >= entry.anchorCount) {
            entry.solvedPass = m_pass;
            entry.solving = false;
            const Rect rect = frame.rect;
            stack.pop_back();
            changed |= widget.setRect(rect);
            continue;
        }

        PlanAnchor& anchor = m_planAnchors[entry.firstAnchor + frame.next];
        if (anchor.hookedEdge == Fw::AnchorNone) {
            ++frame.next;
            continue;
        }
        UIWidget* referenceParent = parent;
        UIWidgetPtr containingBlock;
        const Fw::AnchorEdge edge = anchor.anchoredEdge;
        // An absolutely positioned widget of an HTML document measures an edge that has a CSS
        // offset from its containing block; its other edges and its centre anchors stay with the
        // parent. containingBlock keeps that widget alive while referenceParent points to it.
        if (widget.isOnHtml() && widget.getPositionType() == 1) {
            const bool offsetEdge = edge == Fw::AnchorTop || edge == Fw::AnchorBottom || edge == Fw::AnchorLeft || edge == Fw::AnchorRight;
            if (offsetEdge && widget.getCssOffset(edge).isSet()) {
                containingBlock = widget.getContainingBlock();
                if (containingBlock)
                    referenceParent = containingBlock.get();
            }
        }
        UIWidget* const hooked = hookedWidgetOf(anchor, widget, referenceParent);
        if (!hooked) {
            ++frame.next;
            continue;
        }
        if (hooked != parent) {
            const uint32_t hookedEntry = hookedEntryOf(anchor, hooked);
            if (hookedEntry != kNoEntry && m_plan[hookedEntry].solvedPass != m_pass) {
                // The solving flag is set while a widget's frame is on the stack. With a hooked to
                // b and b to a: a is begun, b is pushed on top, finds a still being solved, logs
                // the error and takes a's present rectangle; a is then placed from b's new one.
                if (!m_plan[hookedEntry].solving) {
                    // Placed first; this anchor is taken up again after it.
                    beginSolve(stack, hookedEntry);
                    continue;
                }
                // Back at a widget whose own placement waits on this one:
                // it is placed from the rectangle it has now.
                g_logger.error("Child '{}' of parent widget '{}' is recursively anchored to itself, please fix this", hooked->getId(),
                    parent->getId());
            }
        }
        applyAnchor(frame, anchor, *hooked, *referenceParent, pointOf(anchor, *hooked, *referenceParent));
        ++frame.next;
    }
    return changed;
}

void UIAnchorLayout::applyAnchor(
    SolveFrame& frame, const PlanAnchor& anchor, const UIWidget& hookedWidget, const UIWidget& referenceParent, int point) const
{
    const UIWidget& widget = *m_plan[frame.entry].widget;
    const EdgeValues<int32_t>& margin = widget.getMargin();
    Rect& rect = frame.rect;
    const Fw::AnchorEdge edge = anchor.anchoredEdge;
    // The same rule as in solveDirect, so that a widget gets the same rectangle whichever path
    // places it.
    if (!widget.isOnHtml()) {
        placeByMargin(rect, frame.verticalPlaced, frame.horizontalPlaced, edge, point, margin);
        return;
    }

    // The flow rules of the widgets of HTML documents.
    const UIWidget* const hooked = &hookedWidget;
    const FlowValues& flow = frame.flow;
    const bool edgesDiffer = edge != anchor.hookedEdge;
    const bool hookedIsReference = hooked == &referenceParent;
    const uint8_t position = widget.getPositionType();
    const bool positioned = position == 1 || position == 2;
    const bool floated = widget.getCssFloat() != 0;

    // Auto horizontal margins share the free width of a block's line.
    if (hookedIsReference && (edge == Fw::AnchorLeft || edge == Fw::AnchorRight || edge == Fw::AnchorHorizontalCenter)) {
        const EdgeValues<bool>& autoMargin = widget.getMarginAuto();
        const UIWidget& parent = referenceParent;
        if ((autoMargin.left || autoMargin.right) && position != 1 && !floated &&
            isOneOf(widget.getDisplay(), {DisplayBlock, DisplayFlex, DisplayGrid, DisplayTable, DisplayListItem}) &&
            isOneOf(parent.getDisplay(), {DisplayBlock, DisplayInlineBlock, DisplayTableCell, DisplayListItem})) {
            const int fixedMargins = (autoMargin.left ? 0 : margin.left) + (autoMargin.right ? 0 : margin.right);
            // With a content width of 300 and a widget 100 wide, two auto margins share 200 and
            // the widget shifts by 100. Auto on the left alone, with a right margin of 20, shifts
            // it by 180; auto on the right alone shifts it by 0. A widget too wide for its parent
            // has nothing to share.
            const int freeWidth = std::max(0, contentWidthOf(parent) - widget.getWidth() - fixedMargins);
            const int share = autoMargin.left ? (autoMargin.right ? freeWidth / 2 : freeWidth) : 0;
            int relative = 0;
            if (position == 2) {
                if (widget.getCssOffset(Fw::AnchorLeft).isSet())
                    relative = widget.getCssOffset(Fw::AnchorLeft).value;
                else if (widget.getCssOffset(Fw::AnchorRight).isSet())
                    relative = -widget.getCssOffset(Fw::AnchorRight).value;
            }
            // Neither the point nor the anchored edge is used: a left, right or horizontal centre
            // anchor to the reference gives the same left edge here, so a second one does not
            // stretch the widget.
            rect.moveLeft(parent.getRect().x1 + parent.getPaddingLeft() - parent.getVirtualOffset().x +
                (autoMargin.left ? 0 : margin.left) + share + relative);
            frame.horizontalPlaced = true;
            return;
        }
    }

    switch (edge) {
    case Fw::AnchorTop: {
        int term = margin.top;
        if (!hookedIsReference) {
            bool adjusted = true;
            // Two floats with top margins of 10, hooked top to top, give a term of 0 and line up.
            // Below a block with a bottom margin of 16, a top margin of 10 collapses into 16.
            if (flow.inlineLevel)
                term = flow.lineTopOffset;
            else if (floated)
                term -= hooked->getMarginTop();
            else if (hooked->getDisplay() == DisplayBlock)
                term = collapsedMargin(margin.top, hooked->getMarginBottom());
            else
                adjusted = false;
            // A relative top offset is part of where the hooked widget was placed; taking it off
            // keeps that shift from carrying over to this widget.
            if (adjusted && hooked->getPositionType() == 2)
                term -= hooked->getCssOffset(Fw::AnchorTop).value;
        } else if (flow.inlineLevel) {
            term = flow.lineTopOffset;
        }
        // Inline-level widgets also move by the difference of the two specified line heights and
        // by the offset that centres them in the line: 20 against 16 with an offset of 5 adds 9.
        if (flow.inlineLevel)
            term += widget.getCssLineHeight().specified - hooked->getCssLineHeight().specified + flow.verticalLineOffset;
        if (positioned) {
            // For a relative widget, a hooked padding of 8 and an own offset of 12 add 4 to the
            // term. An absolute one only takes off the 8, its margin holding the offset already.
            if (widget.getCssOffset(Fw::AnchorTop).isSet())
                term -= hooked->getPaddingTop();
            term += positionedOffset(widget, Fw::AnchorTop);
        }
        // Edges are inclusive: a top hooked to a bottom edge at 49 starts at 50, while top to top
        // shares the coordinate.
        if (edgesDiffer)
            term += 1;
        placeVertical(rect, frame.verticalPlaced, point + term, true);
        break;
    }
    case Fw::AnchorBottom: {
        // The term counts upwards from the point, so a larger margin raises the bottom edge.
        int term = margin.bottom;
        if (!hookedIsReference) {
            bool adjusted = true;
            if (floated)
                term -= hooked->getMarginBottom();
            else if (widget.getDisplay() == DisplayInline)
                term = 0;
            else if (hooked->getDisplay() == DisplayBlock)
                term = collapsedMargin(margin.bottom, hooked->getMarginTop());
            else
                adjusted = false;
            if (adjusted && hooked->getPositionType() == 2)
                term += hooked->getCssOffset(Fw::AnchorBottom).value;
        }
        if (position == 1 && widget.getCssOffset(Fw::AnchorBottom).isSet())
            term -= hooked->getPaddingBottom();
        // A relative widget with both offsets set follows the top one; its bottom offset counts
        // only when it stands alone.
        if (positioned && !widget.getCssOffset(Fw::AnchorTop).isSet())
            term += positionedOffset(widget, Fw::AnchorBottom);
        placeVertical(rect, frame.verticalPlaced, point - term, false);
        break;
    }
    case Fw::AnchorLeft: {
        int term = margin.left;
        // Horizontal margins add up rather than collapse: after an inline-level widget with its
        // right edge at 49 and a right margin of 3, a left margin of 5 puts the left edge at 49 +
        // 5 + 3 + 1 = 58.
        if (!hookedIsReference && isInlineLevel(*hooked))
            term += hooked->getMarginRight();
        if (positioned) {
            if (widget.getCssOffset(Fw::AnchorLeft).isSet())
                term -= hooked->getPaddingLeft();
            term += positionedOffset(widget, Fw::AnchorLeft);
        }
        if (edgesDiffer)
            term += 1;
        placeHorizontal(rect, frame.horizontalPlaced, point + term, true);
        break;
    }
    case Fw::AnchorRight: {
        int term = margin.right;
        if (position == 1 && widget.getCssOffset(Fw::AnchorRight).isSet())
            term -= hooked->getPaddingRight();
        if (positioned && !widget.getCssOffset(Fw::AnchorLeft).isSet())
            term += positionedOffset(widget, Fw::AnchorRight);
        placeHorizontal(rect, frame.horizontalPlaced, point - term, false);
        break;
    }
    case Fw::AnchorVerticalCenter:
        rect.moveTop(point + margin.top - margin.bottom - (rect.y2 - rect.y1) / 2);
        frame.verticalPlaced = true;
        break;
    case Fw::AnchorHorizontalCenter: {
        // A run of inline-level widgets is centred as a whole by moving its first one left by half
        // the length of the rest, its own margins left out. At point 100, with a span x2 - x1 of
        // 20 and a runWidth of 30, it starts at 100 - 15 - 10 = 75, and the run covers 75 to 125.
        const int term = flow.runWidth > 0 ? -(flow.runWidth / 2) : margin.left - margin.right;
        rect.moveLeft(point + term - (rect.x2 - rect.x1) / 2);
        frame.horizontalPlaced = true;
        break;
    }
    case Fw::AnchorNone: break;
    }
}
