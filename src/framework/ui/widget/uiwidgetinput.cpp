// The input events of a widget: what scripts answer, double clicks and
// text clicks, and how key and mouse events travel through the tree.

#include "uiwidget.h"

#include <framework/ui/uimanager.h>

namespace {

// The children that take part in a key's focus chain, as a snapshot.
UIWidgetList focusChain(const UIWidgetList& children)
{
    UIWidgetList chain;
    for (const UIWidgetPtr& child : children) {
        if (child->isExplicitlyEnabled() && child->isExplicitlyVisible() && child->isFocused())
            chain.push_back(child);
    }
    return chain;
}

} // namespace

void UIWidget::onHoverChange(bool hovered)
{
    callLuaField("onHoverChange", hovered);
}

bool UIWidget::onDragEnter(const Point& mousePos)
{
    return askScript("onDragEnter", mousePos);
}

bool UIWidget::onDragLeave(const UIWidgetPtr& droppedWidget, const Point& mousePos)
{
    return askScript("onDragLeave", droppedWidget, mousePos);
}

bool UIWidget::onDragMove(const Point& mousePos, const Point& mouseMoved)
{
    return askScript("onDragMove", mousePos, mouseMoved);
}

bool UIWidget::onDrop(const UIWidgetPtr& draggedWidget, const Point& mousePos)
{
    return askScript("onDrop", draggedWidget, mousePos);
}

bool UIWidget::onKeyText(const std::string& keyText)
{
    return askScript("onKeyText", keyText);
}

bool UIWidget::onKeyDown(uint8_t keyCode, int keyboardModifiers)
{
    return askScript("onKeyDown", keyCode, keyboardModifiers);
}

bool UIWidget::onKeyPress(uint8_t keyCode, int keyboardModifiers, int autoRepeatTicks)
{
    return askScript("onKeyPress", keyCode, keyboardModifiers, autoRepeatTicks);
}

bool UIWidget::onKeyUp(uint8_t keyCode, int keyboardModifiers)
{
    return askScript("onKeyUp", keyCode, keyboardModifiers);
}

bool UIWidget::onMousePress(const Point& mousePos, Fw::MouseButton button)
{
    if (button == Fw::MouseLeftButton && inputPart().pressLeft(mousePos))
        return true;
    return askScript("onMousePress", mousePos, button);
}

bool UIWidget::onMouseRelease(const Point& mousePos, Fw::MouseButton button)
{
    return askScript("onMouseRelease", mousePos, button);
}

bool UIWidget::onMouseMove(const Point& mousePos, const Point& mouseMoved)
{
    return askScript("onMouseMove", mousePos, mouseMoved);
}

bool UIWidget::onMouseWheel(const Point& mousePos, Fw::MouseWheelDirection direction)
{
    return askScript("onMouseWheel", mousePos, direction);
}

bool UIWidget::onClick(const Point& mousePos)
{
    playSound(1);
    if (hasEventListener(1)) {
        for (const TextEventArea& event : getTextEventAreas()) {
            if (event.rect.contains(mousePos)) {
                askScript("onTextClick", event.text, mousePos);
                break;
            }
        }
    }
    return askScript("onClick", mousePos);
}

bool UIWidget::onDoubleClick(const Point& mousePos)
{
    return askScript("onDoubleClick", mousePos);
}

void UIWidget::onTextHoverChange(const std::string& text, bool hovered)
{
    callLuaField("onTextHoverChange", text, hovered);
}

bool UIWidget::propagateOnKeyText(const std::string& keyText)
{
    for (const UIWidgetPtr& child : focusChain(m_children)) {
        if (child->propagateOnKeyText(keyText))
            return true;
    }
    return onKeyText(keyText);
}

bool UIWidget::propagateOnKeyDown(uint8_t keyCode, int keyboardModifiers)
{
    for (const UIWidgetPtr& child : focusChain(m_children)) {
        if (child->propagateOnKeyDown(keyCode, keyboardModifiers))
            return true;
    }
    return onKeyDown(keyCode, keyboardModifiers);
}

bool UIWidget::propagateOnKeyPress(uint8_t keyCode, int keyboardModifiers, int autoRepeatTicks)
{
    for (const UIWidgetPtr& child : focusChain(m_children)) {
        if (child->propagateOnKeyPress(keyCode, keyboardModifiers, autoRepeatTicks))
            return true;
    }
    // Repeats come only once the key was held for the widget's delay.
    if (autoRepeatTicks != 0 && autoRepeatTicks < inputView().autoRepeatDelay())
        return false;
    return onKeyPress(keyCode, keyboardModifiers, autoRepeatTicks);
}

bool UIWidget::propagateOnKeyUp(uint8_t keyCode, int keyboardModifiers)
{
    for (const UIWidgetPtr& child : focusChain(m_children)) {
        if (child->propagateOnKeyUp(keyCode, keyboardModifiers))
            return true;
    }
    return onKeyUp(keyCode, keyboardModifiers);
}

bool UIWidget::propagateOnMouseEvent(const Point& mousePos, UIWidgetList& widgets, bool checkContainsPoint)
{
    if (isClipping() && !getPaddingRect().contains(mousePos))
        return false;
    bool found = false;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const UIWidgetPtr& child = *it;
        if (child->isExplicitlyEnabled() && child->isExplicitlyVisible() && child->propagateOnMouseEvent(mousePos, widgets, true)) {
            found = true;
            break;
        }
    }
    if (checkContainsPoint && !m_rect.contains(mousePos))
        return found;
    widgets.push_back(self());
    // Phantom and HTML widgets let the widgets below them receive it too.
    if (isDraggable() || (!isPhantom() && !m_htmlNode))
        return true;
    return found;
}

bool UIWidget::propagateOnMouseMove(const Point& mousePos, const Point& mouseMoved, UIWidgetList& widgets)
{
    if (getPaddingRect().contains(mousePos)) {
        for (const UIWidgetPtr& child : m_children) {
            if (child->isExplicitlyEnabled() && child->isExplicitlyVisible() && child->m_rect.contains(mousePos))
                child->propagateOnMouseMove(mousePos, mouseMoved, widgets);
        }
    }
    widgets.push_back(self());
    return true;
}
