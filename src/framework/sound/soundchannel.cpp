/*
 * Plays one current sound per channel and feeds it from a queue, while the manager creates the
 * sources. update drops a finished source and starts the next queue entry through play, so it has
 * to be called repeatedly for the queue to advance. Both the channel's switch and the manager's
 * must be on for a sound to start.
 */
#include "soundchannel.h"

#include "soundmanager.h"
#include "soundsource.h"

#include <algorithm>
#include <random>

SoundChannel::SoundChannel(int32_t id, SoundManager& manager) : m_manager(manager), m_id(id) {}

bool SoundChannel::canPlay() const
{
    return m_manager.isAudioEnabled() && m_enabled;
}

SoundSourcePtr SoundChannel::play(const std::string& file, float fadeTime, float gain, float pitch)
{
    if (!canPlay())
        return nullptr;
    // The channel keeps it until the new sound replaces it.
    if (m_currentSource)
        m_currentSource->stop();
    // The gains multiply: 0.5 asked for on a channel at 0.5 plays at 0.25.
    m_currentSource = m_manager.play(file, fadeTime, gain * m_gain, pitch);
    if (m_currentSource)
        m_currentSource->setChannel(m_id);
    return m_currentSource;
}

void SoundChannel::stop(float fadeTime)
{
    m_queue.clear();
    SoundSourcePtr fading;
    if (m_currentSource) {
        if (fadeTime > 0) {
            m_currentSource->setFading(SoundSource::FadeOut, fadeTime);
            // Remains the current source while it fades, and is handed to the manager to tell it
            // from the channel's other sources.
            fading = m_currentSource;
        } else {
            m_currentSource->stop();
            m_currentSource.reset();
        }
    }
    m_manager.stopChannelSources(m_id, fading);
}

void SoundChannel::enqueue(const std::string& file, float fadeTime, float gain, float pitch)
{
    // A gain of 0 is queued as 1.
    m_queue.push_back({m_manager.resolveSoundPath(file), fadeTime, gain == 0 ? 1.0f : gain, pitch});
    std::mt19937 random(std::random_device{}());
    std::shuffle(m_queue.begin(), m_queue.end(), random);
}

void SoundChannel::update()
{
    if (m_currentSource && !m_currentSource->isPlaying())
        m_currentSource.reset();
    if (m_currentSource || m_queue.empty() || !canPlay())
        return;
    // Copied, since pop_front destroys the element. The entry moves to the back before it plays,
    // so a file that fails to start does not block the others.
    QueueEntry next = m_queue.front();
    m_queue.pop_front();
    m_queue.push_back(next);
    play(next.file, next.fadeTime, next.gain, next.pitch);
}

void SoundChannel::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled) {
        // Resumes the queue at once; disabling leaves the queue as it is.
        update();
        return;
    }
    if (m_currentSource) {
        m_currentSource->stop();
        m_currentSource.reset();
    }
    m_manager.stopChannelSources(m_id, nullptr);
}

void SoundChannel::setGain(float gain)
{
    if (m_currentSource)
        m_currentSource->setGain(gain);
    m_gain = gain;
}
