// The anchor solver: each widget placed once per pass, after the widgets it
// is anchored to, with the flow rules that make the widgets of HTML
// documents line up like CSS boxes.

#include "uianchorlayout.h"

#include "uiwidget.h"

#include <framework/core/logger.h>

#include <algorithm>
#include <typeinfo>

namespace {

bool isInlineLevel(const UIWidget& widget)
{
    return widget.getDisplay() == DisplayInline || widget.getDisplay() == DisplayInlineBlock;
}

bool isOneOf(DisplayType display, std::initializer_list<DisplayType> displays)
{
    return std::find(displays.begin(), displays.end(), display) != displays.end();
}

// Padding wider than the widget gives 0, not a negative width: 100 with 10 on each side leaves 80,
// 10 with 8 on each side leaves 0.
int contentWidthOf(const UIWidget& widget)
{
    return std::max(0, widget.getWidth() - widget.getPaddingLeft() - widget.getPaddingRight());
}

// Adjoining vertical margins collapse into the larger when both are positive.
int collapsedMargin(int own, int other)
{
    // Margins of 10 and 6 give 10; with a negative one they are added, so 10 and -4 give 6.
    return own > 0 && other > 0 ? std::max(own, other) : own + other;
}

} // namespace

// Flattens the groups into arrays that a pass can walk by index. The plan is kept until the change
// count of the groups differs from the one noted at the last build, so an edit to anchors has to
// raise that count to be seen here.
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
        // Each entry owns a stretch of m_planAnchors, kept as index and count because the array
        // may move while it grows. If the first widget has two anchors, it gets 0 and 2, and the
        // next entry starts at 2.
        entry.firstAnchor = static_cast<uint32_t>(m_planAnchors.size());
        for (const UIAnchorPtr& anchor : group.group->getAnchors()) {
            PlanAnchor& planned = m_planAnchors.emplace_back();
            planned.anchor = anchor;
            planned.anchoredEdge = anchor->getAnchoredEdge();
            planned.hookedEdge = anchor->getHookedEdge();
            planned.hook = anchor->m_hook;
            const UIAnchor& object = *anchor;
            // True for an object that is exactly a UIAnchor. A derived class may override how the
            // hooked widget and point are found, so the shortcuts in hookedWidgetOf and solve are
            // closed to it.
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

// Gives kNoEntry for a widget without a group in this layout; solve then uses the rectangle such a
// widget already has.
uint32_t UIAnchorLayout::findPlanEntry(const UIWidget* widget) const
{
    const auto it = m_planIndex.find(widget);
    return it == m_planIndex.end() ? kNoEntry : it->second;
}

// Answers parent, next and previous from the child list without comparing ids; named siblings and
// derived anchors still ask the anchor itself.
UIWidget* UIAnchorLayout::hookedWidgetOf(const PlanAnchor& anchor, const UIWidget& widget, UIWidget* referenceParent) const
{
    if (!anchor.plain || anchor.hook == UIAnchor::Hook::Sibling)
        return anchor.anchor->getHookedWidget(widget, referenceParent);
    if (!referenceParent)
        return nullptr;
    if (anchor.hook == UIAnchor::Hook::Parent)
        return referenceParent;
    const UIWidgetList& siblings = referenceParent->getChildren();
    // The child index counts from 1 while the list counts from 0, so the next sibling sits at
    // index and the previous one at index - 2. The second of three children gets siblings[2] and
    // siblings[0]. A widget that is not a child of the reference parent gets -1, which fails both
    // range checks.
    const int index = widget.getParent().get() == referenceParent ? widget.getChildIndex() : -1;
    if (anchor.hook == UIAnchor::Hook::Next)
        return index >= 1 && index < static_cast<int>(siblings.size()) ? siblings[static_cast<size_t>(index)].get() : nullptr;
    return index >= 2 && index <= static_cast<int>(siblings.size()) ? siblings[static_cast<size_t>(index - 2)].get() : nullptr;
}

// An entry counts as solved when its solvedPass equals m_pass, so raising the number resets the
// whole plan without touching it. When the counter overflows it goes on at 1, as 0 is not used for
// a pass.
bool UIAnchorLayout::internalUpdate()
{
    if (!getParentWidget())
        return false;
    ensurePlan();
    // A new pass number leaves every widget unsolved.
    if (++m_pass == 0)
        ++m_pass;
    bool changed = false;
    // An entry may have been placed already, as something an earlier one depends on.
    for (uint32_t entry = 0; entry < m_plan.size(); ++entry) {
        if (m_plan[entry].solvedPass != m_pass)
            changed |= solve(entry);
    }
    return changed;
}

// Works within the current pass: the widget itself is solved again, but those it hangs on are kept
// if this pass has placed them.
bool UIAnchorLayout::updateWidget(const UIWidgetPtr& widget, const UIAnchorGroupPtr& group)
{
    if (!getParentWidget() || !widget || !group)
        return false;
    ensurePlan();
    const uint32_t entry = findPlanEntry(widget.get());
    return entry == kNoEntry ? false : solve(entry);
}

// Opens a frame that starts from the widget's present rectangle and marks the entry as being
// solved, which is how solve notices a cycle. For inline-level HTML widgets it also works out,
// once for all their anchors, the values that depend on the rest of the line.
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
    // Only the widget that opens a run of inline siblings is centred for the whole run; the later
    // ones follow it through their own anchors.
    const bool centred =
        (parent->getTextAlign() == Fw::AlignCenter || parent->getJustifyItems() == 1) && (!prev || !isInlineLevel(*prev));
    if (centred)
        flow.runWidth = (self.getPaddingRight() + self.getPaddingLeft()) / 2;

    // Walks the siblings that share the line, up to the first that leaves the flow, is not
    // inline-level or does not fit. With a content width of 200 and lengths of 80, 70 and 60, the
    // second still fits at 150 and the third would reach 210, so it is left out.
    if (lineStart || centred) {
        const int contentWidth = contentWidthOf(*parent);
        int lineLength = self.getMarginLeft() + self.getMarginRight() + self.getWidth();
        for (UIWidgetPtr next = self.getNextWidget(); next && next->isHtmlFlow() && next->getPositionType() != 1 && isInlineLevel(*next);
             next = next->getNextWidget()) {
            const Rect& rect = next->getRect();
            // The edges of a rectangle are both inclusive, hence the 1: from 10 to 59 is 50 wide.
            const int length = next->getPaddingLeft() + next->getPaddingRight() + next->getMarginLeft() + (rect.x2 - rect.x1) + 1;
            // A parent with no content width yet sets no limit, or each line would end after its
            // first widget.
            if (contentWidth > 0 && lineLength + length > contentWidth)
                break;
            lineLength += length;
            // The line starts as low as the largest top margin among its inline blocks asks for.
            if (lineStart && next->getDisplay() == DisplayInlineBlock)
                flow.lineTopOffset = std::max(flow.lineTopOffset, next->getMarginTop());
            if (centred)
                flow.runWidth += length;
        }
    }

    // Looks for a chain of later siblings, each centred on the one before, and lowers this widget
    // to make room for the tallest. With heights of 20, 50 and 30 the line is 50 high and the
    // offset is (50 - 20) / 2 = 15; without it the second widget would stick out 15 above the
    // line.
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
            // Siblings that are floated, hidden or of position type 1 take no part in the line and
            // are stepped over; another one ends the chain.
            if (next->getPositionType() != 1 && next->getCssFloat() == 0 && !next->hasState(Fw::HiddenState))
                break;
        }
        flow.verticalLineOffset = std::max(0, (lineHeight - self.getHeight()) / 2);
    }
}

// Places one entry and, before it, the unsolved entries it hangs on. The top frame works through
// its anchors one by one; when an anchor needs a widget not placed yet, that widget's frame goes
// on top and the waiting one resumes when it is gone.
bool UIAnchorLayout::solve(uint32_t start)
{
    UIWidget* const parent = getParentWidget().get();
    // Placing children never moves the parent: its hooked points are read once.
    const Rect parentPadding = parent->getPaddingRect();
    const Point parentOffset = parent->getVirtualOffset();
    // Three ways to the same coordinate: derived anchors compute it themselves, siblings and other
    // reference parents are measured now, and the common case, the layout's own parent, uses the
    // values read above.
    const auto pointOf = [&](const PlanAnchor& anchor, const UIWidget& hooked, const UIWidget& referenceParent) {
        if (!anchor.plain)
            return anchor.anchor->getHookedPoint(hooked, referenceParent);
        if (&hooked != parent || &referenceParent != parent)
            return UIAnchor::hookedPoint(anchor.hookedEdge, hooked, referenceParent);
        return UIAnchor::pointOfRect(anchor.hookedEdge, parentPadding, parentOffset);
    };
    bool changed = false;
    std::vector<SolveFrame>& stack = m_solveStack;
    stack.clear();
    beginSolve(stack, start);
    while (!stack.empty()) {
        SolveFrame& frame = stack.back();
        PlanEntry& entry = m_plan[frame.entry];
        UIWidget& widget = *entry.widget;
        // With its anchors used up, the entry is marked as solved and its frame removed before
        // setRect is called. The rectangle is copied first because the frame dies with pop_back.
        if (frame.next >= entry.anchorCount) {
            entry.solvedPass = m_pass;
            entry.solving = false;
            const Rect rect = frame.rect;
            stack.pop_back();
            // The bitwise form matters: with a short-circuiting "or", setRect would no longer be
            // called once something had changed.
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
        // An edge with a CSS offset of its own, on a widget of position type 1, is measured from
        // the containing block instead of the parent. The shared pointer keeps that block alive
        // while referenceParent points to it; if there is none, the parent stays.
        if (widget.isOnHtml() && widget.getPositionType() == 1) {
            const bool offsetEdge = edge == Fw::AnchorTop || edge == Fw::AnchorBottom || edge == Fw::AnchorLeft || edge == Fw::AnchorRight;
            if (offsetEdge && widget.getCssOffset(edge).isSet()) {
                containingBlock = widget.getContainingBlock();
                if (containingBlock)
                    referenceParent = containingBlock.get();
            }
        }
        UIWidget* const hooked = hookedWidgetOf(anchor, widget, referenceParent);
        // An anchor whose target does not exist is skipped, and the rectangle keeps what it had.
        if (!hooked) {
            ++frame.next;
            continue;
        }
        if (hooked != parent) {
            // The entry of the widget hooked last time is checked, not looked up.
            if (anchor.lastHooked != hooked || anchor.lastHookedEntry >= m_plan.size() ||
                m_plan[anchor.lastHookedEntry].widget.get() != hooked) {
                anchor.lastHooked = hooked;
                anchor.lastHookedEntry = findPlanEntry(hooked);
            }
            const uint32_t hookedEntry = anchor.lastHookedEntry;
            // A hooked widget without an entry has no anchors to wait for and is used where it
            // stands.
            if (hookedEntry != kNoEntry && m_plan[hookedEntry].solvedPass != m_pass) {
                // If A hangs on B and B on A, a solve begun at A finds A still open while placing
                // B. B is then placed from A's old rectangle, and A from B's new one, so the loop
                // ends.
                if (!m_plan[hookedEntry].solving) {
                    // Placed first; this anchor is taken up again after it.
                    beginSolve(stack, hookedEntry);
                    // The anchor index has not been advanced, so the same anchor is tried again.
                    // The stack may have moved in memory when it grew, so the frame must be
                    // fetched anew.
                    continue;
                }
                // Back at a widget whose own placement waits on this one:
                // it is placed from the rectangle it has now.
                g_logger.error("Child '{}' of parent widget '{}' is recursively anchored to itself, please fix this", hooked->getId(),
                    parent->getId());
            }
        }
        // The point is read only here, after the hooked widget has its rectangle for this pass.
        applyAnchor(frame, anchor, *hooked, *referenceParent, pointOf(anchor, *hooked, *referenceParent));
        ++frame.next;
    }
    return changed;
}

// Turns one anchor into a move or stretch of the frame's rectangle; the widget itself is not
// changed until solve has gone through its last anchor. Each case gathers a term of margins and
// offsets, which is added to the point for top and left and taken from it for bottom and right.
void UIAnchorLayout::applyAnchor(SolveFrame& frame, const PlanAnchor& anchor, const UIWidget& hookedWidget, const UIWidget& referenceParent,
    int point) const
{
    const UIWidget* const hooked = &hookedWidget;
    const UIWidget& widget = *m_plan[frame.entry].widget;
    const bool html = widget.isOnHtml();
    const FlowValues& flow = frame.flow;
    const Fw::AnchorEdge edge = anchor.anchoredEdge;
    const bool edgesDiffer = edge != anchor.hookedEdge;
    const bool hookedIsReference = hooked == &referenceParent;
    const EdgeValues<int32_t>& margin = widget.getMargin();
    // Read only for HTML widgets, whose branches alone use them.
    const uint8_t position = html ? widget.getPositionType() : 0;
    const bool positioned = position == 1 || position == 2;
    const bool floated = html && widget.getCssFloat() != 0;
    Rect& rect = frame.rect;

    // Auto horizontal margins share the free width of a block's line.
    if (html && hookedIsReference && (edge == Fw::AnchorLeft || edge == Fw::AnchorRight || edge == Fw::AnchorHorizontalCenter)) {
        const EdgeValues<bool>& autoMargin = widget.getMarginAuto();
        const UIWidget& parent = referenceParent;
        if ((autoMargin.left || autoMargin.right) && position != 1 && !floated &&
            isOneOf(widget.getDisplay(), {DisplayBlock, DisplayFlex, DisplayGrid, DisplayTable, DisplayListItem}) &&
            isOneOf(parent.getDisplay(), {DisplayBlock, DisplayInlineBlock, DisplayTableCell, DisplayListItem})) {
            const int fixedMargins = (autoMargin.left ? 0 : margin.left) + (autoMargin.right ? 0 : margin.right);
            // With 300 of content width, a widget 100 wide and a fixed right margin of 20, an auto
            // left margin gets 180. If both are auto, each side gets 100; if only the right one
            // is, the share is 0 and the widget stays left. A widget too wide for its parent has
            // nothing to share.
            const int freeWidth = std::max(0, contentWidthOf(parent) - widget.getWidth() - fixedMargins);
            const int share = autoMargin.left ? (autoMargin.right ? freeWidth / 2 : freeWidth) : 0;
            int relative = 0;
            // For position type 2 a set left offset wins; a right offset counts only without it
            // and pushes the other way.
            if (position == 2) {
                if (widget.getCssOffset(Fw::AnchorLeft).isSet())
                    relative = widget.getCssOffset(Fw::AnchorLeft).value;
                else if (widget.getCssOffset(Fw::AnchorRight).isSet())
                    relative = -widget.getCssOffset(Fw::AnchorRight).value;
            }
            // The place is built from the parent's rectangle, not from the point, so left, right
            // and centre anchors on the parent come to the same result. It is a move each time,
            // which keeps the width that the free space was computed from.
            rect.moveLeft(parent.getRect().x1 + parent.getPaddingLeft() - parent.getVirtualOffset().x + (autoMargin.left ? 0 : margin.left) + share +
                relative);
            frame.horizontalPlaced = true;
            return;
        }
    }

    // A widget 20 high with its top put at 10 covers 10 to 29. A bottom anchor at 99 that follows
    // stretches it to 10 to 99; had it come first, it would have moved the widget to 80 to 99.
    const auto placeVertical = [&frame, &rect](int y, bool top) {
        if (frame.verticalPlaced) {
            top ? rect.setTop(y) : rect.setBottom(y);
        } else {
            top ? rect.moveTop(y) : rect.moveBottom(y);
            frame.verticalPlaced = true;
        }
    };
    const auto placeHorizontal = [&frame, &rect](int x, bool left) {
        if (frame.horizontalPlaced) {
            left ? rect.setLeft(x) : rect.setRight(x);
        } else {
            left ? rect.moveLeft(x) : rect.moveRight(x);
            frame.horizontalPlaced = true;
        }
    };

    switch (edge) {
    case Fw::AnchorTop: {
        int term = margin.top;
        if (html) {
            if (!hookedIsReference) {
                bool adjusted = true;
                // The first rule that fits decides: inline widgets take the offset of their line
                // in place of their own margin, floats cancel the hooked widget's top margin, and
                // below a block the two margins collapse.
                if (flow.inlineLevel)
                    term = flow.lineTopOffset;
                else if (floated)
                    term -= hooked->getMarginTop();
                else if (hooked->getDisplay() == DisplayBlock)
                    term = collapsedMargin(margin.top, hooked->getMarginBottom());
                else
                    adjusted = false;
                // A hooked widget of position type 2 stands shifted by its own top offset. That
                // shift is taken out again so the widgets after it do not move along.
                if (adjusted && hooked->getPositionType() == 2)
                    term -= hooked->getCssOffset(Fw::AnchorTop).value;
            } else if (flow.inlineLevel) {
                term = flow.lineTopOffset;
            }
            if (flow.inlineLevel)
                term += widget.getCssLineHeight().specified - hooked->getCssLineHeight().specified + flow.verticalLineOffset;
            // A set top offset counts from outside the padding of the hooked widget: a point of 18
            // with a padding of 8 and an offset of 5 gives 15.
            if (positioned) {
                if (widget.getCssOffset(Fw::AnchorTop).isSet())
                    term -= hooked->getPaddingTop();
                term += widget.getCssOffset(Fw::AnchorTop).value;
            }
            // Edges are inclusive, so a widget hung below one that ends at 49 has to start at 50.
            if (edgesDiffer)
                term += 1;
        }
        placeVertical(point + term, true);
        break;
    }
    case Fw::AnchorBottom: {
        int term = margin.bottom;
        if (html) {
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
            // The bottom offset has a say only when no top offset is set; with both, top wins.
            if (positioned && !widget.getCssOffset(Fw::AnchorTop).isSet())
                term += widget.getCssOffset(Fw::AnchorBottom).value;
        }
        placeVertical(point - term, false);
        break;
    }
    case Fw::AnchorLeft: {
        int term = margin.left;
        if (html) {
            // Margins side by side add up instead of collapsing. After an inline widget that ends
            // at 49 with a right margin of 3, a left margin of 5 gives 49 + 5 + 3 + 1 = 58.
            if (!hookedIsReference && isInlineLevel(*hooked))
                term += hooked->getMarginRight();
            if (positioned) {
                if (widget.getCssOffset(Fw::AnchorLeft).isSet())
                    term -= hooked->getPaddingLeft();
                term += widget.getCssOffset(Fw::AnchorLeft).value;
            }
            if (edgesDiffer)
                term += 1;
        }
        placeHorizontal(point + term, true);
        break;
    }
    case Fw::AnchorRight: {
        int term = margin.right;
        if (html) {
            if (position == 1 && widget.getCssOffset(Fw::AnchorRight).isSet())
                term -= hooked->getPaddingRight();
            // As with top and bottom, a set left offset silences the right one.
            if (positioned && !widget.getCssOffset(Fw::AnchorLeft).isSet())
                term += widget.getCssOffset(Fw::AnchorRight).value;
        }
        placeHorizontal(point - term, false);
        break;
    }
    // Centring moves the widget even if its axis was placed before, and unequal margins shift it:
    // for a point of 50, a height of 21 and a top margin of 4, the top lands at 50 + 4 - 10 = 44.
    // A top or bottom anchor that comes later stretches it.
    case Fw::AnchorVerticalCenter:
        rect.moveTop(point + margin.top - margin.bottom - (rect.y2 - rect.y1) / 2);
        frame.verticalPlaced = true;
        break;
    case Fw::AnchorHorizontalCenter: {
        // The opener of a run moves left by half of what follows it. Without padding or margins,
        // widths of 40 and 50 give a runWidth of 50, so its left edge lies 25 + 19 = 44 before the
        // centre and the 90 wide run is centred as one.
        const int term = html && flow.runWidth > 0 ? -(flow.runWidth / 2) : margin.left - margin.right;
        rect.moveLeft(point + term - (rect.x2 - rect.x1) / 2);
        frame.horizontalPlaced = true;
        break;
    }
    case Fw::AnchorNone:
        break;
    }
}
