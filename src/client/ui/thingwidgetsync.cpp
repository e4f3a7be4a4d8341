#include "thingwidgetsync.h"

#include <mutex>
#include <vector>

namespace {

struct EnlistedWidgets
{
    // A widget's last reference may drop on a recording task.
    std::mutex lock;
    std::vector<std::weak_ptr<ThingWidgetSync>> widgets;
};

EnlistedWidgets& enlistedWidgets()
{
    static EnlistedWidgets enlisted;
    return enlisted;
}

} // namespace

void ThingWidgetSync::enlist(const std::shared_ptr<ThingWidgetSync>& self)
{
    if (m_enlisted)
        return;
    m_enlisted = true;
    EnlistedWidgets& enlisted = enlistedWidgets();
    const std::lock_guard lock(enlisted.lock);
    enlisted.widgets.push_back(self);
}

void ThingWidgetSync::syncAll()
{
    EnlistedWidgets& enlisted = enlistedWidgets();
    // Logic thread only: the scratch list is kept from frame to frame.
    static std::vector<std::shared_ptr<ThingWidgetSync>> alive;
    {
        const std::lock_guard lock(enlisted.lock);
        std::erase_if(enlisted.widgets, [](const std::weak_ptr<ThingWidgetSync>& widget) {
            std::shared_ptr<ThingWidgetSync> held = widget.lock();
            if (!held)
                return true;
            alive.push_back(std::move(held));
            return false;
        });
    }
    // Outside the lock, which the widgets' writes need not hold up.
    for (const std::shared_ptr<ThingWidgetSync>& widget : alive)
        widget->syncShownThing();
    alive.clear();
}
