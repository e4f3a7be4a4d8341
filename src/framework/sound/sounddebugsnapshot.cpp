// The sound manager's debug snapshot.

#include "sounddebugsnapshot.h"

#include "soundchannel.h"
#include "soundmanager.h"
#include "soundsource.h"
#include "soundworld.h"

#include <framework/core/clock.h>
#include <framework/resources/config.h>
#include <framework/resources/configmanager.h>

#include <algorithm>
#include <tuple>
#include <unordered_set>

namespace {

// Ids run from 1 to this number and sit at index id - 1 in the snapshot; getSoundChannelName has
// names for the same twelve.
constexpr int32_t kSnapshotChannels = 12;

// Judges by the channel id alone. Item ambience loops cannot be recognised that way, so
// snapshotSources sorts them out before it asks here.
std::string sourceKind(int32_t channelId)
{
    switch (channelId) {
    case 0:
        return "direct";
    case SoundManager::kMusicChannel:
        return "music";
    case SoundManager::kAmbientChannel:
        return "ambient";
    case SoundManager::kEffectChannel:
        return "protocol-main";
    case SoundManager::kUiChannel:
        return "ui";
    case SoundManager::kSecondaryChannel:
        return "protocol-secondary";
    default:
        return "channel";
    }
}

int32_t readMasterVolume()
{
    const ConfigPtr& settings = g_configs.getSettings();
    const int percent = parseSoundPercent(settings ? settings->getValue("soundMaster") : std::string());
    // Holds the documented range of 0 to 100 whatever number the setting parses to.
    return std::clamp(percent, 0, 100);
}

}

SoundDebugSnapshot SoundManager::getDebugSnapshot()
{
    SoundDebugSnapshot snapshot;
    snapshot.audioEnabled = isAudioEnabled();
    snapshot.debugMode = m_debugMode;
    snapshot.masterVolume = readMasterVolume();
    // Read once, so that the trimming and the ages below refer to the same moment.
    const int64_t now = g_clock.millis();
    trimRecentPlaybacks(now);

    // Has to run before snapshotSources, which adds its counts and activity to the channel entries
    // by index.
    snapshotChannels(snapshot);
    snapshotSources(snapshot);
    snapshotItemAmbiences(snapshot);

    const auto& records = m_recentPlaybacks.records();
    // Copied in reverse order; the ages are then written to the copies, not to the history.
    snapshot.events.assign(records.rbegin(), records.rend());
    // At time 5000 a record stamped 4200 gets age 800; one stamped later than now gets 0 instead
    // of a negative age.
    for (SoundPlaybackRecord& event : snapshot.events)
        event.ageMs = now > event.timestamp ? static_cast<int32_t>(now - event.timestamp) : 0;
    return snapshot;
}

void SoundManager::snapshotChannels(SoundDebugSnapshot& snapshot) const
{
    // Creates all entries up front. A channel missing from the map keeps the defaults of gain 1
    // and enabled, and the lookup by find does not add it to the map.
    snapshot.channels.resize(kSnapshotChannels);
    for (int32_t id = 1; id <= kSnapshotChannels; ++id) {
        SoundChannelSnapshot& entry = snapshot.channels[static_cast<size_t>(id - 1)];
        entry.id = id;
        entry.name = getSoundChannelName(id);
        if (const auto channel = m_channels.find(id); channel != m_channels.end()) {
            entry.gain = channel->second->getGain();
            entry.enabled = channel->second->isEnabled();
        }
    }
}

void SoundManager::snapshotSources(SoundDebugSnapshot& snapshot) const
{
    // Collects the addresses of the playing item loops, as the sources in m_sources do not show by
    // themselves that they belong to an ambience. They are only compared, never followed.
    std::unordered_set<const SoundSource*> ambientLoops;
    for (const auto& [id, playing] : m_itemAmbientSources) {
        if (playing.source && playing.source->isPlaying())
            ambientLoops.insert(playing.source.get());
    }

    float activity = 0;
    for (const SoundSourcePtr& source : m_sources) {
        if (!source || !source->isPlaying())
            continue;
        SoundSourceSnapshot entry;
        entry.name = source->getName();
        entry.channelId = source->getChannel();
        entry.channelName = getSoundChannelName(entry.channelId);
        entry.kind = ambientLoops.contains(source.get()) ? "item-ambient" : sourceKind(entry.channelId);
        entry.gain = std::max(0.0f, source->getGain());
        entry.position = source->getPosition();
        entry.relative = source->isRelative();
        entry.looping = source->isLooping();
        entry.streaming = source->getSourceType() == SoundSource::StreamingSource;
        entry.combined = source->getSourceType() == SoundSource::CombinedSource;

        // A gain of 1.5 counts as 1 towards activity, while the entry itself keeps 1.5.
        const float share = std::clamp(entry.gain, 0.0f, 1.0f);
        // Sources on other ids, such as 0, have no channel entry to add to, but still count in the
        // list and the master activity.
        if (entry.channelId >= 1 && entry.channelId <= kSnapshotChannels) {
            SoundChannelSnapshot& channel = snapshot.channels[static_cast<size_t>(entry.channelId - 1)];
            ++channel.activeSources;
            // Two sources at 0.7 bring the channel to 0.7 and then to 1, not 1.4.
            channel.activity = std::min(1.0f, channel.activity + share);
        }
        activity += share;
        snapshot.sources.push_back(std::move(entry));
    }
    std::stable_sort(snapshot.sources.begin(), snapshot.sources.end(), [](const SoundSourceSnapshot& a, const SoundSourceSnapshot& b) {
        // The gains are swapped between the two sides, which sorts them downwards while channel id
        // and name go upwards. Full ties keep the order of m_sources.
        return std::tie(b.gain, a.channelId, a.name) < std::tie(a.gain, b.channelId, b.name);
    });
    snapshot.totalSources = static_cast<int32_t>(snapshot.sources.size());
    snapshot.masterActivity = std::min(1.0f, activity);
}

void SoundManager::snapshotItemAmbiences(SoundDebugSnapshot& snapshot) const
{
    const auto& ambiences = m_catalog.getItemAmbiences();
    const auto& ambiencesByItemId = m_catalog.getItemAmbiencesByItemId();
    for (const auto& [id, active] : m_itemAmbience.getActiveItemAmbiences()) {
        // Without a counted item or a nearest tile there is no position or distance to show.
        if (active.count == 0 || !active.hasNearest())
            continue;
        ItemAmbienceSnapshot entry;
        entry.effectId = id;
        entry.itemCount = active.count;
        entry.position = active.nearestPosition;
        entry.distance = static_cast<float>(active.nearestDistance);
        // An ambience the catalogue does not hold is still listed, with item id and audio file id
        // 0 and no file name.
        if (const auto ambience = ambiences.find(id); ambience != ambiences.end()) {
            entry.audioFileId = ambience->second.loopFor(active.count);
            if (entry.audioFileId != 0)
                entry.fileName = m_catalog.getAudioFileNameById(static_cast<int>(entry.audioFileId));
            // Looks for the first item on the nearest tile whose type lists this ambience; one
            // item type can emit several, so its whole list is searched.
            for (const uint32_t itemId : m_world->getItemIdsAt(active.nearestPosition)) {
                const auto listed = ambiencesByItemId.find(itemId);
                if (listed != ambiencesByItemId.end() && std::find(listed->second.begin(), listed->second.end(), id) != listed->second.end()) {
                    entry.itemId = static_cast<uint16_t>(itemId);
                    break;
                }
            }
        }
        snapshot.items.push_back(std::move(entry));
    }
    std::stable_sort(snapshot.items.begin(), snapshot.items.end(), [](const ItemAmbienceSnapshot& a, const ItemAmbienceSnapshot& b) {
        // The counts are swapped to sort downwards: at equal distance, 5 items come before 2.
        return std::tie(a.distance, b.itemCount) < std::tie(b.distance, a.itemCount);
    });
}
