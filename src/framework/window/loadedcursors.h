#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

// The image cursors a window has loaded, and which of them it shows with the
// frame of its animation. A cursor's id is its place in the list; the list
// only grows until the window releases every cursor at its end.
//
// Cursors are added on the thread that loads them (the logic thread) while
// the main thread shows and animates them: every operation takes the lock.
class LoadedCursors
{
public:
    // A native cursor of the window system; 0 is none.
    using Handle = unsigned long;

    struct Frame
    {
        Handle handle = 0;
        // Milliseconds.
        int duration = 0;
    };

    static constexpr int kNone = -1;

    // Answers the new cursor's id.
    int add(std::vector<Frame> frames);
    int count() const;

    // Starts showing the cursor at its first frame; nothing when the id names
    // no cursor.
    std::optional<Handle> show(int id, int64_t nowMillis);
    // A system cursor or the arrow took the loaded one's place.
    void stopShowing();
    // The next frame when the shown frame has had its time, else nothing.
    std::optional<Handle> advance(int64_t nowMillis);
    int getShownId() const;

    // Every handle, for the window to release; nothing is loaded afterwards.
    std::vector<Handle> releaseAll();

private:
    mutable std::mutex m_mutex;
    std::vector<std::vector<Frame>> m_cursors;
    int m_shownId = kNone;
    size_t m_frameIndex = 0;
    int64_t m_frameStart = 0;
};
