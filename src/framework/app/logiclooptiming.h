#pragma once

#include "framecounter.h"

// The logic loop's pacing: while the loop waits for its next pass, the
// handlers of the game connections run as their data arrives (see
// Connection::runOneUntil), and the thread sleeps in the system until then.
// A reply is handled within the wait instead of at the next pass, and a
// machine busy with other work wakes the sleeping thread at once. The wait
// ends when the plain sleep would have: a handler that starts before then
// runs to its end.
class LogicLoopTiming : public FrameTiming
{
public:
    void sleepUntil(int64_t micros) override;

    // The timing of the application's logic loop.
    static LogicLoopTiming& instance();
};
