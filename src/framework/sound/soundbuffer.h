#pragma once

#include "declarations.h"

#include <cstdint>
#include <memory>

// One OpenAL buffer, generated with the object and deleted with it: a whole
// decoded file for the cache, or one piece of a stream.
class SoundBuffer : public std::enable_shared_from_this<SoundBuffer>
{
public:
    SoundBuffer();
    ~SoundBuffer();

    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // Decodes the whole file and uploads it; false, with the reason logged,
    // when its format is one OpenAL cannot play, nothing decodes or OpenAL
    // refuses the data.
    bool fillBuffer(const SoundFilePtr& file);

    uint32_t getBufferId() const { return m_bufferId; }

private:
    uint32_t m_bufferId = 0;
    // The context (and so the device) the buffer belongs to; see alcontext.h.
    uint64_t m_context = 0;
};
