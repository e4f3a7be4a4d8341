/*
 * Runs a callable unless the event was cancelled or has already run, and drops it afterwards.
 * execute() and cancel() both release through releaseCallback(), which holds off while m_running
 * is set; the guard in runCallback() then completes a cancel made during the run.
 */
#include "event.h"

#include "eventobject.h"

Event::Event(std::function<void()> callback, std::string name)
    : m_callback(std::move(callback)), m_ownName(std::move(name)), m_name(&m_ownName)
{}

Event::Event(std::function<void()> callback, LastingName name) : m_callback(std::move(callback)), m_name(name.name) {}

Event::Event(const Event& other)
    : m_callback(other.m_callback), m_canceled(other.m_canceled), m_executed(other.m_executed), m_ownName(other.m_ownName),
      m_name(nameFrom(other))
{}

Event& Event::operator=(const Event& other)
{
    if (this != &other) {
        m_ownName = other.m_ownName;
        // An own name must be pointed to in this object, since the other's string may be gone
        // sooner; a lasting name's pointer is simply shared.
        m_name = nameFrom(other);
        m_callback = other.m_callback;
        m_canceled = other.m_canceled;
        m_executed = other.m_executed;
    }
    return *this;
}

// The script object stays with the event it was made for, which its
// sharing keeps alive.
Event::Event(Event&& other) noexcept
    : m_callback(std::move(other.m_callback)), m_canceled(other.m_canceled), m_executed(other.m_executed),
      m_ownName(std::move(other.m_ownName)), m_name(nameFrom(other))
{}

Event& Event::operator=(Event&& other) noexcept
{
    if (this != &other) {
        m_ownName = std::move(other.m_ownName);
        // nameFrom compares addresses only, so it still works after the other's string was moved
        // from.
        m_name = nameFrom(other);
        m_callback = std::move(other.m_callback);
        m_canceled = other.m_canceled;
        m_executed = other.m_executed;
    }
    return *this;
}

Event::~Event() = default;

void Event::execute()
{
    if (!m_canceled && !m_executed && m_callback) {
        runCallback();
        m_executed = true;
    }
    releaseCallback();
}

void Event::cancel()
{
    m_canceled = true;
    releaseCallback();
}

void Event::runCallback()
{
    struct RunningGuard
    {
        Event& event;
        ~RunningGuard()
        {
            event.m_running = false;
            // A cancel() from inside the callback could not release it then; this does so once the
            // run has ended, also by an exception.
            if (event.m_canceled)
                event.releaseCallback();
        }
    };
    m_running = true;
    RunningGuard guard{*this};
    m_callback();
}

void Event::releaseCallback()
{
    // Clearing the function during its own call would destroy captures that the callback may still
    // use.
    if (!m_running)
        m_callback = nullptr;
}
