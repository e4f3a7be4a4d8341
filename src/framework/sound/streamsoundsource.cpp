#include "streamsoundsource.h"

#include "alerror.h"
#include "soundbuffer.h"
#include "soundfile.h"

#include <framework/core/logger.h>

#include <AL/al.h>

namespace {

// The decoded data of every refill, shared by all streams: they all run on
// the logic thread.
char* scratchArea()
{
    alignas(32) static char area[StreamSoundSource::kRefillBytes];
    return area;
}

}

StreamSoundSource::StreamSoundSource()
{
    m_sourceType = StreamingSource;
    for (SoundBufferPtr& buffer : m_streamBuffers)
        buffer = std::make_shared<SoundBuffer>();
}

StreamSoundSource::~StreamSoundSource()
{
    StreamSoundSource::stop();
    // The buffers go before the source, now that none is queued.
    for (SoundBufferPtr& buffer : m_streamBuffers)
        buffer.reset();
    m_soundFile.reset();
}

void StreamSoundSource::play()
{
    m_playing = true;
    if (!m_soundFile) {
        m_playPending = true;
        return;
    }
    rewindIfEnded();
    queueAndStart();
}

void StreamSoundSource::setSoundFile(const SoundFilePtr& file)
{
    m_soundFile = file;
    if (!m_playPending)
        return;
    m_playPending = false;
    // Stopped while the file was on its way.
    if (!m_playing)
        return;
    if (!file) {
        m_playPending = true;
        return;
    }
    rewindIfEnded();
    queueAndStart();
}

void StreamSoundSource::rewindIfEnded()
{
    if (m_endOfFile) {
        m_soundFile->reset();
        m_endOfFile = false;
    }
    m_refillFailed = false;
}

void StreamSoundSource::queueAndStart()
{
    if (!isLive())
        return;
    // Buffers OpenAL played out of a stopped source would be played again.
    ALint state = AL_PLAYING;
    alGetSourcei(m_sourceId, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
        while (unqueueOne() != kBufferCount) {}
    }
    for (size_t index = 0; index < kBufferCount; ++index) {
        if (!m_queued[index] && !fillAndQueue(index))
            break;
    }
    alSourcePlay(m_sourceId);
}

void StreamSoundSource::stop()
{
    const bool wasPending = m_playPending;
    m_playing = false;
    // Nothing was queued for a play that waits for its file.
    if (wasPending)
        return;
    stopSource();
    if (isLive()) {
        ALint queued = 0;
        alGetSourcei(m_sourceId, AL_BUFFERS_QUEUED, &queued);
        for (ALint i = 0; i < queued; ++i) {
            ALuint id = 0;
            alSourceUnqueueBuffers(m_sourceId, 1, &id);
        }
    }
    m_queued.fill(false);
}

void StreamSoundSource::setLooping(bool looping)
{
    m_streamLooping = looping;
    m_looping = looping;
    if (isLive())
        alSourcei(m_sourceId, AL_LOOPING, AL_FALSE);
}

size_t StreamSoundSource::unqueueOne()
{
    ALint processed = 0;
    alGetSourcei(m_sourceId, AL_BUFFERS_PROCESSED, &processed);
    if (processed <= 0)
        return kBufferCount;
    ALuint id = 0;
    alSourceUnqueueBuffers(m_sourceId, 1, &id);
    for (size_t index = 0; index < kBufferCount; ++index) {
        if (m_streamBuffers[index]->getBufferId() == id) {
            m_queued[index] = false;
            return index;
        }
    }
    return kBufferCount;
}

bool StreamSoundSource::fillAndQueue(size_t bufferIndex)
{
    if (m_playPending || !isLive())
        return false;
    const int format = m_soundFile->getSampleFormat();
    char* const scratch = scratchArea();

    int32_t filled = 0;
    // A whole pass from a rewind that reads nothing would rewind for ever.
    bool rewound = false;
    int32_t passBytes = 0;
    while (filled < kRefillBytes) {
        const int32_t wanted = kRefillBytes - filled;
        const int32_t delivered = m_soundFile->read(scratch + filled, wanted);
        filled += delivered;
        passBytes += delivered;
        if (delivered >= wanted)
            break;
        // The rest is shorter than a frame: the refill is as whole as it gets.
        if (delivered > 0 && kRefillBytes - filled < m_soundFile->getChannels() * 2)
            break;
        const bool emptyPass = rewound && passBytes == 0;
        if (!m_streamLooping || emptyPass) {
            m_endOfFile = true;
            m_refillFailed = emptyPass;
            break;
        }
        m_soundFile->reset();
        rewound = true;
        passBytes = 0;
    }

    if (filled > 0) {
        const ALuint bufferId = m_streamBuffers[bufferIndex]->getBufferId();
        alGetError();
        alBufferData(bufferId, format, scratch, filled, m_soundFile->getRate());
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
            g_logger.error("unable to refill audio buffer for '{}': {}", m_soundFile->getName(), alErrorText(error));
            // Queued, the buffer would play what it held before.
            m_refillFailed = true;
            return false;
        }
        alSourceQueueBuffers(m_sourceId, 1, &bufferId);
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
            g_logger.error("unable to queue audio buffer for '{}': {}", m_soundFile->getName(), alErrorText(error));
        } else {
            m_queued[bufferIndex] = true;
        }
    }
    return filled == kRefillBytes && !m_endOfFile;
}

void StreamSoundSource::update()
{
    if (m_playPending || !isLive())
        return;
    updateFade();

    // NOTE: OpenAL counts every buffer of a stopped source as processed, so
    // refilling first would decode the rest of a starved stream into
    // buffers that never play. A source that ran dry while playback is
    // wanted is restarted instead, from fresh buffers.
    ALint state = AL_PLAYING;
    alGetSourcei(m_sourceId, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
        if (!m_playing)
            return;
        if ((!m_streamLooping && m_endOfFile) || m_refillFailed) {
            stop();
            return;
        }
        g_logger.traceError("audio buffer underrun");
        queueAndStart();
        return;
    }

    ALint processed = 0;
    alGetSourcei(m_sourceId, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        const size_t index = unqueueOne();
        if (index == kBufferCount || !fillAndQueue(index))
            break;
    }
}
