/*
 * Stacks a parent's visible children along one axis and sizes them across the other. The setters
 * store a value and call update(), while the two internalUpdate() methods do the placing: a cursor
 * starts at one end of the padding rect and moves past each child's margin, size and spacing. The
 * same steps add up the length the children need, which goes to fitParent() after the loop. Rects
 * include their last pixel, so a local width or height of 19 stands for 20 pixels.
 */
#include "uiboxlayout.h"

#include <framework/ui/widget/uiwidget.h>

#include <framework/events/eventdispatcher.h>
#include <framework/resources/zbmlnode.h>

#include <algorithm>

void UIBoxLayout::applyStyle(const ZBMLNodePtr& styleNode)
{
    for (const ZBMLNodePtr& node : styleNode->children()) {
        // Each match goes through its setter, so a tag given twice ends with the later value.
        // Spacing is narrowed to int8_t and holds -128 to 127; a negative one makes neighbours
        // overlap.
        if (node->tag() == "spacing")
            setSpacing(static_cast<int8_t>(node->value<int>()));
        else if (node->tag() == "fit-children")
            setFitChildren(node->value<bool>());
    }
}

void UIBoxLayout::setSpacing(int8_t spacing)
{
    m_spacing = spacing;
    update();
}

void UIBoxLayout::setFitChildren(bool fitChildren)
{
    m_fitChildren = fitChildren;
    update();
}

// The parent must exist when fit-children is on, since it is used here without a check; both
// callers return early when there is none.
void UIBoxLayout::fitParent(int neededSize, bool vertical) const
{
    const UIWidgetPtr& parent = getParentWidget();
    // A parent that already has the needed size queues nothing, so a layout that has settled stops
    // causing resizes.
    if (!m_fitChildren || neededSize == (vertical ? parent->getHeight() : parent->getWidth()))
        return;
    // The resize is queued so that the parent does not change size from inside the running update.
    // The lambda holds its own parent pointer and does not use this layout.
    g_dispatcher.deferEvent([parent, neededSize, vertical] {
        // The rect is read when the event runs, so a move made in the meantime is kept. Only the
        // far edge changes: y1 = 10 and a needed size of 45 give y2 = 54.
        Rect rect = parent->getRect();
        if (vertical)
            rect.y2 = rect.y1 + neededSize - 1;
        else
            rect.x2 = rect.x1 + neededSize - 1;
        parent->setRect(rect);
    });
}

UIVerticalLayoutPtr UIVerticalLayout::create(const UIWidgetPtr& parentWidget)
{
    return std::make_shared<UIVerticalLayout>(parentWidget);
}

void UIVerticalLayout::applyStyle(const ZBMLNodePtr& styleNode)
{
    // The base reads the shared tags first; the loop below then walks the same nodes for the one
    // tag it does not know.
    UIBoxLayout::applyStyle(styleNode);
    for (const ZBMLNodePtr& node : styleNode->children()) {
        if (node->tag() == "align-bottom")
            setAlignBottom(node->value<bool>());
    }
}

void UIVerticalLayout::setAlignBottom(bool alignBottom)
{
    m_alignBottom = alignBottom;
    update();
}

bool UIVerticalLayout::internalUpdate()
{
    const UIWidgetPtr parent = getParentWidget();
    if (!parent)
        return false;
    const Rect area = parent->getPaddingRect();
    const Point offset = parent->getVirtualOffset();
    int y = m_alignBottom ? area.y2 : area.y1;
    int needed = 0;
    bool changed = false;

    // A snapshot: placing a child may run its own layouts.
    UIWidgetList children = parent->getChildren();
    // Bottom alignment places the last child first, at the bottom edge, so the children still read
    // top to bottom in list order.
    if (m_alignBottom)
        std::reverse(children.begin(), children.end());
    for (const UIWidgetPtr& child : children) {
        if (!child->isExplicitlyVisible())
            continue;
        const Rect& rect = child->getRect();
        const EdgeValues<int32_t>& margin = child->getMargin();
        int width = rect.x2 - rect.x1;
        const int height = rect.y2 - rect.y1;

        // Top down, with a 20 pixel child, margins 2 and 3, spacing 5 and y = 0: y moves to 2, the
        // child covers 2 to 21, and the step after it adds 28, which leaves y at 30.
        const int before = m_alignBottom ? -(height + 1 + margin.bottom) : margin.top;
        y += before;
        needed += before;

        int x = 0;
        if (child->isFixedSize()) {
            if ((child->getTextAlign() & Fw::AlignLeft) != 0)
                x = area.x1 + margin.left;
            else
                x = std::max(area.x1, area.x1 + (area.x2 - area.x1 - margin.left - margin.right - width) / 2);
        } else {
            width = area.x2 - area.x1 - margin.left - margin.right;
            x = area.x1 + (margin.left + margin.right) / 2;
        }
        // Positions are worked out without the virtual offset, which is taken off only here, so it
        // does not enter the needed size. With |= setRect() runs for every placed child, even once
        // changed is true.
        changed |= child->setRect(Rect(Point(x, y), Point(x + width, y + height)).translated(-offset));

        const int after = m_alignBottom ? -margin.top - m_spacing : height + 1 + margin.bottom + m_spacing;
        y += after;
        needed += after;
    }
    // Top down, the loop added spacing after the last child too, so one is taken back: two 20
    // pixel children with spacing 5 need 45 plus padding.
    needed += parent->getPaddingTop() + parent->getPaddingBottom() - m_spacing;
    fitParent(needed, true);
    return changed;
}

UIHorizontalLayoutPtr UIHorizontalLayout::create(const UIWidgetPtr& parentWidget)
{
    return std::make_shared<UIHorizontalLayout>(parentWidget);
}

void UIHorizontalLayout::applyStyle(const ZBMLNodePtr& styleNode)
{
    UIBoxLayout::applyStyle(styleNode);
    for (const ZBMLNodePtr& node : styleNode->children()) {
        if (node->tag() == "align-right")
            setAlignRight(node->value<bool>());
    }
}

void UIHorizontalLayout::setAlignRight(bool alignRight)
{
    m_alignRight = alignRight;
    update();
}

bool UIHorizontalLayout::internalUpdate()
{
    const UIWidgetPtr parent = getParentWidget();
    if (!parent)
        return false;
    const Rect area = parent->getPaddingRect();
    const Point offset = parent->getVirtualOffset();
    int x = m_alignRight ? area.x2 : area.x1;
    int needed = 0;
    bool changed = false;

    UIWidgetList children = parent->getChildren();
    // Only the local list is reversed; the parent's own order stays as it was.
    if (m_alignRight)
        std::reverse(children.begin(), children.end());
    for (const UIWidgetPtr& child : children) {
        // A hidden child takes no room and adds no spacing.
        if (!child->isExplicitlyVisible())
            continue;
        const Rect& rect = child->getRect();
        const EdgeValues<int32_t>& margin = child->getMargin();
        const int width = rect.x2 - rect.x1;
        int height = rect.y2 - rect.y1;

        const int before = m_alignRight ? -(width + 1 + margin.right) : margin.left;
        x += before;
        needed += before;

        int y = 0;
        if (child->isFixedSize()) {
            const uint32_t align = child->getTextAlign();
            // Top is tested first and wins if both flags are set; with neither, the child is
            // centred. The std::max calls keep a child that is too tall from starting above the
            // padding rect.
            if ((align & Fw::AlignTop) != 0)
                y = area.y1 + margin.top;
            else if ((align & Fw::AlignBottom) != 0)
                y = std::max(area.y1, area.y2 - margin.bottom - height - 1);
            else
                y = std::max(area.y1, area.y1 + (area.y2 - area.y1 - margin.top - margin.bottom - height) / 2);
        } else {
            height = area.y2 - area.y1 - margin.top - margin.bottom;
            y = area.y1 + (margin.top + margin.bottom) / 2;
        }
        changed |= child->setRect(Rect(Point(x, y), Point(x + width, y + height)).translated(-offset));

        const int after = m_alignRight ? -margin.left - m_spacing : width + 1 + margin.right + m_spacing;
        x += after;
        needed += after;
    }
    needed += parent->getPaddingLeft() + parent->getPaddingRight() - m_spacing;
    fitParent(needed, false);
    return changed;
}
