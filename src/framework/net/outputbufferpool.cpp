/*
 * Hands kept buffers out oldest first and takes them back emptied, making one only when none is
 * kept.
 */
#include "outputbufferpool.h"

OutputBufferPool::Buffer OutputBufferPool::take()
{
    if (m_buffers.empty())
        return std::make_shared<std::vector<uint8_t>>();
    Buffer buffer = std::move(m_buffers.front());
    m_buffers.pop_front();
    return buffer;
}

void OutputBufferPool::give(Buffer buffer)
{
    buffer->clear();
    m_buffers.push_back(std::move(buffer));
}
