#pragma once

// The one audio manager (g_sounds). It owns the output device, the cache of
// whole-file buffers, the numbered channels, the sources that play and the
// streamed files still being opened on the thread pool. The application
// opens the device at start, runs the update step from each logic-thread
// poll, and releases everything at exit (the SoundSystem hooks).
//
// Everything runs on the logic thread, OpenAL included; a thread-pool worker
// only opens a streamed file and parses its headers, and hands the file
// back through a future that the update step tests without waiting.

#include "declarations.h"
#include "itemambiencestate.h"
#include "protocolsoundsettings.h"
#include "soundcatalog.h"
#include "sounddevice.h"
#include "soundplaybackhistory.h"
#include "soundsystem.h"

#include <framework/core/point.h>
#include <framework/core/position.h>

#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class SoundWorld;
struct SoundDebugSnapshot;

class SoundManager : public SoundSystem
{
public:
    // The update step runs this often, in milliseconds of the application clock.
    static constexpr int64_t kPollInterval = 100;
    // Files decoding to at most this many bytes are cached whole by preload.
    static constexpr int32_t kMaxCachedFileBytes = 100000;
    // More finished sources than this, and Lua collects its garbage.
    static constexpr int kFinishedSourcesBeforeCollection = 25;
    static constexpr int32_t kMusicChannel = 1;
    // The item ambience loops.
    static constexpr int32_t kAmbientChannel = 2;
    static constexpr int32_t kUiChannel = 10;
    // What init says, once, when the machine has no sound device.
    static constexpr std::string_view kNoDeviceWarning = "No sound device: the client runs without sound";
    // The channels of the server's main and secondary sounds.
    static constexpr int32_t kEffectChannel = 3;
    static constexpr int32_t kSecondaryChannel = 12;
    // Server sounds farther from the local player than this many tiles are not played.
    static constexpr float kMaxProtocolSoundDistance = 8.0f;
    // A move of the local player up to this many tiles is a step, not a jump.
    static constexpr double kMaxAmbienceStep = 1.5;
    // An effect played again within this many milliseconds is dropped.
    static constexpr int64_t kRepeatWindow = 1000;
    // Last-played times older than this are swept, at most this often.
    static constexpr int64_t kLastPlayedSweep = 10000;

    SoundManager();
    ~SoundManager() override;

    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    void init() override;
    void terminate() override;
    void poll() override;

    // The master switch for starting sounds.
    void setAudioEnabled(bool enabled);
    void enableAudio() { setAudioEnabled(true); }
    void disableAudio() { setAudioEnabled(false); }
    // A device and its context are open and the master switch is on.
    bool isAudioEnabled() const;

    std::vector<std::string> getAudioDevices() const { return SoundDevice::listOutputs(); }
    // Empty: the system's default device.
    std::string getAudioDevice() const { return m_audioDevice; }
    // "auto" and "(auto-select)" name the default device. Sounds keep
    // playing when the device can be moved in place; otherwise every sound
    // stops and the device is opened anew.
    bool setAudioDevice(const std::string& name);

    // Caches a short file (decoding to at most kMaxCachedFileBytes); longer
    // ones stream when played. Throws when the file cannot be loaded.
    void preload(std::string file);
    // A sound outside any channel; null while audio is off or no device is
    // open. A gain or pitch of 0 is 1.
    SoundSourcePtr play(const std::string& file, float fadeTime = 0, float gain = 0, float pitch = 0);
    // Made on the first request, enabled.
    SoundChannelPtr getChannel(int32_t id);
    SoundSourcePtr playOnChannel(int32_t channelId, const std::string& file, float gain);
    // A catalogue sound on the interface channel: the widget sounds.
    void playUISound(int32_t soundId);
    void playSoundById(int32_t soundId) { playUISound(soundId); }
    void stopChannelSources(int32_t channelId, const SoundSourcePtr& except);
    void stopAll();
    // A game that was online has ended: every sound stops but the music
    // channel's.
    void stopGameSounds();

    // A plain source of a cached file, else a stream whose file opens on the
    // thread pool; null, with the reason logged, when neither can be made.
    SoundSourcePtr createSoundSource(const std::string& path);
    // The name with the "ogg" extension, resolved against the running script.
    std::string resolveSoundPath(const std::string& file) const;
    // A catalogue file name under the protocol version's "/sounds/<version>/".
    std::string resolveClientSoundPath(const std::string& file);

    // The listener, at (x, y, 0).
    void setPosition(const Point& position);
    SoundEffectPtr createSoundEffect();
    bool isEaxEnabled() const;
    void toggleDebugMode() { m_debugMode = !m_debugMode; }
    bool isDebugMode() const { return m_debugMode; }

    // The server's sound effects: a sound effect reported at a map position
    // by a sound source (ProtocolSoundSource), gated by the player's
    // settings, played on the effect or the secondary channel with a gain
    // and pan from its distance to the local player.
    void playSoundEffect(uint8_t source, uint16_t effectId, const Position& position);
    void playSecondarySoundEffect(uint8_t source, uint16_t effectId, const Position& position);
    // The secondary sound as the effect list reports it, with a volume byte
    // that the server always sends as 2; what it would change is unknown,
    // so it changes nothing yet.
    void playSoundEffectWithVolume(uint8_t volume, uint8_t source, uint16_t effectId, const Position& position);
    // Reads the player's options from the settings configuration.
    void refreshProtocolSoundSettings();
    int getVolumePercent(uint8_t source, ClientSoundType kind) const;
    bool isProtocolSoundEnabled(uint8_t source, uint16_t effectId) const;
    // On the application clock; sweeps old entries now and then.
    bool wasPlayedRecently(uint16_t effectId);
    bool playProtocolSoundAt(uint16_t effectId, uint32_t audioFileId, const Position& position, int channelId, float volume);
    void recordPlayback(uint8_t source, uint16_t effectId, uint32_t audioFileId, const Position& position, int channelId, float gain,
        float distance, bool secondary);
    void trimRecentPlaybacks(int64_t now) { m_recentPlaybacks.trim(now); }
    const std::deque<SoundPlaybackRecord>& getRecentPlaybacks() const { return m_recentPlaybacks.records(); }
    const ProtocolSoundSettings& getProtocolSoundSettings() const { return m_protocolSettings; }
    size_t getLastPlayedCount() const { return m_lastPlayedAt.size(); }

    // The loops of the items around the local player: one per item
    // ambience of the catalogue that has emitting items within hearing, its
    // loop chosen by their number, its gain by the nearest one's distance.
    // The map reports the tiles whose things change; they are examined at
    // the next update step.
    void markTileChanged(const Position& tile);
    // The local player moved: a single step updates the ambience at once, a
    // jump asks for a rescan.
    void onLocalPlayerMoved(const Position& newPosition, const Position& oldPosition);
    // The square around the local player is scanned anew at the next update
    // step: for the map's camera jumps and dropped tiles.
    void requestAmbienceRescan() { m_ambienceRescanRequested = true; }
    bool isAmbienceRescanRequested() const { return m_ambienceRescanRequested; }
    size_t getPendingAmbienceTileCount() const { return m_pendingAmbienceTiles.size(); }
    // The ambience step of the update step.
    void updateItemAmbience();
    // Stops the loops and forgets the ambience state, its requests and the
    // reported tiles.
    void stopAmbience();
    const ItemAmbienceState& getItemAmbience() const { return m_itemAmbience; }
    struct ItemAmbientSource
    {
        uint32_t loopingSoundId = 0;
        SoundSourcePtr source;
    };
    const std::unordered_map<uint32_t, ItemAmbientSource>& getItemAmbientSources() const { return m_itemAmbientSources; }

    // What plays now, for scripts that show it; changes nothing but the
    // trimming of the history.
    SoundDebugSnapshot getDebugSnapshot();

    bool loadClientFiles(const std::string& directory);
    std::string getAudioFileNameById(int id) const { return m_catalog.getAudioFileNameById(id); }
    std::vector<uint32_t> getRandomSoundIds(uint32_t effectId) const { return m_catalog.getRandomSoundIds(effectId); }
    ClientSoundType getSoundEffectType(uint32_t effectId) const { return m_catalog.getSoundEffectType(effectId); }
    SoundCatalog& getCatalog() { return m_catalog; }

    // What sound sees of the game; null puts the stand-in back.
    void setWorld(const SoundWorld* world);
    const SoundWorld& getWorld() const { return *m_world; }
    // How the device is moved in place; for a device without its own.
    void setDeviceReopener(SoundDevice::Reopener reopener) { m_device.setReopener(std::move(reopener)); }

    const SoundDevice& getDevice() const { return m_device; }
    const std::vector<SoundSourcePtr>& getSources() const { return m_sources; }
    const std::unordered_map<int32_t, SoundChannelPtr>& getChannels() const { return m_channels; }
    bool isCached(const std::string& file) const { return m_buffers.contains(resolveSoundPath(file)); }
    size_t getPendingStreamCount() const { return m_streamFiles.size(); }

private:
    bool openDevice(Fw::LogLevel failureLevel, std::string_view failureText);
    void playServerSound(uint8_t source, uint16_t effectId, const Position& position, int32_t channelId, bool secondary);
    void logSoundPlayback(uint8_t source, uint16_t effectId, uint32_t audioFileId, const Position& position, int channelId, float gain,
        double distance) const;
    void clearPlaybackHistory();
    void waitForStreamFiles();
    void handOverStreamFiles();
    void updateSources();
    void snapshotChannels(SoundDebugSnapshot& snapshot) const;
    void snapshotSources(SoundDebugSnapshot& snapshot) const;
    void snapshotItemAmbiences(SoundDebugSnapshot& snapshot) const;
    bool hasItemAmbiences() const;
    void updateAmbientSources();
    void stopItemAmbience(uint32_t ambienceId);
    void stopItemAmbientSounds();
    void clearAmbienceState() { m_itemAmbience.clear(); }

    SoundDevice m_device;
    std::string m_audioDevice;
    std::unordered_map<StreamSoundSourcePtr, std::future<SoundFilePtr>> m_streamFiles;
    std::unordered_map<std::string, SoundBufferPtr> m_buffers;
    std::unordered_map<int32_t, SoundChannelPtr> m_channels;
    SoundCatalog m_catalog;
    ItemAmbienceState m_itemAmbience{m_catalog};
    std::unordered_map<uint32_t, ItemAmbientSource> m_itemAmbientSources;
    std::unordered_set<Position> m_pendingAmbienceTiles;
    bool m_ambienceRescanRequested = false;
    bool m_ambienceTilesPending = false;
    std::vector<SoundSourcePtr> m_sources;
    bool m_audioEnabled = true;
    bool m_debugMode = false;
    ProtocolSoundSettings m_protocolSettings;
    std::unordered_map<uint16_t, int64_t> m_lastPlayedAt;
    int64_t m_lastPlayedSweepAt = 0;
    SoundPlaybackHistory m_recentPlaybacks;
    std::string m_clientSoundsPrefix;
    int32_t m_clientSoundsPrefixVersion = -1;
    int64_t m_lastSoundPoll = 0;
    int m_finishedSourceCount = 0;
    const SoundWorld* m_world;
};

extern SoundManager g_sounds;
