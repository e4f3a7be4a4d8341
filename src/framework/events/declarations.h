/*
 * Names the event types and their shared pointers without needing the class definitions.
 */
#pragma once

#include <memory>

class Event;
class ScheduledEvent;
class EventDispatcher;

using EventPtr = std::shared_ptr<Event>;
using ScheduledEventPtr = std::shared_ptr<ScheduledEvent>;
