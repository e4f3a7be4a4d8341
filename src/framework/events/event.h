#pragma once

#include "declarations.h"

#include <framework/lua/luaobject.h>

#include <functional>
#include <string>

// A unit of deferred work: a callable run at most once, which can be
// cancelled. Running or cancelling releases the callable and what it captured.
class Event : public LuaObject
{
public:
    Event(std::function<void()> callback, std::string name);

    virtual void execute();
    // Safe from inside the event's own callback: a running callable is
    // released only when its run ends.
    void cancel();

    bool isCanceled() const { return m_canceled; }
    bool isExecuted() const { return m_executed; }
    const std::string& getName() const { return m_name; }

protected:
    bool hasCallback() const { return static_cast<bool>(m_callback); }
    // Runs the callable, keeping it alive for the whole run.
    void runCallback();
    void releaseCallback();

    std::string m_name;
    std::function<void()> m_callback;
    bool m_canceled = false;
    bool m_executed = false;

private:
    bool m_running = false;
};
