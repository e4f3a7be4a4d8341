/*
 * Playback begins in play, which takes its source from createSoundSource: a cached file gives a
 * source with its buffer, and any other gives a stream entered in m_streamFiles with the future of
 * its file. poll moves things on from there, handing opened files to their streams, updating the
 * sources and dropping those that no longer play. Methods such as play and poll make the device's
 * context current before they touch OpenAL. Teardown keeps an order: pending files are waited for,
 * sources are cleared before the buffers they use, and the device closes last.
 */
#include "soundmanager.h"

#include "soundbuffer.h"
#include "soundchannel.h"
#include "soundeffect.h"
#include "soundfile.h"
#include "soundsource.h"
#include "soundworld.h"
#include "streamsoundsource.h"

#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/core/standin.h>
#include <framework/core/threadpool.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/resourcemanager.h>

#include <chrono>
#include <exception>
#include <utility>

#include <AL/al.h>
#include <fmt/format.h>

SoundManager::SoundManager() : m_world(&standIn<SoundWorld>())
{
    // What played and was tracked for the old item ambiences goes, and the
    // next update step builds the ambience from the new ones.
    m_catalog.setOnItemAmbiencesReplaced([this] {
        // The captured pointer holds for as long as the callback is kept, since the catalog is a
        // member and the manager is not copied.
        stopAmbience();
        m_ambienceRescanRequested = true;
    });
}

SoundManager::~SoundManager() = default;

void SoundManager::setWorld(const SoundWorld* world)
{
    // m_world is never null, which is why it is dereferenced elsewhere without a check.
    m_world = world ? world : &standIn<SoundWorld>();
}

bool SoundManager::openDevice(Fw::LogLevel failureLevel, std::string_view failureText)
{
    // m_audioDevice is passed by reference, so a fallback empties it and getAudioDevice then names
    // the default. createContext is not reached unless a device opened.
    if (!m_device.open(m_audioDevice, failureLevel, failureText) || !m_device.createContext())
        return false;
    refreshProtocolSoundSettings();
    return true;
}

void SoundManager::clearPlaybackHistory()
{
    m_lastPlayedAt.clear();
    m_recentPlaybacks.clear();
}

void SoundManager::init()
{
    // A machine without sound is no fault: the client runs silent.
    if (openDevice(Fw::LogWarning, kNoDeviceWarning))
        m_ambienceRescanRequested = true;
}

void SoundManager::terminate()
{
    stopAmbience();
    waitForStreamFiles();
    m_sources.clear();
    m_buffers.clear();
    m_channels.clear();
    m_catalog.clearItemAmbiences();
    clearPlaybackHistory();
    m_clientSoundsPrefix.clear();
    // No 16-bit version equals -1, so the next resolveClientSoundPath builds the prefix anew.
    m_clientSoundsPrefixVersion = -1;
    m_audioEnabled = false;
    m_device.close();
}

void SoundManager::waitForStreamFiles()
{
    // The results are not fetched: the files are dropped, and the streams they were meant for do
    // not get them.
    for (auto& [source, file] : m_streamFiles)
        file.wait();
    m_streamFiles.clear();
}

bool SoundManager::isAudioEnabled() const
{
    return m_device.isOpen() && m_audioEnabled;
}

void SoundManager::setAudioEnabled(bool enabled)
{
    if (enabled == m_audioEnabled)
        return;
    m_audioEnabled = enabled;
    if (enabled) {
        m_ambienceRescanRequested = true;
        return;
    }
    m_device.makeCurrent();
    // The sources are stopped but stay in the list; updateSources erases them in a later step,
    // once they no longer report playing.
    for (const SoundSourcePtr& source : m_sources)
        source->stop();
    stopAmbience();
    clearPlaybackHistory();
}

bool SoundManager::setAudioDevice(const std::string& name)
{
    const std::string wanted = name == "(auto-select)" || name == "auto" ? std::string() : name;
    // The same name is tried again when no context is open, so a repeated call can recover from an
    // earlier failure.
    if (wanted == m_audioDevice && m_device.isOpen())
        return true;
    // With no device there is nothing to move or stop. init opens whatever m_audioDevice names, so
    // that is set first; if only the default opens, the answer is still true.
    if (!m_device.device()) {
        m_audioDevice = wanted;
        init();
        return m_device.isOpen();
    }
    if (m_device.reopen(wanted, name)) {
        m_audioDevice = wanted;
        return true;
    }

    // Nothing made on the old device lives on: its sounds stop, its buffers
    // go, and the channels start afresh on the new one.
    m_audioDevice = wanted;
    // OpenAL does not delete a buffer that a source still uses, so the sources go first. Both go
    // before close, because deleting them needs the context they were made in.
    stopAll();
    waitForStreamFiles();
    m_sources.clear();
    m_buffers.clear();
    m_device.close();
    if (!openDevice(Fw::LogError, "Unable to open fallback audio device"))
        return false;
    // The loops stopped with the old device: they start again on the new
    // one without waiting for the local player to move.
    m_ambienceRescanRequested = true;
    return true;
}

void SoundManager::preload(std::string file)
{
    const std::string path = resolveSoundPath(file);
    if (m_buffers.contains(path))
        return;
    m_device.makeCurrent();
    // Loads on the calling thread, and an exception passes to the caller. The limit applies to
    // decoded bytes: 16-bit stereo at 44100 Hz takes 176400 bytes a second, so 100000 bytes last
    // about 0.57 seconds.
    const SoundFilePtr sound = SoundFile::loadSoundFile(path);
    // No buffer exists without a device.
    if (!sound || !m_device.isOpen() || sound->getSize() <= 0 || sound->getSize() > kMaxCachedFileBytes)
        return;
    auto buffer = std::make_shared<SoundBuffer>();
    // Only a filled buffer enters the cache; after a failure the file is streamed when it is
    // played.
    if (buffer->fillBuffer(sound))
        m_buffers.emplace(path, std::move(buffer));
}

SoundSourcePtr SoundManager::play(const std::string& file, float fadeTime, float gain, float pitch)
{
    // No source may exist that OpenAL never made.
    if (!isAudioEnabled())
        return nullptr;
    m_device.makeCurrent();
    const std::string path = resolveSoundPath(file);
    const SoundSourcePtr source = createSoundSource(path);
    if (!source) {
        g_logger.error("unable to play '{}'", path);
        return nullptr;
    }
    source->setName(path);
    source->setRelative(true);
    source->setGain(gain == 0 ? 1.0f : gain);
    source->setPitch(pitch == 0 ? 1.0f : pitch);
    if (fadeTime > 0)
        source->setFading(SoundSource::FadeIn, fadeTime);
    // The settings come before the start so that they hold from the first sample. A stream's file
    // may still be opening at this point; handOverStreamFiles brings it later.
    source->play();
    m_sources.push_back(source);
    return source;
}

SoundSourcePtr SoundManager::createSoundSource(const std::string& file)
{
    const std::string path = resolveSoundPath(file);
    try {
        if (const auto cached = m_buffers.find(path); cached != m_buffers.end()) {
            auto source = std::make_shared<SoundSource>();
            source->setBuffer(cached->second);
            return source;
        }
        auto stream = std::make_shared<StreamSoundSource>();
        // The worker captures only a copy of the path, so it touches no state of the manager; the
        // stream stays on this side as the map's key. Exceptions become a logged null, which
        // handOverStreamFiles takes as a failure.
        m_streamFiles[stream] = g_threadPool.submit([path]() -> SoundFilePtr {
            try {
                return SoundFile::loadSoundFile(path);
            } catch (const std::exception& e) {
                g_logger.error(e.what());
                return nullptr;
            }
        });
        return stream;
    } catch (const std::exception& e) {
        g_logger.error("failed to load sound source: '{}'", e.what());
        return nullptr;
    }
}

void SoundManager::poll()
{
    const int64_t now = g_clock.millis();
    // After a step at 1000, a call at 1099 returns and one at 1100 runs. The stored time becomes
    // now, so steps missed during a long pause are not made up.
    if (now - m_lastSoundPoll < kPollInterval)
        return;
    m_lastSoundPoll = now;
    m_device.makeCurrent();
    updateItemAmbience();
    // Files are handed over before the sources are updated, so a stream gets its file and its
    // update in the same step, and one whose file failed is stopped before updateSources looks at
    // it.
    handOverStreamFiles();
    updateSources();
    for (const auto& [id, channel] : m_channels)
        channel->update();
    m_device.processContext();
    // The collection starts at 26 finished sources. Several may finish in one step, so the count
    // is reset rather than reduced.
    if (m_finishedSourceCount > kFinishedSourcesBeforeCollection) {
        m_finishedSourceCount = 0;
        g_lua.collectGarbage();
    }
}

void SoundManager::handOverStreamFiles()
{
    for (auto entry = m_streamFiles.begin(); entry != m_streamFiles.end();) {
        // A wait of zero seconds only asks whether the file is ready; an entry that is not stays
        // for the next step.
        if (entry->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++entry;
            continue;
        }
        // get can be called once on a future, so the entry is erased in this same pass.
        if (const SoundFilePtr file = entry->second.get())
            entry->first->setSoundFile(file);
        else
            entry->first->stop();
        entry = m_streamFiles.erase(entry);
    }
}

void SoundManager::updateSources()
{
    for (auto source = m_sources.begin(); source != m_sources.end();) {
        (*source)->update();
        if ((*source)->isPlaying()) {
            ++source;
            continue;
        }
        // erase answers the element after the removed one, so the loop advances only when a source
        // is kept.
        source = m_sources.erase(source);
        ++m_finishedSourceCount;
    }
}

SoundChannelPtr SoundManager::getChannel(int32_t id)
{
    m_device.makeCurrent();
    // The subscript adds an empty entry for a new id, and the reference lets the next statement
    // fill it in place. The answer is therefore never null, and playOnChannel uses it unchecked.
    SoundChannelPtr& channel = m_channels[id];
    if (!channel)
        channel = std::make_shared<SoundChannel>(id, *this);
    return channel;
}

SoundSourcePtr SoundManager::playOnChannel(int32_t channelId, const std::string& file, float gain)
{
    const SoundChannelPtr channel = getChannel(channelId);
    if (!channel->isEnabled())
        return nullptr;
    // The gains multiply: 0.5 asked on a channel at 0.8 plays at 0.4. The channel's gain is read
    // once here, for the start of the sound.
    const SoundSourcePtr source = play(file, 0, (gain == 0 ? 1.0f : gain) * channel->getGain(), 1.0f);
    if (source) {
        source->setChannel(channelId);
        source->setPosition({0, 0});
    }
    return source;
}

void SoundManager::playUISound(int32_t soundId)
{
    if (soundId <= 0)
        return;
    std::string name = m_catalog.getAudioFileNameById(soundId);
    // An id without a file of its own may stand for a group, in which case the first id from
    // getRandomSoundIds supplies the name. If that has none either, nothing plays.
    if (name.empty()) {
        const std::vector<uint32_t> randomIds = m_catalog.getRandomSoundIds(static_cast<uint32_t>(soundId));
        if (!randomIds.empty())
            name = m_catalog.getAudioFileNameById(static_cast<int>(randomIds.front()));
    }
    if (!name.empty())
        playOnChannel(kUiChannel, resolveClientSoundPath(name), 1.0f);
}

void SoundManager::stopChannelSources(int32_t channelId, const SoundSourcePtr& except)
{
    m_device.makeCurrent();
    for (const SoundSourcePtr& source : m_sources) {
        // A null except spares no source, since null entries are already skipped by the first
        // test.
        if (source && source != except && source->getChannel() == channelId)
            source->stop();
    }
}

void SoundManager::stopAll()
{
    m_device.makeCurrent();
    stopAmbience();
    clearPlaybackHistory();
    for (const SoundSourcePtr& source : m_sources)
        source->stop();
    for (const auto& [id, channel] : m_channels)
        channel->stop(0);
}

void SoundManager::stopGameSounds()
{
    m_device.makeCurrent();
    stopAmbience();
    clearPlaybackHistory();
    // Channels and sources are filtered separately, because m_sources also holds sounds that play
    // outside the numbered channels and no channel would stop those.
    for (const auto& [id, channel] : m_channels) {
        if (id != kMusicChannel)
            channel->stop(0);
    }
    for (const SoundSourcePtr& source : m_sources) {
        if (source->getChannel() != kMusicChannel)
            source->stop();
    }
}

std::string SoundManager::resolveSoundPath(const std::string& file) const
{
    return g_resources.resolvePath(g_resources.guessFilePath(file, "ogg"));
}

std::string SoundManager::resolveClientSoundPath(const std::string& file)
{
    const uint16_t version = m_world->getProtocolVersion();
    // The prefix is rebuilt only when the version changes. Version 1300 turns "a.ogg" into
    // "/sounds/1300/a.ogg"; version 0 gives an empty prefix and the name comes back unchanged.
    if (version != m_clientSoundsPrefixVersion) {
        m_clientSoundsPrefixVersion = version;
        m_clientSoundsPrefix = version != 0 ? fmt::format("/sounds/{}/", version) : std::string();
    }
    return m_clientSoundsPrefix.empty() ? file : m_clientSoundsPrefix + file;
}

void SoundManager::setPosition(const Point& position)
{
    // Listener calls act on the current context, so without an open one there is nothing to
    // position.
    if (!m_device.isOpen())
        return;
    m_device.makeCurrent();
    alListener3f(AL_POSITION, static_cast<float>(position.x), static_cast<float>(position.y), 0);
}

SoundEffectPtr SoundManager::createSoundEffect()
{
    // The effect's constructor records the current context and generates its ids there, so the
    // device's own has to be made current first.
    m_device.makeCurrent();
    return std::make_shared<SoundEffect>(m_device.device());
}

bool SoundManager::isEaxEnabled() const
{
    return alGetEnumValue("AL_EFFECT_EAXREVERB") != 0;
}

bool SoundManager::loadClientFiles(const std::string& directory)
{
    // The catalogue is loaded by the client version, while resolveClientSoundPath builds its paths
    // from the protocol version; the two are separate values of the world.
    return m_catalog.loadClientFiles(directory, m_world->getClientVersion());
}
