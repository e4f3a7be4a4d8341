#pragma once

#include "declarations.h"

#include <framework/ui/declarations.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

// The table of widgets that float over map objects (tiles, creatures and
// other things), each with the object it belongs to. The owners are held
// weakly: an owner lets its widgets go before it dies, and an entry whose
// owner is gone is skipped until then. The map keeps one and forwards its
// attached-widget calls to it; its views place the widgets over themselves.
//
// Every call comes from the logic thread.
class AttachedWidgetRegistry
{
public:
    using Entries = std::map<UIWidgetPtr, std::weak_ptr<AttachableObject>>;
    using LiveEntries = std::vector<std::pair<UIWidgetPtr, AttachableObjectPtr>>;

    // Enters the widget with its owner, unless it is entered already; null
    // is ignored.
    void add(const UIWidgetPtr& widget, const AttachableObjectPtr& owner);
    bool contains(const UIWidgetPtr& widget) const { return m_entries.contains(widget); }
    // Forgets the widget and destroys it unless it is destroyed already;
    // false when it was not entered.
    bool remove(const UIWidgetPtr& widget);
    // Forgets every widget, then destroys those not destroyed yet.
    void clear();

    bool empty() const { return m_entries.empty(); }
    const Entries& entries() const { return m_entries; }
    // The widgets whose owners live, with their owners held: placing a
    // widget may run scripts that attach or detach others.
    LiveEntries liveEntries() const;

private:
    Entries m_entries;
};
