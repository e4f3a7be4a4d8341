/*
 * Keeps the cursors' frames and tracks which cursor and frame are shown. show picks a cursor at
 * its first frame, and repeated advance calls then step through the animation by the caller's
 * clock. Each method holds m_mutex throughout.
 */
#include "loadedcursors.h"

int LoadedCursors::add(std::vector<Frame> frames)
{
    const std::lock_guard lock(m_mutex);
    m_cursors.push_back(std::move(frames));
    // The id is the slot in m_cursors, so ids start at 0 and hold until releaseAll empties the
    // list.
    return static_cast<int>(m_cursors.size()) - 1;
}

int LoadedCursors::count() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_cursors.size());
}

std::optional<LoadedCursors::Handle> LoadedCursors::show(int id, int64_t nowMillis)
{
    const std::lock_guard lock(m_mutex);
    // A refused id, or a cursor without frames, leaves the one shown before in place.
    if (id < 0 || id >= static_cast<int>(m_cursors.size()) || m_cursors[id].empty())
        return std::nullopt;
    m_shownId = id;
    m_frameIndex = 0;
    if (m_cursors[id].size() > 1)
        m_frameStart = nowMillis;
    return m_cursors[id].front().handle;
}

void LoadedCursors::stopShowing()
{
    const std::lock_guard lock(m_mutex);
    m_shownId = kNone;
    m_frameIndex = 0;
}

std::optional<LoadedCursors::Handle> LoadedCursors::advance(int64_t nowMillis)
{
    const std::lock_guard lock(m_mutex);
    if (m_shownId == kNone)
        return std::nullopt;
    const std::vector<Frame>& frames = m_cursors[m_shownId];
    // A frame of duration 100 started at 1000 stays at 1099 and gives way at 1100.
    if (frames.size() < 2 || nowMillis - m_frameStart < frames[m_frameIndex].duration)
        return std::nullopt;
    // The next frame's time counts from now, not from when this one was due:
    // a late poll shows every frame its whole duration.
    m_frameStart = nowMillis;
    m_frameIndex = (m_frameIndex + 1) % frames.size();
    return frames[m_frameIndex].handle;
}

int LoadedCursors::getShownId() const
{
    const std::lock_guard lock(m_mutex);
    return m_shownId;
}

std::vector<LoadedCursors::Handle> LoadedCursors::releaseAll()
{
    const std::lock_guard lock(m_mutex);
    std::vector<Handle> handles;
    for (const std::vector<Frame>& frames : m_cursors) {
        for (const Frame& frame : frames)
            handles.push_back(frame.handle);
    }
    m_cursors.clear();
    // Reset together with the list, because advance indexes m_cursors by this id without checking
    // its range.
    m_shownId = kNone;
    m_frameIndex = 0;
    return handles;
}
