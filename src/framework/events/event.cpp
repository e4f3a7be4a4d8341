#include "event.h"

Event::Event(std::function<void()> callback, std::string name) : m_name(std::move(name)), m_callback(std::move(callback)) {}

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
    if (!m_running)
        m_callback = nullptr;
}
