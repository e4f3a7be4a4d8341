// The item ambience as the sound manager plays it: what starts a rescan or
// an incremental update, and the one loop per item ambience on the Ambient
// channel's gain.

#include "soundmanager.h"

#include "soundchannel.h"
#include "soundsource.h"
#include "soundworld.h"

#include <algorithm>

bool SoundManager::hasItemAmbiences() const
{
    return !m_catalog.getItemAmbiences().empty() && !m_catalog.getItemAmbiencesByItemId().empty();
}

void SoundManager::markTileChanged(const Position& tile)
{
    // A requested rescan reads the tiles anew anyway, and without a known listener there is no
    // distance to judge a tile by, so neither case queues anything.
    if (m_ambienceRescanRequested || !m_itemAmbience.isListenerKnown() || !isAudioEnabled() || !tile.isValid())
        return;
    m_pendingAmbienceTiles.insert(tile);
    m_ambienceTilesPending = true;
}

// Follows a short move on one floor at once with step. Other moves just raise the rescan request,
// which updateItemAmbience serves later; an invalid new position stops the ambience.
void SoundManager::onLocalPlayerMoved(const Position& newPosition, const Position& oldPosition)
{
    if (m_ambienceRescanRequested || !isAudioEnabled() || !hasItemAmbiences())
        return;
    if (!newPosition.isValid()) {
        stopAmbience();
        return;
    }
    const Position& listener = m_itemAmbience.getListenerPosition();
    // step works out changes against the stored listener position, so a move that does not start
    // exactly there cannot be applied as a difference.
    if (!m_itemAmbience.isListenerKnown() || !listener.isValid() || oldPosition != listener) {
        m_ambienceRescanRequested = true;
        return;
    }
    if (newPosition == oldPosition)
        return;
    // planarDistance ignores the floor, hence the separate test of z.
    if (newPosition.z != oldPosition.z || planarDistance(oldPosition, newPosition) > kMaxAmbienceStep) {
        m_ambienceRescanRequested = true;
        return;
    }
    m_itemAmbience.step(newPosition, *m_world);
    updateAmbientSources();
}

// A requested rescan wins over queued tiles: it covers them, so the queue and both flags are
// dropped with it. Queued tiles alone are rescanned one by one, and the sources are then updated
// once for the whole batch.
void SoundManager::updateItemAmbience()
{
    if (m_ambienceRescanRequested) {
        clearAmbienceState();
        const std::optional<Position> player = m_world->getLocalPlayerPosition();
        if (isAudioEnabled() && hasItemAmbiences() && player) {
            if (!player->isValid()) {
                stopItemAmbientSounds();
            } else {
                m_itemAmbience.rescan(*player, *m_world);
                updateAmbientSources();
            }
        } else {
            stopItemAmbientSounds();
        }
        m_ambienceRescanRequested = false;
        m_ambienceTilesPending = false;
        m_pendingAmbienceTiles.clear();
    } else if (m_ambienceTilesPending) {
        for (const Position& tile : m_pendingAmbienceTiles)
            m_itemAmbience.scanTileAmbience(tile, *m_world);
        m_pendingAmbienceTiles.clear();
        m_ambienceTilesPending = false;
        updateAmbientSources();
    }
}

// Brings the playing loops in line with the counted ambiences in three passes: unmark each active
// ambience, retune or start its loop and mark it kept, then stop the sources whose ambience was
// not kept.
void SoundManager::updateAmbientSources()
{
    m_device.makeCurrent();
    if (!isAudioEnabled() || !m_itemAmbience.isListenerKnown() || !m_world->getLocalPlayerPosition()) {
        stopItemAmbientSounds();
        return;
    }
    const Position& listener = m_itemAmbience.getListenerPosition();
    if (!listener.isValid()) {
        stopItemAmbientSounds();
        return;
    }
    const SoundChannelPtr channel = getChannel(kAmbientChannel);
    if (!channel->isEnabled()) {
        stopItemAmbientSounds();
        return;
    }
    const float channelGain = channel->getGain();

    auto& activeAmbiences = m_itemAmbience.getActiveItemAmbiences();
    for (auto& [id, active] : activeAmbiences)
        active.kept = false;
    const auto& ambiences = m_catalog.getItemAmbiences();
    for (auto& [id, active] : activeAmbiences) {
        const auto ambience = ambiences.find(id);
        // A loop of 0 means nothing to play: no items counted, an ambience the catalog lacks, or a
        // count for which loopFor answers 0.
        const uint32_t loop = active.count != 0 && ambience != ambiences.end() ? ambience->second.loopFor(active.count) : 0;
        const std::string name = loop != 0 ? m_catalog.getAudioFileNameById(static_cast<int>(loop)) : std::string();
        if (name.empty()) {
            // This changes only m_itemAmbientSources, so the walk over the active ambiences stays
            // valid.
            stopItemAmbience(id);
            continue;
        }
        const auto reach = static_cast<float>(ambience->second.audibleDistance());
        const float pan = std::clamp(static_cast<float>(active.nearestPosition.x - listener.x) / reach, -1.0f, 1.0f);
        // Gain falls in a straight line with distance but not below 0.1, before the channel's gain
        // is applied. With a reach of 10, a distance of 4 and a channel gain of 0.5 it is 0.6 *
        // 0.5 = 0.3. Because the floor comes first, a channel gain of 0 still gives silence.
        const float gain = std::max(0.1f, 1.0f - static_cast<float>(active.nearestDistance / reach)) * channelGain;
        const Point position(static_cast<int>(pan), 0);

        // Indexing creates an empty entry for a new ambience, which is why a failed play has to
        // erase it again.
        ItemAmbientSource& playing = m_itemAmbientSources[id];
        // The same loop still playing is only retuned, so it does not start over while the
        // listener walks. A changed item count may pick another loop, and then the old source is
        // stopped first.
        if (playing.source && playing.source->isPlaying() && playing.loopingSoundId == loop) {
            playing.source->setChannel(kAmbientChannel);
            playing.source->setGain(gain);
            playing.source->setPosition(position);
            active.kept = true;
            continue;
        }
        if (playing.source)
            playing.source->stop();
        const SoundSourcePtr source = play(resolveClientSoundPath(name), 0, gain, 1.0f);
        if (!source) {
            m_itemAmbientSources.erase(id);
            continue;
        }
        // play reads a gain of 0 as 1: a muted channel keeps the loop silent.
        source->setGain(gain);
        source->setLooping(true);
        source->setRelative(true);
        source->setChannel(kAmbientChannel);
        source->setPosition(position);
        playing = {loop, source};
        active.kept = true;
    }

    // The loop above visits active ambiences only; a source whose ambience has left that map is
    // found and stopped here.
    std::erase_if(m_itemAmbientSources, [&activeAmbiences](auto& entry) {
        const auto active = activeAmbiences.find(entry.first);
        if (active != activeAmbiences.end() && active->second.kept)
            return false;
        if (entry.second.source)
            entry.second.source->stop();
        return true;
    });
}

void SoundManager::stopItemAmbience(uint32_t ambienceId)
{
    const auto playing = m_itemAmbientSources.find(ambienceId);
    if (playing == m_itemAmbientSources.end())
        return;
    // The source is held by shared pointer, so dropping the entry alone need not silence it; it is
    // stopped explicitly first.
    if (playing->second.source)
        playing->second.source->stop();
    m_itemAmbientSources.erase(playing);
}

void SoundManager::stopItemAmbientSounds()
{
    for (auto& [id, playing] : m_itemAmbientSources) {
        if (playing.source)
            playing.source->stop();
    }
    m_itemAmbientSources.clear();
}

// Besides silencing the loops this withdraws the rescan request and the queued tiles, so the next
// updateItemAmbience has nothing to do and does not start them again.
void SoundManager::stopAmbience()
{
    m_device.makeCurrent();
    stopItemAmbientSounds();
    clearAmbienceState();
    m_ambienceRescanRequested = false;
    m_ambienceTilesPending = false;
    m_pendingAmbienceTiles.clear();
}
