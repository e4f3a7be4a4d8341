#include "attachedwidgetregistry.h"

#include <framework/ui/widget/uiwidget.h>

void AttachedWidgetRegistry::add(const UIWidgetPtr& widget, const AttachableObjectPtr& owner)
{
    if (widget)
        m_entries.try_emplace(widget, owner);
}

bool AttachedWidgetRegistry::remove(const UIWidgetPtr& widget)
{
    const auto found = m_entries.find(widget);
    if (found == m_entries.end())
        return false;
    m_entries.erase(found);
    if (!widget->isDestroyed())
        widget->destroy();
    return true;
}

void AttachedWidgetRegistry::clear()
{
    // NOTE: the destroyed widgets are let go as well: kept, each would hold
    // its owner (and all an ended session hung on it) until the owner
    // detached it, which it may never do. Destroying runs scripts, so the
    // table is emptied first.
    std::vector<UIWidgetPtr> widgets;
    widgets.reserve(m_entries.size());
    for (const auto& [widget, owner] : m_entries)
        widgets.push_back(widget);
    m_entries.clear();
    for (const UIWidgetPtr& widget : widgets) {
        if (!widget->isDestroyed())
            widget->destroy();
    }
}

AttachedWidgetRegistry::LiveEntries AttachedWidgetRegistry::liveEntries() const
{
    LiveEntries live;
    live.reserve(m_entries.size());
    for (const auto& [widget, owner] : m_entries) {
        if (AttachableObjectPtr object = owner.lock())
            live.emplace_back(widget, std::move(object));
    }
    return live;
}
