#pragma once

#include <boost/unordered/unordered_flat_set.hpp>

#include <cstdint>

// The running identity of the frame being recorded. A pool that renders into
// its own frame buffer compares it with the previous frame's to skip frames
// that would draw the same.
class FrameHash
{
public:
    // False for a value equal to the last one added, which changes nothing.
    bool add(uint64_t value);
    // At the start of each recording; a running value of 1 (a repaint mark)
    // keeps the previous hash as it was.
    void reset();

    uint64_t getCurrent() const { return m_current; }
    uint64_t getPrevious() const { return m_previous; }
    uint64_t getLastAdded() const { return m_last; }

    // Whether every value added this frame is kept for contains().
    void setKeepValues(bool keep) { m_keepValues = keep; }
    bool contains(uint64_t value) const { return m_values.contains(value); }

private:
    uint64_t m_current = 0;
    uint64_t m_previous = 0;
    uint64_t m_last = 0;
    bool m_keepValues = false;
    boost::unordered_flat_set<uint64_t> m_values;
};
