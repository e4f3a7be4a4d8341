#pragma once

// The owner of the interface (g_ui): the root widget, the widgets that
// receive the keyboard and the mouse, the hovered, pressed and dragged
// widgets, and the recording of the tree into the interface pool.
//
// Everything but render() runs on the logic thread.

#include "declarations.h"

#include "userinterface.h"

#include <framework/core/point.h>
#include <framework/resources/zbmldeclarations.h>

#include <atomic>
#include <string>
#include <string_view>
#include <unordered_map>

class PlatformWindow;

class UIManager : public UserInterface
{
public:
    explicit UIManager(PlatformWindow& window) : m_window(window) {}

    void createRoot() override;
    void resizeRoot(const Size& size) override;
    void render(DrawPoolType type) override;
    bool isDragging() const override { return m_draggingWidget != nullptr; }
    void terminate() override;

    // Called by the widgets: the hovered widget is checked again when the
    // pointer lies over a widget that appeared, moved or went.
    void onWidgetAppearanceChange(const UIWidgetPtr& widget);
    // A destroyed widget is forgotten by every slot that points at it.
    void onWidgetDestroy(const UIWidgetPtr& widget);
    void updateHoveredWidget(bool now = false);

    void setDebugBoxesDrawing(bool enabled) { m_drawDebugBoxes.store(enabled, std::memory_order_relaxed); }
    bool isDrawingDebugBoxes() const { return m_drawDebugBoxes.load(std::memory_order_relaxed); }

    const UIWidgetPtr& getRootWidget() const { return m_rootWidget; }
    const UIWidgetPtr& getHoveredWidget() const { return m_hoveredWidget; }
    const UIWidgetPtr& getPressedWidget() const { return m_pressedWidget; }
    const UIWidgetPtr& getDraggingWidget() const { return m_draggingWidget; }
    const UIWidgetPtr& getMouseReceiver() const { return m_mouseReceiver; }
    const UIWidgetPtr& getKeyboardReceiver() const { return m_keyboardReceiver; }
    void setMouseReceiver(const UIWidgetPtr& widget) { m_mouseReceiver = widget; }
    void setKeyboardReceiver(const UIWidgetPtr& widget) { m_keyboardReceiver = widget; }

    PlatformWindow& getWindow() const { return m_window; }

    // The style of that name, by its name or its lower-case name; null when
    // none is defined.
    ZBMLNodePtr getStyle(std::string_view name) const;

private:
    PlatformWindow& m_window;
    UIWidgetPtr m_rootWidget;
    UIWidgetPtr m_keyboardReceiver;
    UIWidgetPtr m_mouseReceiver;
    UIWidgetPtr m_hoveredWidget;
    UIWidgetPtr m_pressedWidget;
    UIWidgetPtr m_draggingWidget;
    std::atomic<bool> m_drawDebugBoxes{false};
    std::unordered_map<std::string, ZBMLNodePtr> m_styles;
};

extern UIManager g_ui;
