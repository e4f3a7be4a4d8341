#pragma once

#include <memory>

// A search's working memory (node pool, open list, square marks), kept on
// each thread for the next search there: pages a search wrote before cost
// no page faults the next time, which on a large search cost more than the
// search itself. Scratch::clear() empties it and gives back what is beyond
// the bound it keeps. A search that starts another on its own thread (none
// does) gets memory of its own.
template<typename Scratch>
class PathScratchLease
{
public:
    PathScratchLease()
    {
        if (!s_busy) {
            s_busy = true;
            m_scratch = &s_kept;
        } else {
            m_own = std::make_unique<Scratch>();
            m_scratch = m_own.get();
        }
    }
    ~PathScratchLease()
    {
        if (m_own)
            return;
        s_kept.clear();
        s_busy = false;
    }
    PathScratchLease(const PathScratchLease&) = delete;
    PathScratchLease& operator=(const PathScratchLease&) = delete;

    Scratch& operator*() const { return *m_scratch; }
    Scratch* operator->() const { return m_scratch; }

private:
    static thread_local Scratch s_kept;
    static thread_local bool s_busy;
    Scratch* m_scratch = nullptr;
    std::unique_ptr<Scratch> m_own;
};

template<typename Scratch>
thread_local Scratch PathScratchLease<Scratch>::s_kept;
template<typename Scratch>
thread_local bool PathScratchLease<Scratch>::s_busy = false;
