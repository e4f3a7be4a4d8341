#pragma once

#include <memory>

// The writes that a widget showing one thing makes to that thing (an item
// widget re-applies its item id and copies its colour into the item). The
// thing may lie on the map as well, where the map pool's recording draws it
// while the interface task draws the widget: so neither recording writes
// it. The client runs syncAll() on the logic thread at the start of each
// frame that records, before any recording task starts.
//
// A widget derives from this and enlists once it shows a thing; the list
// holds it weakly, so a widget that goes leaves it on its own.
class ThingWidgetSync
{
public:
    virtual ~ThingWidgetSync() = default;

    // Logic thread: each enlisted widget still alive makes its writes.
    static void syncAll();

protected:
    // Logic thread. A second call for the same widget changes nothing.
    void enlist(const std::shared_ptr<ThingWidgetSync>& self);
    virtual void syncShownThing() = 0;

private:
    bool m_enlisted = false;
};
