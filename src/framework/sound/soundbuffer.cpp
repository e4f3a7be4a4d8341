/*
 * Turns a sound file into one OpenAL buffer. The constructor generates the buffer and notes the
 * context it came from; fillBuffer checks the sample format, decodes the file piece by piece and
 * uploads the samples. The destructor deletes the buffer only while that same context is current.
 */
#include "soundbuffer.h"

#include "alcontext.h"
#include "alerror.h"
#include "soundfile.h"

#include <framework/core/logger.h>

#include <algorithm>
#include <vector>

#include <AL/al.h>

namespace {

// The buffer grows by decoded pieces, so that a header claiming more than
// the file holds costs no more memory than the file decodes to.
constexpr int32_t kReadPiece = 64 * 1024;

std::vector<char> decodeWhole(SoundFile& file)
{
    std::vector<char> data;
    const int32_t size = file.getSize();
    while (static_cast<int32_t>(data.size()) < size) {
        const size_t start = data.size();
        // Each pass asks for at most one piece: a size of 150000 comes as 65536, 65536 and 18928
        // bytes.
        data.resize(start + static_cast<size_t>(std::min(kReadPiece, size - static_cast<int32_t>(start))));
        const int32_t delivered = file.read(data.data() + start, static_cast<int32_t>(data.size() - start));
        // Cuts off the tail that was not filled; a negative result counts as 0, so the bytes read
        // before it stay.
        data.resize(start + static_cast<size_t>(std::max(delivered, 0)));
        if (delivered <= 0)
            break;
    }
    return data;
}

}

SoundBuffer::SoundBuffer() : m_context(alcontext::current())
{
    ALuint id = 0;
    if (m_context != 0)
        alGenBuffers(1, &id);
    m_bufferId = id;
}

SoundBuffer::~SoundBuffer()
{
    // Buffer ids belong to a context, so under another one the same number could name a different
    // buffer.
    if (m_bufferId != 0 && m_context == alcontext::current()) {
        const ALuint id = m_bufferId;
        alDeleteBuffers(1, &id);
    }
}

bool SoundBuffer::fillBuffer(const SoundFilePtr& file)
{
    const ALenum format = file->getSampleFormat();
    if (format == SoundFile::kUndeterminedFormat) {
        g_logger.error("unable to determine sample format for '{}'", file->getName());
        return false;
    }

    const std::vector<char> samples = decodeWhole(*file);
    if (samples.empty()) {
        g_logger.error("unable to fill audio buffer data for '{}'", file->getName());
        return false;
    }

    // Clears any earlier error, so that the check below sees the upload's own.
    alGetError();
    alBufferData(m_bufferId, format, samples.data(), static_cast<ALsizei>(samples.size()), file->getRate());
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        g_logger.error("unable to fill audio buffer data: {}", alErrorText(error));
        return false;
    }
    return true;
}
