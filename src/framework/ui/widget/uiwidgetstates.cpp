// The derived states of a widget and the switches that feed them.

#include "uiwidget.h"

#include <framework/ui/uimanager.h>

#include <framework/events/eventdispatcher.h>
#include <framework/platform/platform.h>

namespace {

// The states an ancestor hands down: a change reaches the descendants first.
constexpr uint32_t kInheritedStates = Fw::ActiveState | Fw::DisabledState | Fw::HiddenState;

} // namespace

// Works out one state from the widget's flags, its place in the tree or the UI manager, and stores
// it as a bit of m_states. Unless that bit changes, nothing is restyled or reported. An inherited
// state reaches the children before this widget stores its own bit, which works because they read
// their ancestors' flags and focus, not their m_states. Only the hover and pressed states of a
// widget with an HTML node use htmlStatus.
void UIWidget::updateState(Fw::WidgetState state, bool htmlStatus)
{
    if (isDestroyed() || state == Fw::InvalidState)
        return;

    const bool oldStatus = hasState(state);
    bool newStatus = false;
    switch (state) {
    case Fw::ActiveState: {
        newStatus = true;
        // Active needs an unbroken chain: each widget up to the root is explicitly enabled and is
        // its parent's focused child. The root has no parent, so for it being enabled is enough.
        for (const UIWidget* widget = this; widget; widget = widget->m_parent.get()) {
            const UIWidget* parent = widget->m_parent.get();
            if (!widget->isExplicitlyEnabled() || (parent && parent->m_focusedChild.get() != widget)) {
                newStatus = false;
                break;
            }
        }
        break;
    }
    case Fw::FocusState:
        newStatus = m_parent && m_parent->m_focusedChild.get() == this;
        break;
    case Fw::HoverState:
        newStatus = m_htmlNode ? htmlStatus : g_ui.getHoveredWidget().get() == this && isEnabled();
        break;
    case Fw::PressedState:
        newStatus = m_htmlNode ? htmlStatus : g_ui.getPressedWidget().get() == this;
        break;
    case Fw::DisabledState:
        for (const UIWidget* widget = this; widget && !newStatus; widget = widget->m_parent.get())
            newStatus = !widget->isExplicitlyEnabled();
        break;
    case Fw::FirstState:
        // m_childIndex counts from 1: of three children, index 1 is first, 2 is middle and 3 is
        // last. An only child is both first and last, and so not middle.
        newStatus = m_parent && m_childIndex == 1;
        break;
    case Fw::LastState:
        newStatus = m_parent && m_childIndex == m_parent->getChildCount();
        break;
    case Fw::MiddleState:
        newStatus = !(m_parent && m_childIndex == 1) && !(m_parent && m_childIndex == m_parent->getChildCount());
        break;
    case Fw::AlternateState:
        newStatus = m_parent && m_parent->getChildIndex(self()) % 2 == 1;
        break;
    case Fw::DraggingState:
        newStatus = g_ui.getDraggingWidget().get() == this;
        break;
    case Fw::HiddenState:
        for (const UIWidget* widget = this; widget && !newStatus; widget = widget->m_parent.get())
            newStatus = !widget->isExplicitlyVisible();
        break;
    case Fw::MobileState:
        newStatus = g_platform.isMobile();
        break;
    default:
        // Checked and on are set, never derived.
        return;
    }

    if ((state & kInheritedStates) != 0 && newStatus != oldStatus) {
        // The loop runs over a copy, since restyling a child or its visibility callback may change
        // m_children meanwhile.
        const UIWidgetList children = m_children;
        for (const UIWidgetPtr& child : children)
            child->updateState(state);
    }

    const uint32_t oldStates = m_states;
    if (newStatus)
        m_states |= state;
    else
        m_states &= ~static_cast<uint32_t>(state);
    if (m_states == oldStates)
        return;

    updateStyle();

    // Hovering depends on isEnabled(), so enabling a widget that still carries the hover bit has
    // the UI manager work out the hovered widget again.
    if (state == Fw::DisabledState && !newStatus && hasState(Fw::HoverState))
        g_ui.updateHoveredWidget();
    else if (state == Fw::HiddenState)
        onVisibilityChange(!newStatus);
}

void UIWidget::updateStates()
{
    if (isDestroyed())
        return;
    for (int32_t state = Fw::ActiveState; state != Fw::LastWidgetState; state <<= 1)
        updateState(static_cast<Fw::WidgetState>(state));
}

void UIWidget::updateChildrenIndexStates()
{
    if (isDestroyed() || hasFlag(FlagChildrenIndexStatesPending))
        return;
    // One deferred walk serves all requests made before it runs. It reads m_children at that time,
    // so it sees the order the children have then, and the captured self keeps the widget alive
    // until it is done.
    setFlag(FlagChildrenIndexStatesPending, true);
    g_dispatcher.deferEvent([self = self()] {
        const UIWidgetList children = self->m_children;
        for (const UIWidgetPtr& child : children) {
            child->updateState(Fw::FirstState);
            child->updateState(Fw::MiddleState);
            child->updateState(Fw::LastState);
            child->updateState(Fw::AlternateState);
        }
        self->setFlag(FlagChildrenIndexStatesPending, false);
    });
}

void UIWidget::setEnabled(bool enabled)
{
    if (isExplicitlyEnabled() == enabled)
        return;
    // The flag is stored first because both state updates read it, here and in the descendants.
    setFlag(FlagEnabled, enabled);
    updateState(Fw::DisabledState);
    updateState(Fw::ActiveState);
    callLuaField("onEnabled", enabled);
}

void UIWidget::setVisible(bool visible)
{
    if (isExplicitlyVisible() == visible)
        return;
    setFlag(FlagVisible, visible);
    if (!visible && isFocused() && m_parent)
        m_parent->focusPreviousChild(Fw::ActiveFocusReason, true);
    updateParentLayout();
    // Visibility is not an input of the active state; what can change it here is the focus handed
    // over just above.
    updateState(Fw::ActiveState);
    updateState(Fw::HiddenState);
    if (visible)
        playSound(2);
    g_ui.onWidgetAppearanceChange(self());
}

void UIWidget::setFocusable(bool focusable)
{
    if (isFocusable() == focusable)
        return;
    setFlag(FlagFocusable, focusable);
    if (!m_parent)
        return;
    // A widget that becomes focusable takes the focus only if no sibling holds it and the parent's
    // policy allows it.
    if (focusable && !m_parent->m_focusedChild && m_parent->m_autoFocusPolicy != Fw::AutoFocusNone)
        focus();
    else if (!focusable && isFocused())
        m_parent->focusPreviousChild(Fw::ActiveFocusReason, true);
}
