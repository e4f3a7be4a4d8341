#pragma once

// The owner of the interface (g_ui): the root widget, the widgets that
// receive the keyboard and the mouse, the hovered, pressed and dragged
// widgets, the styles, and the recording of the tree into the interface
// pool.
//
// Everything but render() runs on the logic thread: input events are
// replayed there one by one, and the deferred hover updates and the check
// for widgets that outlive their destroy are events of g_dispatcher.

#include "declarations.h"

#include "userinterface.h"

#include <framework/core/point.h>
#include <framework/events/declarations.h>
#include <framework/resources/zbmldeclarations.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class PlatformWindow;

class UIManager : public UserInterface
{
public:
    explicit UIManager(PlatformWindow& window) : m_window(&window) {}

    void createRoot() override;
    void resizeRoot(const Size& size) override;
    void inputEvent(const InputEvent& event) override;
    void render(DrawPoolType type) override;
    bool isDragging() const override { return m_draggingWidget != nullptr; }
    void terminate() override;

    // Called by the widgets: the hovered widget is checked again when the
    // pointer lies over a widget that appeared, moved or went.
    void onWidgetAppearanceChange(const UIWidgetPtr& widget);
    // A destroyed widget is forgotten by every slot that points at it.
    void onWidgetDestroy(const UIWidgetPtr& widget);

    void updatePressedWidget(const UIWidgetPtr& newPressedWidget, const Point& clickedPos = {}, bool fireClicks = true);
    void updatePressedWidgets(const UIWidgetList& chain, const Point& clickedPos = {}, bool fireClicks = true);
    bool updateDraggingWidget(const UIWidgetPtr& draggingWidget, const Point& clickedPos = {});
    // At once, or once at the end of the dispatcher pass however often asked.
    void updateHoveredWidget(bool now = false);
    void updateHoveredText(bool now = false);

    void setDebugBoxesDrawing(bool enabled) { m_drawDebugBoxes.store(enabled, std::memory_order_relaxed); }
    bool isDrawingDebugBoxes() const { return m_drawDebugBoxes.load(std::memory_order_relaxed); }
    bool isMouseGrabbed() const { return m_mouseReceiver != m_rootWidget; }
    bool isKeyboardGrabbed() const { return m_keyboardReceiver != m_rootWidget; }

    const UIWidgetPtr& getRootWidget() const { return m_rootWidget; }
    const UIWidgetPtr& getHoveredWidget() const { return m_hoveredWidget; }
    const UIWidgetPtr& getPressedWidget() const { return m_pressedWidget; }
    const UIWidgetPtr& getDraggingWidget() const { return m_draggingWidget; }
    const UIWidgetPtr& getMouseReceiver() const { return m_mouseReceiver; }
    const UIWidgetPtr& getKeyboardReceiver() const { return m_keyboardReceiver; }
    const std::string& getHoveredText() const { return m_hoveredText; }
    void setMouseReceiver(const UIWidgetPtr& widget) { m_mouseReceiver = widget; }
    void setKeyboardReceiver(const UIWidgetPtr& widget) { m_keyboardReceiver = widget; }

    PlatformWindow& getWindow() const { return *m_window; }
    // The window the pointer is read from: the program's own, or one that
    // tests and tools drive the interface through.
    void setWindow(PlatformWindow& window) { m_window = &window; }

    // Plays the sounds of widgets (clicks, displays) by their client sound
    // id; silent until the sound manager is installed.
    using SoundPlayer = std::function<void(int soundId)>;
    void setSoundPlayer(SoundPlayer player) { m_playSound = std::move(player); }
    bool hasSoundPlayer() const { return static_cast<bool>(m_playSound); }
    void playSound(int soundId) const
    {
        if (m_playSound)
            m_playSound(soundId);
    }

    // Styles: every imported style under its name and its lower-case name;
    // names beginning with "UI" are the implicit roots of style chains.
    void clearStyles();
    // Imports the declarations of a style file, then its device and system
    // variants (folder/short.base) when asked; false when the file fails.
    bool importStyle(const std::string& file, bool checkDeviceStyles = true);
    void importStyleFromZBML(const ZBMLNodePtr& declaration);
    void importStyles(const ZBMLNodePtr& document);
    ZBMLNodePtr findMainWidgetNode(const ZBMLNodePtr& document) const;
    ZBMLNodePtr getStyle(std::string_view name) const;
    // Whether the program holds the style; no implicit root is made.
    bool hasStyle(std::string_view name) const;
    std::string getStyleName(std::string_view name) const;
    std::string getStyleClass(std::string_view name) const;

    // UI documents: styles and one main widget, with its device and system
    // variants (file.short) for files. An untrusted text (server markup) is
    // refused whole when any node could run script code, and what it
    // declares serves its own load only.
    UIWidgetPtr loadUI(const std::string& file, const UIWidgetPtr& parent);
    UIWidgetPtr loadUIFromString(const std::string& text, const UIWidgetPtr& parent, bool untrusted = false);
    UIWidgetPtr displayUI(const std::string& file);
    UIWidgetPtr createWidget(std::string_view styleName, const UIWidgetPtr& parent);
    // Throws when the style is unknown or its class makes no widget.
    UIWidgetPtr createWidgetFromZBML(const ZBMLNodePtr& node, const UIWidgetPtr& parent);
    // The variables the imported style files define at their top level.
    const ZBMLVariables& getStyleVariables() const { return m_styleVariables; }

private:
    void onMousePress(const InputEvent& event);
    void onMouseRelease(const InputEvent& event);
    void onMouseMove(const InputEvent& event);
    void runHoverUpdate();
    void runHoveredTextUpdate();
    void queueLeftoverCheck(const UIWidgetPtr& widget);
    ZBMLNodePtr loadMainWidgetNode(const ZBMLNodePtr& document);
    void loadVariant(const std::string& file, const std::string& shortName, ZBMLNodePtr& main, std::string_view kind);
    ZBMLVariables& variablesOfLoad();

    using StyleMap = std::unordered_map<std::string, ZBMLNodePtr>;

    PlatformWindow* m_window;
    SoundPlayer m_playSound;
    UIWidgetPtr m_rootWidget;
    UIWidgetPtr m_mouseReceiver;
    UIWidgetPtr m_keyboardReceiver;
    UIWidgetPtr m_draggingWidget;
    UIWidgetPtr m_hoveredWidget;
    UIWidgetPtr m_pressedWidget;
    UIWidgetList m_hoveredWidgets;
    UIWidgetList m_pressedWidgets;
    bool m_hoverUpdatePending = false;
    std::atomic<bool> m_drawDebugBoxes{false};
    bool m_hoveredTextUpdatePending = false;
    // The implicit "UI..." roots are made on the first lookup.
    mutable StyleMap m_styles;
    ZBMLVariables m_styleVariables;
    // During an untrusted load: its own declarations and variables.
    StyleMap* m_loadStyles = nullptr;
    ZBMLVariables* m_loadVariables = nullptr;
    std::string m_hoveredText;
    UIWidgetList m_destroyedWidgets;
    ScheduledEventPtr m_checkEvent;
};

extern UIManager g_ui;
