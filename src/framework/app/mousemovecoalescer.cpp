/*
 * Folds successive mouse moves into one event under a lock; taking the event clears the pending
 * flag, so the next move starts afresh.
 */
#include "mousemovecoalescer.h"

void MouseMoveCoalescer::add(const InputEvent& move)
{
    const std::lock_guard lock(m_lock);
    if (m_pending.load(std::memory_order_relaxed)) {
        // The delta must grow before the position is overwritten: x going 10, 15, 12 adds 5, then
        // -3.
        m_move.mouseMoved += move.mousePos - m_move.mousePos;
        m_move.mousePos = move.mousePos;
        return;
    }
    m_move = move;
    m_pending.store(true, std::memory_order_release);
}

std::optional<InputEvent> MouseMoveCoalescer::take()
{
    const std::lock_guard lock(m_lock);
    if (!m_pending.load(std::memory_order_relaxed))
        return std::nullopt;
    m_pending.store(false, std::memory_order_release);
    return m_move;
}
