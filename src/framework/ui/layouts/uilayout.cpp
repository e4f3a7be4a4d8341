/*
 * Gates and runs layout passes. Adding or removing a child calls update(), which runs updateNow()
 * at once, or posts a deferred pass when one is under way. The posted event goes back through
 * update(), so the parent and the disable count are checked again when it runs.
 */
#include "uilayout.h"

#include <framework/ui/widget/uiwidget.h>

#include <framework/events/eventdispatcher.h>

#include <limits>

UILayout::~UILayout() = default;

void UILayout::update()
{
    if (!m_parentWidget || m_updatesDisabled > 0)
        return;
    if (m_updating) {
        updateLater();
        return;
    }
    updateNow();
}

void UILayout::updateNow()
{
    // The widget may drop this layout while it is laid out.
    const UILayoutPtr keepAlive = static_self_cast<UILayout>();
    // A copy, so that onLayoutUpdate() still has its widget when setParent() changes the field
    // during the pass.
    const UIWidgetPtr parent = m_parentWidget;
    m_updating = true;
    internalUpdate();
    parent->onLayoutUpdate();
    m_updating = false;
}

void UILayout::updateLater()
{
    if (m_updatesDisabled > 0 || m_updateScheduled || !m_parentWidget)
        return;
    m_updateScheduled = true;
    g_dispatcher.deferEvent([self = static_self_cast<UILayout>()] {
        // Cleared before update(), so that a request made during this pass can be posted again.
        self->m_updateScheduled = false;
        self->update();
    });
}

void UILayout::applyStyle(const ZBMLNodePtr&) {}

void UILayout::addWidget(const UIWidgetPtr&)
{
    update();
}

void UILayout::removeWidget(const UIWidgetPtr&)
{
    update();
}

void UILayout::disableUpdates()
{
    if (m_updatesDisabled < std::numeric_limits<uint8_t>::max())
        ++m_updatesDisabled;
}

// Asks for no pass itself; requests dropped while disabled need a new update().
void UILayout::enableUpdates()
{
    if (m_updatesDisabled > 0)
        --m_updatesDisabled;
}

ScopedLayoutUpdatesDisabled::ScopedLayoutUpdatesDisabled(UILayoutPtr layout) : m_layout(std::move(layout))
{
    if (m_layout)
        m_layout->disableUpdates();
}

ScopedLayoutUpdatesDisabled::~ScopedLayoutUpdatesDisabled()
{
    if (m_layout)
        m_layout->enableUpdates();
}
