/*
 * Routes keyboard and mouse input into the widget tree and tracks which widgets are hovered,
 * pressed and dragged. Key events go straight to the keyboard receiver, while mouse events are
 * offered to a list of widgets, one after another, until one accepts. The handlers share the
 * single-widget slots, and a slot is changed before updateState is called on the widgets
 * concerned, so a refresh that asks the manager sees the new situation. createRoot has to run
 * before input is delivered, as it fills the root and both receivers. Widgets report back through
 * onWidgetAppearanceChange and onWidgetDestroy, which renew the hover and empty the slots.
 */
#include "uimanager.h"

#include "widget/uiwidget.h"
#include "widget/uiwidgetinputaccess.h"

#include <framework/core/inputevent.h>
#include <framework/core/logger.h>
#include <framework/core/statszone.h>
#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/modulemanager.h>
#include <framework/window/platformwindow.h>

#include <algorithm>

namespace {

// A drag starts once the pointer left the press point by 4 pixels.
constexpr int kDragStartSquaredDistance = 16;
// Destructions that happen within this delay are gathered into one check.
constexpr int kLeftoverCheckDelay = 1000;

bool contains(const UIWidgetList& widgets, const UIWidgetPtr& widget)
{
    return std::find(widgets.begin(), widgets.end(), widget) != widgets.end();
}

} // namespace

void UIManager::createRoot()
{
    m_rootWidget = UIWidget::create();
    // The root is positioned, so that absolutely placed widgets find it.
    m_rootWidget->setPositionType(2);
    m_rootWidget->setId("root");
    // Both receivers start at the root, which isMouseGrabbed and isKeyboardGrabbed read as "no
    // grab".
    m_mouseReceiver = m_rootWidget;
    m_keyboardReceiver = m_rootWidget;
}

void UIManager::resizeRoot(const Size& size)
{
    UserInterface::resizeRoot(size);
    if (m_rootWidget)
        m_rootWidget->setSize(size);
}

void UIManager::render(DrawPoolType type)
{
    const Size viewport = g_graphics.getViewportSize();
    // The root is tested inside the callback, so without a root the pool is still prepared and
    // simply gets nothing from the interface.
    g_drawPool.preDraw(
        type,
        [this, type] {
            if (m_rootWidget)
                m_rootWidget->draw(m_rootWidget->getRect(), type);
        },
        nullptr, Rect(0, 0, viewport.width, viewport.height), Rect(), Color::transparent);
}

void UIManager::terminate()
{
    // Destroyed while the slots are still filled, so that onWidgetDestroy has a root to fall back
    // on. Once m_rootWidget is null, hover updates that are still queued return at once.
    if (m_rootWidget)
        m_rootWidget->destroy();
    m_mouseReceiver = nullptr;
    m_keyboardReceiver = nullptr;
    m_rootWidget = nullptr;
    m_draggingWidget = nullptr;
    m_hoveredWidget = nullptr;
    m_pressedWidget = nullptr;
    m_styles.clear();
    m_styleVariables.clear();
    m_destroyedWidgets.clear();
    m_checkEvent = nullptr;
    m_hoveredWidgets.clear();
    m_pressedWidgets.clear();
    m_hoveredText.clear();
}

void UIManager::inputEvent(const InputEvent& event)
{
    // The receivers are null before createRoot and after terminate, and the cases below use them
    // without a test of their own.
    if (!m_rootWidget)
        return;
    switch (event.type) {
    case Fw::KeyTextInputEvent:
        m_keyboardReceiver->propagateOnKeyText(event.keyText);
        break;
    case Fw::KeyDownInputEvent:
        m_keyboardReceiver->propagateOnKeyDown(event.keyCode, event.keyboardModifiers);
        break;
    case Fw::KeyPressInputEvent:
        m_keyboardReceiver->propagateOnKeyPress(event.keyCode, event.keyboardModifiers, event.keyHeldTime);
        break;
    case Fw::KeyUpInputEvent:
        m_keyboardReceiver->propagateOnKeyUp(event.keyCode, event.keyboardModifiers);
        break;
    case Fw::MousePressInputEvent:
        onMousePress(event);
        break;
    case Fw::MouseReleaseInputEvent:
        onMouseRelease(event);
        break;
    case Fw::MouseMoveInputEvent:
        onMouseMove(event);
        break;
    case Fw::MouseWheelInputEvent: {
        // The root's receivers: a mouse grab does not capture the wheel.
        UIWidgetList widgets;
        m_rootWidget->propagateOnMouseEvent(event.mousePos, widgets, false);
        for (const UIWidgetPtr& widget : widgets) {
            if (UIWidgetInputAccess::mouseWheel(*widget, event.mousePos, event.wheelDirection))
                break;
        }
        break;
    }
    case Fw::NoInputEvent:
        break;
    }
}

void UIManager::onMousePress(const InputEvent& event)
{
    // The receiver may be released by a handler below.
    const UIWidgetPtr receiver = m_mouseReceiver;
    // The receiver itself takes the press wherever it is: that is a grab.
    UIWidgetList widgets;
    receiver->propagateOnMouseEvent(event.mousePos, widgets, false);

    // Only the left button makes a pressed widget. The slot is set before the handlers below run,
    // so a mousePress handler already finds its widget pressed.
    if (event.mouseButton == Fw::MouseLeftButton && !receiver->isHidden()) {
        UIWidgetPtr pressed = receiver->recursiveGetChildByPos(event.mousePos, false);
        // Asked before a disabled widget is dropped, so that a press on disabled HTML still takes
        // the chain path, with an empty chain.
        const bool html = pressed && pressed->isOnHtml();
        if (pressed && pressed->isDisabled())
            pressed = nullptr;
        if (html)
            updatePressedWidgets(pressed ? widgets : UIWidgetList{}, event.mousePos, true);
        else
            updatePressedWidget(pressed, event.mousePos, true);
    }

    // Each widget takes the focus before its own handler runs, even when that handler then
    // declines and the next widget is tried.
    for (const UIWidgetPtr& widget : widgets) {
        widget->recursiveFocus(Fw::MouseFocusReason);
        if (UIWidgetInputAccess::mousePress(*widget, event.mousePos, event.mouseButton))
            break;
    }
}

void UIManager::onMouseRelease(const InputEvent& event)
{
    bool dropHandled = false;
    // A drag ends before anything else. If the drop was handled, the release handlers are skipped
    // and the press below ends without a click.
    if (m_draggingWidget && event.mouseButton == Fw::MouseLeftButton)
        dropHandled = updateDraggingWidget(nullptr, event.mousePos);

    if (!dropHandled) {
        UIWidgetList widgets;
        m_mouseReceiver->propagateOnMouseEvent(event.mousePos, widgets, false);
        // The pressed widget hears of its release first, wherever it is.
        if (m_pressedWidget) {
            const auto it = std::find(widgets.begin(), widgets.end(), m_pressedWidget);
            // Taken out before it is put in front, so that it is not offered the same release
            // twice.
            if (it != widgets.end())
                widgets.erase(it);
            widgets.push_front(m_pressedWidget);
        }
        for (const UIWidgetPtr& widget : widgets) {
            if (UIWidgetInputAccess::mouseRelease(*widget, event.mousePos, event.mouseButton))
                break;
        }
    }

    // Tested afresh: a release handler may have destroyed the widget, and onWidgetDestroy then
    // emptied the slot.
    if (m_pressedWidget && event.mouseButton == Fw::MouseLeftButton) {
        if (m_pressedWidget->isOnHtml())
            updatePressedWidgets({}, event.mousePos, !dropHandled);
        else
            updatePressedWidget(nullptr, event.mousePos, !dropHandled);
    }
}

void UIManager::onMouseMove(const InputEvent& event)
{
    if (m_pressedWidget && m_pressedWidget->isDraggable() && m_draggingWidget != m_pressedWidget) {
        // Measured from the press point and not from the last move, so slow movement adds up. An
        // offset of (2, 3) gives 4 + 9 = 13 and waits; (4, 0) gives 16 and starts the drag.
        const Point delta = event.mousePos - m_pressedWidget->getLastClickPosition();
        // The drag begins at the position before this move, and dragMove below then delivers the
        // move itself. If dragEnter declines, the slot stays empty and the next move tries again.
        if (delta.x * delta.x + delta.y * delta.y >= kDragStartSquaredDistance)
            updateDraggingWidget(m_pressedWidget, event.mousePos - event.mouseMoved);
    }

    // The hover is settled first, so the drag and move handlers below see the widget that is under
    // the pointer now.
    updateHoveredWidget(true);
    if (m_hoveredWidget)
        updateHoveredText(true);

    // The dragged widget comes first, then the pressed one, then those found through the receiver.
    // A handler that returns false passes the move on to the next stage.
    if (m_draggingWidget && UIWidgetInputAccess::dragMove(*m_draggingWidget, event.mousePos, event.mouseMoved))
        return;
    if (m_pressedWidget && UIWidgetInputAccess::mouseMove(*m_pressedWidget, event.mousePos, event.mouseMoved))
        return;
    UIWidgetList widgets;
    m_mouseReceiver->propagateOnMouseMove(event.mousePos, event.mouseMoved, widgets);
    for (const UIWidgetPtr& widget : widgets) {
        if (UIWidgetInputAccess::mouseMove(*widget, event.mousePos, event.mouseMoved))
            break;
    }
}

// Replaces the pressed widget and, when asked, clicks the old one. A click needs an enabled widget
// and a position inside its rectangle, so letting go outside the widget makes none. The local copy
// keeps the old widget alive even if its click handler destroys it.
void UIManager::updatePressedWidget(const UIWidgetPtr& newPressedWidget, const Point& clickedPos, bool fireClicks)
{
    const UIWidgetPtr oldPressedWidget = m_pressedWidget;
    m_pressedWidget = newPressedWidget;
    if (fireClicks && oldPressedWidget && !oldPressedWidget->isDisabled() && oldPressedWidget->getRect().contains(clickedPos))
        UIWidgetInputAccess::click(*oldPressedWidget, clickedPos);
    if (newPressedWidget)
        newPressedWidget->updateState(Fw::PressedState);
    if (oldPressedWidget)
        oldPressedWidget->updateState(Fw::PressedState);
}

// The HTML counterpart of updatePressedWidget: a whole chain is pressed and released together, and
// its front also fills m_pressedWidget. An empty chain only releases.
void UIManager::updatePressedWidgets(const UIWidgetList& chain, const Point& clickedPos, bool fireClicks)
{
    // Moved out first, so that click handlers which change m_pressedWidgets do not disturb the
    // loop over the old chain.
    const UIWidgetList previous = std::move(m_pressedWidgets);
    m_pressedWidgets = chain;
    m_pressedWidget = chain.empty() ? nullptr : chain.front();
    for (const UIWidgetPtr& widget : chain) {
        if (!widget->isDisabled())
            widget->updateState(Fw::PressedState, true);
    }
    // The release runs from the back of the chain to the front. The position is tested for each
    // widget, so one release can click several widgets that overlap.
    for (auto it = previous.rbegin(); it != previous.rend(); ++it) {
        const UIWidgetPtr& widget = *it;
        if (fireClicks && !widget->isDisabled() && widget->getRect().contains(clickedPos))
            UIWidgetInputAccess::click(*widget, clickedPos);
        widget->updateState(Fw::PressedState, false);
    }
}

// Ends the current drag, if there is one, and then tries to start a new one; null only ends. The
// result is true when the old widget's dragLeave or the new widget's dragEnter accepts.
bool UIManager::updateDraggingWidget(const UIWidgetPtr& draggingWidget, const Point& clickedPos)
{
    const UIWidgetPtr oldDraggingWidget = m_draggingWidget;
    // Emptied before the handlers run: if one of them destroys the widget, onWidgetDestroy no
    // longer matches the slot and does not end the drag a second time.
    m_draggingWidget = nullptr;
    bool handled = false;
    if (oldDraggingWidget) {
        UIWidgetPtr droppedWidget;
        // The position (0, 0) stands for "no drop", which is what onWidgetDestroy passes.
        // dragLeave then gets a null target. Otherwise the first widget whose drop handler accepts
        // is the target.
        if (clickedPos != Point(0, 0) && m_rootWidget) {
            for (const UIWidgetPtr& widget : m_rootWidget->recursiveGetChildrenByPos(clickedPos)) {
                if (UIWidgetInputAccess::drop(*widget, oldDraggingWidget, clickedPos)) {
                    droppedWidget = widget;
                    break;
                }
            }
        }
        handled = UIWidgetInputAccess::dragLeave(*oldDraggingWidget, droppedWidget, clickedPos);
        oldDraggingWidget->updateState(Fw::DraggingState);
    }
    // The slot is filled after dragEnter accepts, so isDragging is still false while that handler
    // runs.
    if (draggingWidget && UIWidgetInputAccess::dragEnter(*draggingWidget, clickedPos)) {
        m_draggingWidget = draggingWidget;
        draggingWidget->updateState(Fw::DraggingState);
        handled = true;
    }
    return handled;
}

void UIManager::updateHoveredWidget(bool now)
{
    // The flag folds repeated requests into one event. An immediate update clears it, and an event
    // that was already queued still runs and repeats the check.
    if (m_hoverUpdatePending && !now)
        return;
    if (now) {
        runHoverUpdate();
        return;
    }
    m_hoverUpdatePending = true;
    g_dispatcher.deferEvent([this] { runHoverUpdate(); });
}

void UIManager::runHoverUpdate()
{
    if (!m_rootWidget)
        return;
    m_hoverUpdatePending = false;
    // Read when the update runs and not when it was asked for, so a deferred update works with the
    // latest pointer position.
    const Point mousePos = m_window->getMousePosition();
    UIWidgetPtr hovered = m_rootWidget->recursiveGetChildByPos(mousePos, false);

    if (hovered && hovered->isOnHtml()) {
        UIWidgetList chain;
        m_mouseReceiver->propagateOnMouseEvent(mousePos, chain, false);
        // Leaves are sent before enters, and widgets in both chains hear nothing. Going from
        // button, row, page to label, row, page leaves the button and enters the label.
        for (auto it = m_hoveredWidgets.rbegin(); it != m_hoveredWidgets.rend(); ++it) {
            if (!contains(chain, *it)) {
                (*it)->updateState(Fw::HoverState, false);
                UIWidgetInputAccess::hoverChange(**it, false);
            }
        }
        for (const UIWidgetPtr& widget : chain) {
            if (!widget->isDisabled() && !contains(m_hoveredWidgets, widget)) {
                widget->updateState(Fw::HoverState, true);
                UIWidgetInputAccess::hoverChange(*widget, true);
            }
        }
        m_hoveredWidgets = std::move(chain);
    }

    // A disabled widget counts as nothing hovered, so the widget hovered before it still gets its
    // leave.
    if (hovered && hovered->isDisabled())
        hovered = nullptr;
    if (hovered == m_hoveredWidget)
        return;
    const UIWidgetPtr oldHovered = m_hoveredWidget;
    m_hoveredWidget = hovered;
    if (oldHovered) {
        oldHovered->updateState(Fw::HoverState);
        UIWidgetInputAccess::hoverChange(*oldHovered, false);
        // The hovered text belonged to the old widget. It is left and cleared here, so the next
        // widget starts without one.
        if (oldHovered->hasEventListener(2) && !m_hoveredText.empty()) {
            UIWidgetInputAccess::textHoverChange(*oldHovered, m_hoveredText, false);
            m_hoveredText.clear();
        }
    }
    if (hovered) {
        hovered->updateState(Fw::HoverState);
        UIWidgetInputAccess::hoverChange(*hovered, true);
    }
}

void UIManager::updateHoveredText(bool now)
{
    if (now) {
        runHoveredTextUpdate();
        return;
    }
    if (m_hoveredTextUpdatePending || !m_hoveredWidget)
        return;
    m_hoveredTextUpdatePending = true;
    g_dispatcher.deferEvent([this] { runHoveredTextUpdate(); });
}

void UIManager::runHoveredTextUpdate()
{
    if (!m_rootWidget || !m_hoveredWidget)
        return;
    m_hoveredTextUpdatePending = false;
    // The copy keeps one widget, alive, for both callbacks, even if the first of them changes the
    // slot.
    const UIWidgetPtr widget = m_hoveredWidget;
    if (!widget->hasEventListener(2))
        return;
    const Point mousePos = m_window->getMousePosition();
    std::string text;
    // The first area that holds the pointer wins. If none does, the text stays empty and the
    // previous text is left.
    for (const TextEventArea& event : widget->getTextEventAreas()) {
        if (event.rect.contains(mousePos)) {
            text = event.text;
            break;
        }
    }
    if (text == m_hoveredText)
        return;
    // Stored before the callbacks, so a handler that asks the manager gets the new text. A change
    // from one text to another makes two calls, leave and then enter; a change from or to empty
    // makes one.
    const std::string oldText = std::exchange(m_hoveredText, text);
    if (!oldText.empty())
        UIWidgetInputAccess::textHoverChange(*widget, oldText, false);
    if (!text.empty())
        UIWidgetInputAccess::textHoverChange(*widget, text, true);
}

void UIManager::onWidgetAppearanceChange(const UIWidgetPtr& widget)
{
    // Both updates are deferred, so many widgets changing in one dispatcher pass cost a single
    // lookup.
    if (widget->getRect().contains(m_window->getMousePosition())) {
        updateHoveredWidget();
        updateHoveredText();
    }
}

void UIManager::onWidgetDestroy(const UIWidgetPtr& widget)
{
    std::string description = widget->getId();
    if (widget->getParent())
        description += " (" + widget->getParent()->getId() + ")";
    const StatsZone zone(StatsCategory::Polling, "UIManager::onWidgetDestroy", description);

    // A grab ends with its widget: the receiver falls back to the root, so later input still has
    // somewhere to go.
    if (m_keyboardReceiver == widget)
        m_keyboardReceiver = m_rootWidget;
    if (m_mouseReceiver == widget)
        m_mouseReceiver = m_rootWidget;
    // Deferred, so the slot still holds this widget until the queued update looks under the
    // pointer again.
    if (m_hoveredWidget == widget) {
        updateHoveredWidget();
        updateHoveredText();
    }
    if (m_pressedWidget == widget) {
        // NOTE: released without a click: the widget is gone, and a click at
        // the screen origin would be a click nobody made.
        m_pressedWidget = nullptr;
        widget->updateState(Fw::PressedState);
    }
    if (m_draggingWidget == widget)
        updateDraggingWidget(nullptr, Point(0, 0));
    if (widget->isOnHtml()) {
        std::erase(m_pressedWidgets, widget);
        std::erase(m_hoveredWidgets, widget);
    }
    if (g_modules.isAutoReloadEnabled() && m_rootWidget && m_rootWidget != widget)
        queueLeftoverCheck(widget);
}

void UIManager::queueLeftoverCheck(const UIWidgetPtr& widget)
{
    m_destroyedWidgets.push_back(widget);
    // An event that has not run yet will take this widget along with the others.
    if (m_checkEvent && !m_checkEvent->isExecuted())
        return;
    m_checkEvent = g_dispatcher.scheduleEvent(
        [this] {
            g_lua.collectGarbage();
            UIWidgetList widgets = std::move(m_destroyedWidgets);
            m_destroyedWidgets.clear();
            // The count waits for a second event and a second collection, so references dropped
            // after the first one are not reported.
            g_dispatcher.scheduleEvent(
                [widgets = std::move(widgets)] {
                    g_lua.collectGarbage();
                    for (const UIWidgetPtr& destroyed : widgets) {
                        // The captured list holds one reference itself, so 1 means that nothing
                        // else keeps the widget. A count of 3 is reported as 2 left.
                        const long references = destroyed.use_count();
                        if (references != 1)
                            g_logger.warning("Widget '{}' destroyed but still have {} reference(s) left", destroyed->getId(), references - 1);
                    }
                },
                1);
        },
        kLeftoverCheckDelay);
}
