#pragma once

// This folder holds the layouts that place a widget's children: this base,
// the box (horizontal and vertical), grid and anchor layouts with the anchor
// solver, their Lua bindings, and the CSS flexible box layout (UIFlexLayout)
// with its fused and general passes and the item reads they share.
//
// The base of the layouts that place a widget's children. An update asked
// for during another one is deferred to the end of the dispatcher pass, and
// any number of deferred requests fold into one update; while updates are
// disabled, requests are dropped rather than queued.

#include <framework/ui/declarations.h>

#include <framework/lua/luaobject.h>
#include <framework/resources/zbmldeclarations.h>

#include <cstdint>

class UILayout : public LuaObject
{
public:
    explicit UILayout(UIWidgetPtr parentWidget) : m_parentWidget(std::move(parentWidget)) {}
    ~UILayout() override;

    void update();
    void updateLater();

    virtual void applyStyle(const ZBMLNodePtr& styleNode);
    virtual void addWidget(const UIWidgetPtr& widget);
    virtual void removeWidget(const UIWidgetPtr& widget);

    // NOTE: the count saturates at 255 rather than wrapping to 0, which
    // would enable updates in the middle of a deeply nested caller.
    void disableUpdates();
    void enableUpdates();
    bool isUpdateDisabled() const { return m_updatesDisabled > 0; }
    bool isUpdating() const { return m_updating; }
    // An update is posted and has not run yet.
    bool isUpdateScheduled() const { return m_updateScheduled; }

    void setParent(UIWidgetPtr parentWidget) { m_parentWidget = std::move(parentWidget); }
    const UIWidgetPtr& getParentWidget() const { return m_parentWidget; }

    virtual bool isUIAnchorLayout() const { return false; }
    virtual bool isUIBoxLayout() const { return false; }
    virtual bool isUIHorizontalLayout() const { return false; }
    virtual bool isUIVerticalLayout() const { return false; }
    virtual bool isUIGridLayout() const { return false; }

    // Lays the children out now, as update() does inside its guard; used by
    // a widget whose scroll offset changed.
    void updateNow();

protected:
    // Lays the children out; true when any child's rectangle changed.
    virtual bool internalUpdate() { return false; }

private:
    uint8_t m_updatesDisabled = 0;
    bool m_updating = false;
    bool m_updateScheduled = false;
    UIWidgetPtr m_parentWidget;
};

// Disables a layout's updates for the life of the guard (a null layout is
// left alone).
class ScopedLayoutUpdatesDisabled
{
public:
    explicit ScopedLayoutUpdatesDisabled(UILayoutPtr layout);
    ~ScopedLayoutUpdatesDisabled();
    ScopedLayoutUpdatesDisabled(const ScopedLayoutUpdatesDisabled&) = delete;
    ScopedLayoutUpdatesDisabled& operator=(const ScopedLayoutUpdatesDisabled&) = delete;

private:
    UILayoutPtr m_layout;
};
