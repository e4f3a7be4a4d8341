#pragma once

// The way the UI manager delivers input to a widget: the handlers a widget
// answers events with are protected, for the widget kinds to override, and
// only the manager calls them from outside through this class. It forwards
// each call as it is, so the handlers stay virtual.

#include "uiwidget.h"

class UIWidgetInputAccess
{
    friend class UIManager;

    static bool mousePress(UIWidget& widget, const Point& mousePos, Fw::MouseButton button)
    {
        return widget.onMousePress(mousePos, button);
    }
    static bool mouseRelease(UIWidget& widget, const Point& mousePos, Fw::MouseButton button)
    {
        return widget.onMouseRelease(mousePos, button);
    }
    static bool mouseMove(UIWidget& widget, const Point& mousePos, const Point& mouseMoved)
    {
        return widget.onMouseMove(mousePos, mouseMoved);
    }
    static bool mouseWheel(UIWidget& widget, const Point& mousePos, Fw::MouseWheelDirection direction)
    {
        return widget.onMouseWheel(mousePos, direction);
    }
    static bool click(UIWidget& widget, const Point& mousePos) { return widget.onClick(mousePos); }
    static bool drop(UIWidget& widget, const UIWidgetPtr& draggedWidget, const Point& mousePos)
    {
        return widget.onDrop(draggedWidget, mousePos);
    }
    static bool dragEnter(UIWidget& widget, const Point& mousePos) { return widget.onDragEnter(mousePos); }
    static bool dragLeave(UIWidget& widget, const UIWidgetPtr& droppedWidget, const Point& mousePos)
    {
        return widget.onDragLeave(droppedWidget, mousePos);
    }
    static bool dragMove(UIWidget& widget, const Point& mousePos, const Point& mouseMoved)
    {
        return widget.onDragMove(mousePos, mouseMoved);
    }
    static void hoverChange(UIWidget& widget, bool hovered) { widget.onHoverChange(hovered); }
    static void textHoverChange(UIWidget& widget, const std::string& text, bool hovered) { widget.onTextHoverChange(text, hovered); }
};
