// The sounds the game server reports, as the sound manager plays them: the
// player's settings, the repeat window, the distance to the local player,
// the history and the debug lines.

#include "soundmanager.h"

#include "soundsource.h"
#include "soundworld.h"

#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/resources/config.h>
#include <framework/resources/configmanager.h>

#include <algorithm>
#include <cmath>

namespace {

// The distance sets the gain and the cut-off; dx keeps its sign, positive when the sound's x is
// larger than the player's, because the distance alone cannot tell the sides apart.
struct Placement
{
    double distance;
    int dx;
};

// Where the sound lies from the local player in the map plane; none without
// a player or with an invalid position. Floors are not compared.
std::optional<Placement> placementOf(const SoundWorld& world, const Position& position)
{
    const std::optional<Position> player = world.getLocalPlayerPosition();
    if (!player || !player->isValid() || !position.isValid())
        return std::nullopt;
    const double dx = static_cast<double>(position.x) - player->x;
    const double dy = static_cast<double>(position.y) - player->y;
    return Placement{std::sqrt(dx * dx + dy * dy), position.x - player->x};
}

// Each tile takes away an eighth of the volume: at volume 0.5 a sound 4 tiles off gets 0.25. From
// 8 tiles on the formula gives zero or less, so the floor of 0.001 keeps the gain positive.
float gainAt(float distance, float volume)
{
    return std::max(0.001f, (1.0f - distance * 0.125f) * volume);
}

}

// Sounds consult this stored copy, so a changed setting counts only after this has run again.
// Without a settings configuration every key reads as empty text, which puts all options at their
// defaults.
void SoundManager::refreshProtocolSoundSettings()
{
    const ConfigPtr& settings = g_configs.getSettings();
    m_protocolSettings.read([&settings](const std::string& key) { return settings ? settings->getValue(key) : std::string(); });
}

int SoundManager::getVolumePercent(uint8_t source, ClientSoundType kind) const
{
    return m_protocolSettings.volumePercent(source, kind);
}

// Two gates after the audio switch: the percentage that governs the sound, then the switch of its
// kind. A percentage of 2 still plays, at a volume of 0.02.
bool SoundManager::isProtocolSoundEnabled(uint8_t source, uint16_t effectId) const
{
    if (!isAudioEnabled())
        return false;
    const ClientSoundType kind = m_catalog.getSoundEffectType(effectId);
    if (getVolumePercent(source, kind) <= 1)
        return false;
    return m_protocolSettings.isKindEnabled(source, kind);
}

// Only looks the effect up; the time itself is written by playProtocolSoundAt. The key is the
// effect alone, so the same effect from another source or position is held back too.
bool SoundManager::wasPlayedRecently(uint16_t effectId)
{
    const int64_t now = g_clock.millis();
    // Old entries are dropped at most once per sweep period, not on each call. The period must not
    // be shorter than the repeat window, or an entry could vanish while it still has to block a
    // repeat.
    if (now - m_lastPlayedSweepAt > kLastPlayedSweep) {
        std::erase_if(m_lastPlayedAt, [now](const auto& entry) { return now - entry.second > kLastPlayedSweep; });
        m_lastPlayedSweepAt = now;
    }
    const auto played = m_lastPlayedAt.find(effectId);
    return played != m_lastPlayedAt.end() && now - played->second < kRepeatWindow;
}

// Returns true only when a source was obtained. No player, an invalid position, an effect without
// a file name or a distance beyond the limit ends it before the channel is touched; a sound
// exactly at the limit still plays.
bool SoundManager::playProtocolSoundAt(uint16_t effectId, uint32_t audioFileId, const Position& position, int channelId, float volume)
{
    const std::optional<Placement> placement = placementOf(*m_world, position);
    if (!placement)
        return false;
    const std::string name = m_catalog.getAudioFileNameById(static_cast<int>(audioFileId));
    if (name.empty())
        return false;
    const auto distance = static_cast<float>(placement->distance);
    if (distance > kMaxProtocolSoundDistance)
        return false;

    const SoundSourcePtr source = playOnChannel(channelId, resolveClientSoundPath(name), gainAt(distance, volume));
    if (!source)
        return false;
    const float pan = std::clamp(static_cast<float>(placement->dx) * 0.125f, -1.0f, 1.0f);
    source->setPosition({static_cast<int>(pan), 0});
    // Stamped only after the start succeeded, so a sound that was too far away or failed to start
    // does not block the next report of the same effect.
    m_lastPlayedAt[effectId] = g_clock.millis();
    return true;
}

void SoundManager::playSoundEffect(uint8_t source, uint16_t effectId, const Position& position)
{
    playServerSound(source, effectId, position, kEffectChannel, false);
}

void SoundManager::playSecondarySoundEffect(uint8_t source, uint16_t effectId, const Position& position)
{
    playServerSound(source, effectId, position, kSecondaryChannel, true);
}

void SoundManager::playSoundEffectWithVolume(uint8_t /*volume*/, uint8_t source, uint16_t effectId, const Position& position)
{
    playSecondarySoundEffect(source, effectId, position);
}

// The common path of the public play methods, which differ in the channel and in the secondary
// flag kept in the history. The settings and the repeat window are checked before a file is
// picked, and only a sound that started is recorded.
void SoundManager::playServerSound(uint8_t source, uint16_t effectId, const Position& position, int32_t channelId, bool secondary)
{
    if (!isProtocolSoundEnabled(source, effectId) || wasPlayedRecently(effectId))
        return;
    const std::optional<uint32_t> audioFileId = m_catalog.pickAudioFileId(effectId);
    if (!audioFileId)
        return;
    // A percentage of 50 becomes 0.5. Stored percentages have no upper bound, so 150 is cut to 1
    // here.
    const float volume = std::clamp(static_cast<float>(getVolumePercent(source, m_catalog.getSoundEffectType(effectId))) * 0.01f, 0.0f, 1.0f);
    if (!playProtocolSoundAt(effectId, *audioFileId, position, channelId, volume))
        return;

    // playProtocolSoundAt reports only success, so distance and gain are worked out again, with
    // the same formula, for the history and the debug lines.
    const std::optional<Placement> placement = placementOf(*m_world, position);
    if (!placement)
        return;
    const auto distance = static_cast<float>(placement->distance);
    const float gain = gainAt(distance, volume);
    recordPlayback(source, effectId, *audioFileId, position, channelId, gain, distance, secondary);
    if (m_debugMode)
        logSoundPlayback(source, effectId, *audioFileId, position, channelId, gain, placement->distance);
}

// The file name is looked up and stored with the record, so a reader of the history needs no
// catalogue. The record is moved into the history and must not be used after that.
void SoundManager::recordPlayback(uint8_t source, uint16_t effectId, uint32_t audioFileId, const Position& position, int channelId,
    float gain, float distance, bool secondary)
{
    if (!position.isValid())
        return;
    SoundPlaybackRecord record;
    record.soundEffectId = effectId;
    record.audioFileId = audioFileId;
    record.soundSource = source;
    record.channelId = channelId;
    record.gain = gain;
    record.distance = distance;
    record.secondary = secondary;
    record.position = position;
    record.fileName = m_catalog.getAudioFileNameById(static_cast<int>(audioFileId));
    m_recentPlaybacks.add(std::move(record), g_clock.millis());
}

// Reads the player's position anew for the printed line, and prints nothing when there is no
// player. The caller checks the debug mode; this method does not.
void SoundManager::logSoundPlayback(
    uint8_t source, uint16_t effectId, uint32_t audioFileId, const Position& position, int channelId, float gain, double distance) const
{
    const std::optional<Position> player = m_world->getLocalPlayerPosition();
    if (!player)
        return;
    g_logger.warning("============================");
    g_logger.warning("=== Debug Sound Playback ===");
    g_logger.warning("============================");
    g_logger.warning("soundSource={}, soundEffectId={}, audioFileId={}, channelId={}", static_cast<int>(source), effectId, audioFileId, channelId);
    g_logger.warning("soundPos=({}, {}, {}), playerPos=({}, {}, {})", position.x, position.y, static_cast<int>(position.z), player->x, player->y,
        static_cast<int>(player->z));
    g_logger.warning("distance={}, gain={}", distance, gain);
}
