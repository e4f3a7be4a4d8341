#pragma once

#include <framework/core/inputevent.h>

#include <atomic>
#include <mutex>
#include <optional>

// The mouse moves that the window reports between two logic-thread polls,
// folded into one: the last position, with the deltas of all of them added.
// A move reaches the interface once per poll however fast the mouse went.
//
// The main thread folds moves in and asks whether one is pending; the logic
// thread takes it. This is the one value the two threads share directly:
// folding and taking each happen whole under the object's own lock.
class MouseMoveCoalescer
{
public:
    // Main thread. The first move is kept whole; a later one moves its
    // position and grows its delta by the distance between the two positions.
    void add(const InputEvent& move);
    // Any thread.
    bool isPending() const { return m_pending.load(std::memory_order_acquire); }
    // Logic thread: the folded move, once; nothing when none is pending.
    std::optional<InputEvent> take();

private:
    mutable std::mutex m_lock;
    InputEvent m_move;
    std::atomic<bool> m_pending{false};
};
