// The tree: children in drawing order with 1-based indexes, the id index,
// focus among the children, locks, and the children published in the
// parent's Lua fields.

#include "uiwidget.h"

#include <framework/ui/layouts/uianchorlayout.h>
#include <framework/ui/uimanager.h>

#include <framework/core/logger.h>

#include <algorithm>
#include <unordered_set>

namespace {

bool isFocusCandidate(const UIWidgetPtr& child)
{
    return child->isFocusable() && child->isExplicitlyEnabled() && child->isVisible();
}

} // namespace

// The 0-based place of a child, or nothing for null and for widgets that are not children here.
// hasChild has by then proved the index to be at least 1, so the subtraction cannot wrap in the
// unsigned result.
std::optional<size_t> UIWidget::findChildPosition(const UIWidgetPtr& child) const
{
    if (!hasChild(child))
        return std::nullopt;
    return static_cast<size_t>(child->m_childIndex - 1);
}

// Positive indexes count from the front, zero and negative ones from the end. With 5 children, 2
// gives 1, -1 gives 4 and 0 gives 5, one past the last. The result is not limited: -7 gives -2, so
// the callers clamp or range-check it before they touch the list.
int UIWidget::positionOfIndex(int index) const
{
    return index > 0 ? index - 1 : getChildCount() + index;
}

// Rewrites the 1-based indexes for the 0-based positions from "from" up to but not including "to".
// They are read off the list, which must already be in its new order. hasChild and the sibling
// getters depend on these numbers.
void UIWidget::renumberChildren(size_t from, size_t to)
{
    // Every insertion, removal and move of a child renumbers the children.
    flexChildrenChanged();
    to = std::min(to, m_children.size());
    for (size_t i = from; i < to; ++i)
        m_children[i]->m_childIndex = static_cast<int32_t>(i + 1);
}

// Walks from this widget up to the root. With A over B over C, C asked to adopt A visits C, B and
// A, and refuses.
bool UIWidget::canAdopt(const UIWidgetPtr& child, std::string_view operation) const
{
    // A widget inside its own subtree would make drawing and destroying
    // recurse forever.
    for (const UIWidget* ancestor = this; ancestor; ancestor = ancestor->m_parent.get()) {
        if (ancestor == child.get()) {
            g_logger.traceWarning(fmt::format("attempt to {} a widget into itself or one of its descendants", operation));
            return false;
        }
    }
    return true;
}

void UIWidget::ensureLayout()
{
    if (!m_layout)
        m_layout = UIAnchorLayout::create(self());
}

// A field that already exists under the id is left as it is, so of two siblings with one custom id
// the first published keeps it.
void UIWidget::publishChild(const UIWidgetPtr& child)
{
    // Widgets made by native code alone have no script fields.
    if (!g_lua.hasState())
        return;
    if (child->hasCustomId() && !hasLuaField(child->getId()))
        setLuaField(child->getId(), child);
}

void UIWidget::unpublishChild(const UIWidgetPtr& child)
{
    if (child->hasCustomId() && hasLuaField(child->getId()))
        clearField(child->getId());
}

void UIWidget::addChild(const UIWidgetPtr& child)
{
    if (!child) {
        g_logger.traceWarning("attempt to add a null child into a UIWidget");
        return;
    }
    if (child->isDestroyed()) {
        g_logger.traceWarning("attempt to add a destroyed child into a UIWidget");
        return;
    }
    if (hasChild(child)) {
        g_logger.traceWarning("attempt to add a child again into a UIWidget");
        return;
    }
    if (!canAdopt(child, "add"))
        return;

    // Out of its old parent first, which renumbers the child as it goes.
    if (const UIWidgetPtr oldParent = child->m_parent; oldParent && oldParent.get() != this)
        oldParent->removeChild(child);

    const UIWidgetPtr oldLastChild = getLastChild();
    m_children.push_back(child);
    m_childrenById[child->getId()] = child;
    child->m_childIndex = static_cast<int32_t>(m_children.size());
    // The append numbers the child itself, without renumberChildren, so the flex notice which that
    // function gives has to be given here.
    flexChildrenChanged();
    // The child must be in the list with its index by now: setParent asks hasChild, and on a no it
    // would call addChild again.
    child->setParent(self());
    placeChildNode(child);

    ensureLayout();
    m_layout->addWidget(child);

    child->updateStates();
    publishChild(child);
    // An append changes the place of one sibling only, the former last child, so
    // updateChildrenIndexStates is not needed here.
    if (oldLastChild) {
        oldLastChild->updateState(Fw::MiddleState);
        oldLastChild->updateState(Fw::LastState);
    }
    g_ui.onWidgetAppearanceChange(child);
}

void UIWidget::insertChild(int index, const UIWidgetPtr& child)
{
    if (!child) {
        g_logger.traceWarning("attempt to insert a null child into a UIWidget");
        return;
    }
    if (hasChild(child)) {
        g_logger.traceWarning("attempt to insert a child again into a UIWidget");
        return;
    }
    if (!canAdopt(child, "insert"))
        return;

    if (const UIWidgetPtr oldParent = child->m_parent; oldParent && oldParent.get() != this)
        oldParent->removeChild(child);

    // With 3 children, 1 gives the front, 0 and 9 both append at 3, -1 gives 2, just before the
    // last child, and -5 is clamped from -2 to the front.
    const int position = std::clamp(positionOfIndex(index), 0, getChildCount());
    m_children.insert(m_children.begin() + position, child);
    m_childrenById[child->getId()] = child;
    renumberChildren(static_cast<size_t>(position), m_children.size());
    child->setParent(self());
    placeChildNode(child);

    ensureLayout();
    m_layout->addWidget(child);

    if (!child->isDestroyed())
        child->updateStates();
    updateChildrenIndexStates();
    g_ui.onWidgetAppearanceChange(child);
}

// Works in two halves. Focus and locks are released first, while the child is still listed, which
// unlockChild requires; then the list entry, index, parent link, layout and script field are
// undone.
void UIWidget::removeChild(const UIWidgetPtr& childEntry)
{
    // A copy: the caller's pointer may be an entry of the child list itself,
    // which the erase below hands to the next child. It also keeps the
    // child alive, which may hold the last reference to this widget, as
    // this one may to the child.
    const UIWidgetPtr child = childEntry;
    if (!hasChild(child)) {
        g_logger.traceError("attempt to remove an unknown child from a UIWidget");
        return;
    }
    const UIWidgetPtr keepSelf = self();

    // Remembered now because focusChild(nullptr) clears m_focusedChild, and the choice of a new
    // focus at the end depends on it.
    const bool wasFocused = m_focusedChild == child;
    if (wasFocused)
        focusChild(nullptr, Fw::ActiveFocusReason);
    if (isChildLocked(child))
        unlockChild(child);

    // The focus and lock callbacks may have taken the child out already.
    const std::optional<size_t> found = findChildPosition(child);
    if (!found)
        return;
    const size_t position = *found;
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(position));
    m_childrenById.erase(child->getId());
    renumberChildren(position, m_children.size());
    // With -1 hasChild answers no, so the setParent call below just drops the link and does not
    // call removeChild again.
    child->m_childIndex = -1;
    takeOutChildNode(child);

    child->setParent(nullptr);
    if (m_layout)
        m_layout->removeWidget(child);

    unpublishChild(child);
    if (!child->isDestroyed())
        child->updateStates();
    updateChildrenIndexStates();

    // A callback may have focused another child, which then stays. Otherwise nothing is focused
    // here, so the search starts at the last child and goes backwards, not from the removed
    // child's old place.
    if (m_autoFocusPolicy != Fw::AutoFocusNone && wasFocused && !m_focusedChild)
        focusPreviousChild(Fw::ActiveFocusReason, true);
    g_ui.onWidgetAppearanceChange(child);
}

// With 4 children, 1 and -4 both name the first and -1 the last, while 0, 5 and -5 fall outside
// the list and are ignored without a message.
void UIWidget::removeChildByIndex(int index)
{
    const int position = positionOfIndex(index);
    if (position >= 0 && position < getChildCount())
        removeChild(m_children[static_cast<size_t>(position)]);
}

void UIWidget::removeChildren()
{
    const ScopedLayoutUpdatesDisabled disabled(m_layout);
    // Dropped up front so that removeChild need not release them child by child, which would move
    // the focus to, and enable, siblings that are about to go themselves. The focused child gets
    // no onFocusChange from here.
    m_focusedChild = nullptr;
    m_lockedChildren.clear();
    while (!m_children.empty())
        removeChild(m_children.front());
}

// Runs either on its own or from inside addChild and removeChild, and the hasChild tests tell
// which. On its own, a move from A to B runs A's removeChild, whose inner call clears the link,
// then B's addChild, whose inner call returns at once as the link is already B. From inside, the
// list has already changed and only the link is written.
void UIWidget::setParent(const UIWidgetPtr& parent)
{
    if (m_parent == parent)
        return;
    // Asked before the old parent is left, so a move refused here leaves the tree as it was.
    if (parent && !parent->canAdopt(self(), "re-parent"))
        return;
    const UIWidgetPtr keepSelf = self();
    if (const UIWidgetPtr oldParent = m_parent; oldParent && oldParent->hasChild(keepSelf))
        oldParent->removeChild(keepSelf);
    m_parent = nullptr;
    if (parent) {
        m_parent = parent;
        if (!parent->hasChild(keepSelf))
            parent->addChild(keepSelf);
    }
}

// The index and the list entry are tested as well, because setParent writes the link before
// addChild has listed the child. The range test comes first and keeps the subscript inside the
// list.
bool UIWidget::hasChild(const UIWidgetPtr& child) const
{
    // The parent link and the child list always agree, so the link answers
    // without a walk over the children.
    return child && child->m_parent.get() == this && child->m_childIndex >= 1 && child->m_childIndex <= getChildCount() &&
        m_children[static_cast<size_t>(child->m_childIndex - 1)] == child;
}

int UIWidget::getChildIndex(const UIWidgetPtr& child) const
{
    if (!child)
        return m_childIndex;
    return child->m_parent.get() == this ? child->m_childIndex : -1;
}

UIWidgetPtr UIWidget::getNextWidget() const
{
    if (!m_parent || m_childIndex >= m_parent->getChildCount() || m_childIndex < 1)
        return nullptr;
    // A 1-based index is also the 0-based position of the next sibling: from index 2 this reads
    // m_children[2], the third child.
    return m_parent->m_children[static_cast<size_t>(m_childIndex)];
}

UIWidgetPtr UIWidget::getPrevWidget() const
{
    if (!m_parent || m_childIndex < 2)
        return nullptr;
    return m_parent->m_children[static_cast<size_t>(m_childIndex - 2)];
}

void UIWidget::focusChild(const UIWidgetPtr& child, Fw::FocusReason reason)
{
    if (isDestroyed() || child == m_focusedChild)
        return;
    if (child && !hasChild(child)) {
        g_logger.error("Attempt to focus an unknown child in a UIWidget");
        return;
    }
    const UIWidgetPtr previous = m_focusedChild;
    // Changed before any state update or callback, so code run from them that reads m_focusedChild
    // finds the new value. The child that gains the focus is told before the one that loses it,
    // and onChildFocusChange comes last; either of its widgets may be null, but not both.
    m_focusedChild = child;
    if (child) {
        child->m_lastFocusReason = reason;
        child->updateState(Fw::FocusState);
        child->updateState(Fw::ActiveState);
        child->onFocusChange(true, reason);
    }
    if (previous) {
        previous->m_lastFocusReason = reason;
        previous->updateState(Fw::FocusState);
        previous->updateState(Fw::ActiveState);
        previous->onFocusChange(false, reason);
    }
    onChildFocusChange(child, previous, reason);
}

void UIWidget::focusNextChild(Fw::FocusReason reason, bool rotate)
{
    if (isDestroyed())
        return;
    // A snapshot: the focus callbacks may change the tree.
    const UIWidgetList children = m_children;
    const auto focused = std::find(children.begin(), children.end(), m_focusedChild);
    const size_t count = children.size();
    // With 5 children and position 3 focused, start is 4. With rotate the 4 steps try 4, 0, 1 and
    // 2; without it the single step tries 4. An empty list gives no steps, so the modulo by count
    // is never reached.
    const size_t start = focused == children.end() ? 0 : static_cast<size_t>(focused - children.begin()) + 1;
    // Without a focused child the circle starts at the first child and
    // takes every one; with one, every child but it.
    const size_t steps = rotate ? (focused == children.end() ? count : count - 1) : count - std::min(start, count);
    for (size_t step = 0; step < steps; ++step) {
        const UIWidgetPtr& child = children[(start + step) % count];
        if (isFocusCandidate(child)) {
            focusChild(child, reason);
            return;
        }
    }
}

void UIWidget::focusPreviousChild(Fw::FocusReason reason, bool rotate)
{
    if (isDestroyed())
        return;
    const UIWidgetList children = m_children;
    const size_t count = children.size();
    if (count == 0)
        return;
    const auto focused = std::find(children.begin(), children.end(), m_focusedChild);
    const bool hasFocused = focused != children.end();
    const size_t focusedPosition = static_cast<size_t>(focused - children.begin());
    // Positions counted backwards from just before the focused child, or
    // from the last child when none is focused.
    const size_t start = hasFocused ? focusedPosition + count - 1 : count - 1;
    // The count added to start keeps start - step from going below zero. With 5 children and
    // position 1 focused, start is 5 and the 4 rotating steps try 0, 4, 3 and 2; without rotate
    // the one step tries 0.
    const size_t steps = rotate ? (hasFocused ? count - 1 : count) : (hasFocused ? focusedPosition : count);
    for (size_t step = 0; step < steps; ++step) {
        const UIWidgetPtr& child = children[(start - step) % count];
        if (isFocusCandidate(child)) {
            focusChild(child, reason);
            return;
        }
    }
}

void UIWidget::focus()
{
    if (isFocusable() && !isDestroyed() && m_parent)
        m_parent->focusChild(self(), Fw::ActiveFocusReason);
}

// Climbs from the inside out, focusing each widget in its parent. One that is not focusable is
// passed over, but the climb goes on until a widget has no parent.
void UIWidget::recursiveFocus(Fw::FocusReason reason)
{
    if (isDestroyed() || !m_parent)
        return;
    const UIWidgetPtr parent = m_parent;
    if (isFocusable())
        parent->focusChild(self(), reason);
    parent->recursiveFocus(reason);
}

void UIWidget::lowerChild(const UIWidgetPtr& child)
{
    if (isDestroyed() || !child || (!m_children.empty() && m_children.front() == child))
        return;
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) {
        g_logger.traceError("cannot find child");
        return;
    }
    m_children.erase(it);
    m_children.push_front(child);
    renumberChildren(0, m_children.size());
    placeChildNode(child);
    updateChildrenIndexStates();
}

void UIWidget::raiseChild(const UIWidgetPtr& child)
{
    if (isDestroyed() || !child)
        return;
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) {
        g_logger.traceError("cannot find child");
        return;
    }
    const size_t position = static_cast<size_t>(it - m_children.begin());
    m_children.erase(it);
    m_children.push_back(child);
    // Raising B in A, B, C, D gives A, C, D, B: A keeps its number and the rest are renumbered
    // from position 1.
    renumberChildren(position, m_children.size());
    placeChildNode(child);
    updateChildrenIndexStates();
}

void UIWidget::lower()
{
    if (!isDestroyed() && m_parent)
        m_parent->lowerChild(self());
}

void UIWidget::raise()
{
    if (!isDestroyed() && m_parent)
        m_parent->raiseChild(self());
}

void UIWidget::moveChildToIndex(const UIWidgetPtr& childEntry, int index)
{
    // A copy, as in removeChild: the erase below moves the list's entries.
    const UIWidgetPtr child = childEntry;
    if (isDestroyed() || !child || index == child->m_childIndex)
        return;
    // Unlike insertChild, this takes no index from the end and clamps nothing: only 1 to the child
    // count is accepted.
    if (index < 1 || index > getChildCount()) {
        g_logger.traceError(fmt::format("moving {} to index {} on {}", child->getId(), index, m_id));
        return;
    }
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) {
        g_logger.traceError("cannot find child");
        return;
    }
    const size_t oldPosition = static_cast<size_t>(it - m_children.begin());
    const size_t newPosition = static_cast<size_t>(index - 1);
    m_children.erase(it);
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(newPosition), child);
    // Only the span between the two places changes. Moving B in A, B, C, D, E to index 4 gives A,
    // C, D, B, E, and positions 1 to 3 are renumbered.
    renumberChildren(std::min(oldPosition, newPosition), std::max(oldPosition, newPosition) + 1);
    placeChildNode(child);
    updateChildrenIndexStates();
    updateLayout();
}

void UIWidget::reorderChildren(const std::vector<UIWidgetPtr>& children)
{
    // Only a permutation of the current children: anything else would
    // drop or duplicate children and leave their parents pointing here.
    bool isPermutation = children.size() == m_children.size();
    // Equal sizes, no duplicates and no strangers together prove a permutation, since no child can
    // then be left out.
    if (isPermutation) {
        std::unordered_set<const UIWidget*> seen;
        for (const UIWidgetPtr& child : children) {
            if (!child || child->m_parent.get() != this || !seen.insert(child.get()).second) {
                isPermutation = false;
                break;
            }
        }
    }
    if (!isPermutation) {
        g_logger.error("Invalid parameter for reorderChildren");
        return;
    }
    m_children.assign(children.begin(), children.end());
    renumberChildren(0, m_children.size());
    if (m_htmlNode)
        cssBox().reorderChildNodes();
    updateChildrenIndexStates();
    updateLayout();
}

void UIWidget::lockChild(const UIWidgetPtr& child)
{
    if (isDestroyed() || !child)
        return;
    if (!hasChild(child)) {
        g_logger.traceError("cannot find child");
        return;
    }
    // Drops the older lock first, so a child stands in the list at most once and locking it again
    // brings it to the front.
    if (isChildLocked(child))
        unlockChild(child);
    const UIWidgetList children = m_children;
    for (const UIWidgetPtr& other : children)
        other->setEnabled(other == child);
    m_lockedChildren.push_front(child);
    if (child->isFocusable())
        focusChild(child, Fw::ActiveFocusReason);
}

void UIWidget::unlockChild(const UIWidgetPtr& child)
{
    if (isDestroyed() || !child)
        return;
    if (!hasChild(child)) {
        g_logger.traceError("cannot find child");
        return;
    }
    const auto it = std::find(m_lockedChildren.begin(), m_lockedChildren.end(), child);
    if (it == m_lockedChildren.end())
        return;
    m_lockedChildren.erase(it);

    // The newest remaining lock takes over. After locking A and then B the list is B, A: unlocking
    // B leaves only A enabled and focuses it if it can be, and unlocking A then enables every
    // child, whatever its state was before the lock.
    const UIWidgetPtr stillLocked = m_lockedChildren.empty() ? nullptr : m_lockedChildren.front();
    const UIWidgetList children = m_children;
    for (const UIWidgetPtr& other : children)
        other->setEnabled(!stillLocked || other == stillLocked);
    if (stillLocked && stillLocked->isFocusable())
        focusChild(stillLocked, Fw::ActiveFocusReason);
}

void UIWidget::lock()
{
    if (!isDestroyed() && m_parent)
        m_parent->lockChild(self());
}

void UIWidget::unlock()
{
    if (!isDestroyed() && m_parent)
        m_parent->unlockChild(self());
}

// True for a child with an older lock too, not only for the one at the front of the list.
bool UIWidget::isChildLocked(const UIWidgetPtr& child) const
{
    return std::find(m_lockedChildren.begin(), m_lockedChildren.end(), child) != m_lockedChildren.end();
}

void UIWidget::hideChildren()
{
    const UIWidgetList children = m_children;
    for (const UIWidgetPtr& child : children)
        child->setVisible(false);
}

void UIWidget::showChildren()
{
    const UIWidgetList children = m_children;
    for (const UIWidgetPtr& child : children)
        child->setVisible(true);
}
