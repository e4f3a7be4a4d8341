/*
 * Drives one OpenAL source through its life: creation, settings, playback, fades, effect send and
 * deletion. The constructor remembers the context the source was made in, and isLive compares it
 * with the current one before OpenAL is called on the source. Most setters also keep their value
 * in a member, so the getters answer without a device. A fade is only recorded by setFading;
 * repeated calls to update then move the gain and finally stop a faded-out source.
 */
#include "soundsource.h"

#include "alcontext.h"
#include "alerror.h"
#include "fadeclock.h"
#include "soundbuffer.h"
#include "soundeffect.h"

#include <framework/core/logger.h>

#include <AL/al.h>
#include <AL/efx.h>

namespace {

// Fades count in seconds of the live clock, with millisecond resolution.
float fadeNow()
{
    return static_cast<float>(fadeclock::millis()) * 0.001f;
}

}

SoundSource::SoundSource() : m_context(alcontext::current())
{
    // Stays 0 without a context or when alGenSources fails, and isLive takes 0 as no source.
    ALuint id = 0;
    if (m_context != 0)
        alGenSources(1, &id);
    m_sourceId = id;
    if (m_sourceId != 0)
        alSourcef(m_sourceId, AL_REFERENCE_DISTANCE, kReferenceDistance);
}

SoundSource::~SoundSource()
{
    if (m_effectSlot != 0)
        removeEffect();
    // After a device switch the same id may belong to another source in the new context, so it
    // must not be deleted there.
    if (isLive()) {
        stopSource();
        const ALuint id = m_sourceId;
        alDeleteSources(1, &id);
    }
}

SoundSourcePtr SoundSource::create()
{
    return std::make_shared<SoundSource>();
}

bool SoundSource::isLive() const
{
    // The id test matters even when the contexts agree: with no context then or now, both are 0
    // and compare equal.
    return m_sourceId != 0 && m_context == alcontext::current();
}

void SoundSource::play()
{
    if (isLive())
        alSourcePlay(m_sourceId);
}

void SoundSource::stop()
{
    stopSource();
}

void SoundSource::stopSource()
{
    if (isLive()) {
        alSourceStop(m_sourceId);
        // OpenAL refuses to change the buffer of a playing source, so the stop comes first. Queued
        // stream buffers are not held in m_buffer; the streaming class unqueues them in its own
        // stop.
        if (m_buffer)
            alSourcei(m_sourceId, AL_BUFFER, 0);
    }
    // Released only after the detach, because OpenAL will not delete a buffer still attached to a
    // source.
    m_buffer.reset();
}

bool SoundSource::isSourcePlaying()
{
    // A source OpenAL never made, or made on a device since closed, plays
    // nothing, and must not hold its place in the manager's list for ever.
    if (!isLive())
        return false;
    // If the query fails and writes nothing, the source counts as playing.
    ALint state = AL_PLAYING;
    alGetSourcei(m_sourceId, AL_SOURCE_STATE, &state);
    return state != AL_STOPPED;
}

bool SoundSource::isPlaying()
{
    return isSourcePlaying();
}

void SoundSource::setLooping(bool looping)
{
    if (isLive())
        alSourcei(m_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    m_looping = looping;
}

void SoundSource::setRelative(bool relative)
{
    if (isLive())
        alSourcei(m_sourceId, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
    m_relative = relative;
}

// The distance is not kept in a member; it replaces the kReferenceDistance set at construction.
void SoundSource::setReferenceDistance(float distance)
{
    if (isLive())
        alSourcef(m_sourceId, AL_REFERENCE_DISTANCE, distance);
}

void SoundSource::setGain(float gain)
{
    if (isLive())
        alSourcef(m_sourceId, AL_GAIN, gain);
    m_gain = gain;
}

void SoundSource::setPitch(float pitch)
{
    if (isLive())
        alSourcef(m_sourceId, AL_PITCH, pitch);
    m_pitch = pitch;
}

void SoundSource::setPosition(const Point& position)
{
    if (isLive())
        alSource3f(m_sourceId, AL_POSITION, static_cast<float>(position.x), static_cast<float>(position.y), 0);
    m_position = position;
}

void SoundSource::setVelocity(const Point& velocity)
{
    if (isLive())
        alSource3f(m_sourceId, AL_VELOCITY, static_cast<float>(velocity.x), static_cast<float>(velocity.y), 0);
    m_velocity = velocity;
}

void SoundSource::setRolloff(float rolloff)
{
    if (isLive())
        alSourcef(m_sourceId, AL_ROLLOFF_FACTOR, rolloff);
}

void SoundSource::setFading(FadeState state, float fadeTime)
{
    float now = fadeNow();
    // A fade replacing a running one starts where that one has got to: the
    // share already done of a fade-in is the share still to do of a fade-out.
    if (m_fadeState != FadeNone) {
        // A fade of zero length counts as finished, which also avoids dividing by zero.
        const float done = m_fadeTime > 0 ? (now - m_fadeStartTime) / m_fadeTime : 1.0f;
        now -= (m_fadeState == FadeIn ? 1.0f - done : done) * fadeTime;
    }
    m_fadeStartTime = now;
    m_fadeGain = m_gain;
    m_fadeTime = fadeTime;
    m_fadeState = state;
    // Must follow the copy into m_fadeGain, or the fade-in would aim for a gain of 0.
    if (state == FadeIn)
        setGain(0);
}

void SoundSource::update()
{
    updateFade();
}

void SoundSource::updateFade()
{
    if (m_fadeState == FadeNone)
        return;
    const float elapsed = fadeNow() - m_fadeStartTime;
    if (m_fadeState == FadeIn) {
        if (elapsed < m_fadeTime)
            setGain(elapsed / m_fadeTime * m_fadeGain);
        else
            m_fadeState = FadeNone;
        return;
    }
    // With a gain of 0.8 and a fade of 4 seconds, one second in gives 3 / 4 * 0.8 = 0.6. A zero
    // length fails this test, so the division is never reached.
    if (elapsed < m_fadeTime) {
        setGain((m_fadeTime - elapsed) / m_fadeTime * m_fadeGain);
        return;
    }
    // Puts back the gain from before the fade, so that the source is not left almost silent if it
    // is played again.
    setGain(m_fadeGain);
    // The virtual stop, so a streaming source also empties its queue.
    stop();
    // Left at FadeOut, the next update would stop a source that had been started again.
    m_fadeState = FadeNone;
}

void SoundSource::setEffect(const SoundEffectPtr& effect)
{
    if (!effect) {
        removeEffect();
        return;
    }
    m_effectSlot = effect->getSlotId();
    if (!isLive())
        return;
    // Clears any earlier error, so that the check below reports this call alone.
    alGetError();
    alSource3i(m_sourceId, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(m_effectSlot), 0, AL_FILTER_NULL);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        g_logger.error("Failed to set effect on source: {}", alErrorText(error));
}

void SoundSource::removeEffect()
{
    if (m_effectSlot == 0)
        return;
    // Forgotten even when the source is not live, so a second call returns at once.
    m_effectSlot = 0;
    if (!isLive())
        return;
    alGetError();
    alSource3i(m_sourceId, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        g_logger.error("Failed to remove effect on source: {}", alErrorText(error));
}

// The buffer must not be null while the source is live, and the source must not be playing or
// paused, or OpenAL rejects the change. The old buffer's reference is dropped after the new one is
// attached.
void SoundSource::setBuffer(const SoundBufferPtr& buffer)
{
    if (isLive())
        alSourcei(m_sourceId, AL_BUFFER, static_cast<ALint>(buffer->getBufferId()));
    m_buffer = buffer;
}
