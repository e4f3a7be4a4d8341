#pragma once

#include "event.h"

#include <framework/lua/luaobject.h>
#include <framework/lua/typenames.h>

// The object through which scripts see an event, as the class Event. It is
// made when a script is first given the event and belongs to the event from
// then on, so that the fields a script sets on the event last as long as the
// event does, however often it is pushed again. Scripts share it through a
// sharing of its own, which keeps the event alive while a script holds it.
//
// Everything here runs on the Lua thread.
class EventObject : public LuaObject
{
public:
    explicit EventObject(Event& event) : m_event(&event) {}
    ~EventObject() override;

    // The script object of `event`, shared: made on the first call.
    static std::shared_ptr<EventObject> of(const EventPtr& event);
    // The event of the object that `object` shares, shared with it.
    static EventPtr eventOf(const std::shared_ptr<EventObject>& object);

    void cancel() { m_event->cancel(); }
    void execute() { m_event->execute(); }
    bool isCanceled() const { return m_event->isCanceled(); }
    bool isExecuted() const { return m_event->isExecuted(); }

protected:
    // The owner, which outlives this object.
    Event* m_event;
};

// Failure messages name the class as scripts know it.
ZB_TYPE_NAME(EventObject, "class Event");
