#pragma once

#include "declarations.h"

#include <functional>
#include <memory>
#include <string>

class EventObject;

// A unit of deferred work: a callable run at most once, which can be
// cancelled. Running or cancelling releases the callable and what it captured.
//
// An event is a small native record: the dispatchers make one for every
// post, from any thread. Scripts see it as an object of the class Event (or
// ScheduledEvent), made when a script is first given the event and kept with
// it from then on (see EventObject).
class Event
{
public:
    Event(std::function<void()> callback, std::string name);
    // A name that outlives the event (one of the dispatchers' own) is kept
    // as a pointer rather than copied.
    struct LastingName
    {
        const std::string* name;
    };
    Event(std::function<void()> callback, LastingName name);
    // A copy has the name, a copy of the callable and the flags; a copy or
    // a move is a new event for scripts, without the script object of the
    // original.
    Event(const Event& other);
    Event& operator=(const Event& other);
    Event(Event&& other) noexcept;
    Event& operator=(Event&& other) noexcept;
    virtual ~Event();

    virtual void execute();
    // Safe from inside the event's own callback: a running callable is
    // released only when its run ends.
    void cancel();

    bool isCanceled() const { return m_canceled; }
    bool isExecuted() const { return m_executed; }
    const std::string& getName() const { return *m_name; }
    bool sharesNameWith(const Event& other) const { return m_name == other.m_name || *m_name == *other.m_name; }

protected:
    bool hasCallback() const { return static_cast<bool>(m_callback); }
    // Runs the callable, keeping it alive for the whole run.
    void runCallback();
    void releaseCallback();

    std::function<void()> m_callback;
    bool m_canceled = false;
    bool m_executed = false;

private:
    // Beside the other flags: an event and its shared count then fill two
    // cache lines of the pool, where they took three.
    bool m_running = false;

    friend class EventObject;

    const std::string* nameFrom(const Event& other) const { return other.m_name == &other.m_ownName ? &m_ownName : other.m_name; }

    // The name is m_ownName or a lasting name.
    std::string m_ownName;
    const std::string* m_name;

    // Made on the event's first push to Lua, on the Lua thread; it holds
    // the script's fields of the event for the event's whole life.
    std::unique_ptr<EventObject> m_scriptObject;
};

// Events in Lua: an object of the class Event, or ScheduledEvent for a
// scheduled one; nil for an empty pointer. Read back, an object of another
// class (or nil) gives an empty pointer; a value that is no object fails.
// Defined with EventObject.
int luavalue_push(const EventPtr& event);
bool luavalue_cast(int index, EventPtr& event);
