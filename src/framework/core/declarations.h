#pragma once

#include <memory>
#include <vector>

class Event;
class ScheduledEvent;
class EventDispatcher;
class Clock;
class ThreadPool;

using EventPtr = std::shared_ptr<Event>;
using ScheduledEventPtr = std::shared_ptr<ScheduledEvent>;
