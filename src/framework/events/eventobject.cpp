#include "eventobject.h"

#include "scheduledeventobject.h"

#include <framework/lua/classname.h>

namespace {

// Scripts know the objects by the names of the events they stand for.
[[maybe_unused]] const bool kNamed = [] {
    setClassName(typeid(EventObject), "Event");
    setClassName(typeid(ScheduledEventObject), "ScheduledEvent");
    return true;
}();

// Ends one sharing of a script object: the object stays with its event, and
// the event is let go.
struct EndOfSharing
{
    EventPtr event;
    void operator()(EventObject*) { event.reset(); }
};

std::unique_ptr<EventObject> makeObject(Event& event)
{
    if (auto* scheduled = dynamic_cast<ScheduledEvent*>(&event))
        return std::make_unique<ScheduledEventObject>(*scheduled);
    return std::make_unique<EventObject>(event);
}

}

EventObject::~EventObject() = default;

std::shared_ptr<EventObject> EventObject::of(const EventPtr& event)
{
    std::unique_ptr<EventObject>& object = event->m_scriptObject;
    if (!object)
        object = makeObject(*event);
    else if (LuaObjectPtr shared = object->weak_from_this().lock())
        return std::static_pointer_cast<EventObject>(shared);
    // A new sharing wires the object's self reference to itself.
    return std::shared_ptr<EventObject>(object.get(), EndOfSharing{event});
}

EventPtr EventObject::eventOf(const std::shared_ptr<EventObject>& object)
{
    return object ? EventPtr(object, object->m_event) : nullptr;
}

ScheduledEventPtr ScheduledEventObject::eventOf(const std::shared_ptr<ScheduledEventObject>& object)
{
    return object ? ScheduledEventPtr(object, &object->scheduled()) : nullptr;
}

int luavalue_push(const EventPtr& event)
{
    if (event)
        g_lua.pushObject(EventObject::of(event));
    else
        g_lua.pushNil();
    return 1;
}

bool luavalue_cast(int index, EventPtr& event)
{
    std::shared_ptr<EventObject> object;
    const bool converted = luavalue_cast(index, object);
    event = EventObject::eventOf(object);
    return converted;
}

int luavalue_push(const ScheduledEventPtr& event)
{
    return luavalue_push(EventPtr(event));
}

bool luavalue_cast(int index, ScheduledEventPtr& event)
{
    std::shared_ptr<ScheduledEventObject> object;
    const bool converted = luavalue_cast(index, object);
    event = ScheduledEventObject::eventOf(object);
    return converted;
}
