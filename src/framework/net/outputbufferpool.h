#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// The output buffers of the connections, kept for reuse so that a write
// does not allocate. It holds as many as were in flight at once. Used on the
// logic thread only.
class OutputBufferPool
{
public:
    using Buffer = std::shared_ptr<std::vector<uint8_t>>;

    // The oldest kept buffer, or a new one.
    Buffer take();
    // Empties the buffer, keeping its capacity, and keeps it.
    void give(Buffer buffer);
    void clear() { m_buffers.clear(); }
    size_t size() const { return m_buffers.size(); }

private:
    std::deque<Buffer> m_buffers;
};

extern OutputBufferPool g_outputBufferPool;
