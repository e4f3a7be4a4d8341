#pragma once

class ApplicationDrawEvents;
class UserInterface;

// One logic-thread iteration's recording of the draw pools. The draw events
// prepare a frame that records anything on the calling thread, before any
// task starts. The map pool is then recorded on the calling thread while the
// light and foreground-map pools and the interface are recorded in parallel
// thread-pool tasks; the call returns once all of them are done. A pool that still holds a frame the main thread
// has not replayed is not recorded again: while any of the map, light and
// foreground-map pools does (or the client cannot draw the map), only the
// interface is recorded, on the calling thread.
//
// The foreground-map task drains the foreground-map dispatcher before it
// records; in an iteration without that task the calling thread drains it,
// so that what is posted there runs every frame whether a map is drawn or
// not.
//
// NOTE: an exception of a recording task is raised here, after every task of
// the iteration has ended (the tasks work on what this call holds).
class FrameRecorder
{
public:
    static void record(ApplicationDrawEvents& events, UserInterface& ui);
};
