/*
 * Exercises a SoundManager on OpenAL's null output with a clock moved by hand, so nothing is heard
 * and no test waits for real time. A test writes its files under "/sounds/", opens the device,
 * preloads what it wants cached and then plays. Sounds that are not cached load on the thread pool
 * and reach their source in a later update, which is why some tests poll. The tests up to the
 * protocol version one share the fixture of the included header. The last one brings its own, with
 * a Lua state, to watch finished sources being counted and garbage collected.
 */
#include "soundmanagertest.h"

#include <support/logcapture.h>
#include <support/luafixture.h>
#include <support/thrownerror.h>

#include <framework/lua/luainterface.h>
#include <framework/sound/soundchannel.h>
#include <framework/sound/soundsource.h>
#include <framework/sound/streamsoundsource.h>

#include <AL/al.h>

namespace {

// Reads the value back from OpenAL rather than from the source object. The start value of -1 is
// neither a valid gain nor a valid pitch, so a query that fails and writes nothing cannot pass for
// a result.
float sourceFloat(const SoundSourcePtr& source, ALenum property)
{
    float value = -1;
    alGetSourcef(source->getSourceId(), property, &value);
    return value;
}

TEST_F(SoundManagerTest, TheDeviceOpensFallsBackAndSwitches)
{
    ASSERT_EQ(m_sounds.getAudioDevices(), std::vector<std::string>({"No Output"}));
    {
        // Before init, a device name is stored and opened; one that fails
        // falls back to the default.
        const LogCapture log;
        EXPECT_TRUE(m_sounds.setAudioDevice("Nowhere"));
        EXPECT_EQ(log.lines(), std::vector<std::string>({"WARNING: Unable to open audio device 'Nowhere', falling back to default"}));
        // The name that failed is not kept: an empty name stands for the default device.
        EXPECT_EQ(m_sounds.getAudioDevice(), "");
        EXPECT_TRUE(m_sounds.isAudioEnabled());
    }
    writeSeconds("a.ogg", 0.5);
    m_sounds.preload("/sounds/a");
    // Source and channel are both taken before the table runs, so that the rows and the checks
    // after them can tell what outlives a switch.
    const SoundSourcePtr playing = m_sounds.play("/sounds/a");
    const SoundChannelPtr channel = m_sounds.getChannel(4);

    struct Case
    {
        const char* name;
        const char* device;
        const char* stored;
        // The rows share one manager and run in order, so this is the state left by all rows so
        // far. The third row stops the source, and the fourth expects false although it changes
        // nothing itself.
        bool playingAfter;
    };
    const Case cases[] = {
        {"auto is the default device, already open", "auto", "", true},
        {"and so is (auto-select)", "(auto-select)", "", true},
        {"another device: the full switch", "No Output", "No Output", false},
        {"the same name changes nothing", "No Output", "No Output", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const LogCapture log;
        EXPECT_TRUE(m_sounds.setAudioDevice(row.device));
        EXPECT_EQ(m_sounds.getAudioDevice(), row.stored);
        EXPECT_EQ(!m_sounds.getSources().empty(), row.playingAfter);
        EXPECT_EQ(playing->isPlaying(), row.playingAfter);
        EXPECT_TRUE(log.lines().empty()) << log.text();
    }
    // The switch keeps the channels; the cache went with the old device.
    EXPECT_EQ(m_sounds.getChannel(4), channel);
    EXPECT_FALSE(m_sounds.isCached("/sounds/a"));
    // With the cache gone the sound can still be played, which shows that the new device is up.
    EXPECT_TRUE(m_sounds.play("/sounds/a"));
}

TEST_F(SoundManagerTest, ADeviceMovesInPlaceWhenItCan)
{
    m_sounds.init();
    writeSeconds("a.ogg", 0.5);
    m_sounds.preload("/sounds/a");
    const SoundSourcePtr playing = m_sounds.play("/sounds/a");

    std::vector<std::string> asked;
    // Stands in for the in-place move and answers true to the first request only. The name is
    // recorded before the size is compared, so "Speakers" gives size 1 and succeeds, and the next
    // request gives size 2 and fails. A null name means the default device and is noted as
    // "(default)".
    m_sounds.setDeviceReopener([&](ALCdevice_struct*, const char* name) {
        asked.emplace_back(name ? name : "(default)");
        return asked.size() == 1;
    });
    EXPECT_TRUE(m_sounds.setAudioDevice("Speakers"));
    EXPECT_EQ(m_sounds.getAudioDevice(), "Speakers");
    EXPECT_TRUE(playing->isPlaying());
    // The source that was playing is still the manager's only one, so nothing was torn down for
    // the move.
    EXPECT_EQ(m_sounds.getSources().size(), 1u);

    // A failed move is warned about, and the full switch follows.
    const LogCapture log;
    // "auto" reaches the reopener as a null name, while the warning quotes the name as the caller
    // gave it.
    EXPECT_TRUE(m_sounds.setAudioDevice("auto"));
    EXPECT_EQ(asked, std::vector<std::string>({"Speakers", "(default)"}));
    EXPECT_TRUE(log.saw("WARNING: alcReopenDeviceSOFT failed for device 'auto'")) << log.text();
    EXPECT_FALSE(playing->isPlaying());
    EXPECT_TRUE(m_sounds.getSources().empty());
}

TEST_F(SoundManagerTest, PlayStartsASourceOnlyWhenAudioIsUp)
{
    writeSeconds("a.ogg", 0.5);
    EXPECT_FALSE(m_sounds.play("/sounds/a")) << "no device is open";
    m_sounds.init();
    m_sounds.preload("/sounds/a");

    // With zeros for all three optional arguments, gain and pitch still read 1 and no fade starts.
    // The later call with 2, 0.5 and 1 begins a fade in.
    const SoundSourcePtr source = m_sounds.play("/sounds/a", 0, 0, 0);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->getName(), "/sounds/a.ogg");
    EXPECT_EQ(sourceFloat(source, AL_GAIN), 1.0f);
    EXPECT_EQ(sourceFloat(source, AL_PITCH), 1.0f);
    EXPECT_TRUE(source->isRelative());
    EXPECT_EQ(source->getFadeState(), SoundSource::FadeNone);
    EXPECT_EQ(m_sounds.play("/sounds/a", 2, 0.5f, 1)->getFadeState(), SoundSource::FadeIn);

    const LogCapture log;
    // Disabling stops what is playing, and a play while disabled returns null without logging
    // anything. Enabling again is enough for the next play, with no second init.
    m_sounds.disableAudio();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(m_sounds.play("/sounds/a"));
    EXPECT_TRUE(log.lines().empty()) << log.text();
    m_sounds.enableAudio();
    EXPECT_TRUE(m_sounds.play("/sounds/a"));
}

TEST_F(SoundManagerTest, ShortFilesAreCachedAndLongOnesStream)
{
    m_sounds.init();
    // The two lengths lie on either side of the cache limit. At 44,100 Hz in 16-bit mono, 1.1 s is
    // about 97,020 bytes and 1.2 s about 105,840.
    writeSeconds("short.ogg", 1.1);
    writeSeconds("long.ogg", 1.2);
    // The length of 16 is passed because the header holds zero bytes, at which a plain literal
    // would be cut off. The format is judged by these bytes and not by the ".ogg" name, so preload
    // throws.
    writeSound("wave.ogg", std::string("RIFF\x24\0\0\0WAVEfmt ", 16));
    m_sounds.preload("/sounds/short");
    m_sounds.preload("/sounds/long");
    EXPECT_TRUE(m_sounds.isCached("/sounds/short.ogg"));
    EXPECT_FALSE(m_sounds.isCached("/sounds/long.ogg"));
    EXPECT_EQ(errorOf([&] { m_sounds.preload("/sounds/wave"); }), "unknown sound file format /sounds/wave.ogg");

    const SoundSourcePtr cached = m_sounds.play("/sounds/short");
    EXPECT_EQ(cached->getClassName(), "SoundSource");
    const SoundSourcePtr streamed = m_sounds.play("/sounds/long");
    EXPECT_EQ(streamed->getClassName(), "StreamSoundSource");
    // No update has run since the play, so the long file still counts as pending even if the pool
    // has finished loading it.
    EXPECT_EQ(m_sounds.getPendingStreamCount(), 1u);
}

TEST_F(SoundManagerTest, StreamedFilesArriveOnTheNextUpdate)
{
    m_sounds.init();
    writeSeconds("long.ogg", 3);
    writeSound("bad.ogg", "RIFF");
    // Before the plays: the pool may report the bad file at once.
    const LogCapture log;
    // The cast gives null if play returned a cached source or none at all, so the assertion below
    // has to come before either pointer is used.
    const auto streamed = std::dynamic_pointer_cast<StreamSoundSource>(m_sounds.play("/sounds/long"));
    const auto failing = std::dynamic_pointer_cast<StreamSoundSource>(m_sounds.play("/sounds/bad"));
    ASSERT_TRUE(streamed && failing);
    EXPECT_FALSE(streamed->getSoundFile());

    // The helper waits for the pool before it polls, so both loads are finished and a single
    // update settles them.
    pollAfterInterval();
    EXPECT_TRUE(streamed->getSoundFile());
    ALint state = 0;
    alGetSourcei(streamed->getSourceId(), AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    // The failed load is stopped and dropped in the same step.
    EXPECT_FALSE(failing->isPlaying());
    EXPECT_EQ(m_sounds.getSources(), std::vector<SoundSourcePtr>({streamed}));
    EXPECT_EQ(m_sounds.getPendingStreamCount(), 0u);
    EXPECT_TRUE(log.saw("ERROR: unknown sound file format /sounds/bad.ogg")) << log.text();
}

TEST_F(SoundManagerTest, TheClientSoundPathFollowsTheProtocolVersion)
{
    struct Case
    {
        uint16_t version;
        const char* path;
    };
    // The rows run in order on one manager. The repeated 1100 asks again with the version
    // unchanged, and the closing 0 shows that an earlier version's folder does not stick.
    const Case cases[] = {{0, "a.ogg"}, {1100, "/sounds/1100/a.ogg"}, {1100, "/sounds/1100/a.ogg"}, {1310, "/sounds/1310/a.ogg"}, {0, "a.ogg"}};
    for (const Case& row : cases) {
        m_world.protocolVersion = row.version;
        EXPECT_EQ(m_sounds.resolveClientSoundPath("a.ogg"), row.path) << row.version;
    }
}

// The update step runs every 100 ms of the application clock; the sources
// it drops are counted, and past 25 Lua collects its garbage.
class SoundManagerPollTest : public LuaFixture, public VfsFixture
{
protected:
    SoundManagerPollTest() { g_clock.setCurrentMicros(m_now * 1000); }
    // The manager shuts down here, while the Lua state and the files are still there: base classes
    // are destroyed after this body.
    ~SoundManagerPollTest() override { m_sounds.terminate(); }

    // The time counts from m_now, not from the previous call, so pollAt(99) and pollAt(100) are 1
    // ms apart.
    void pollAt(int64_t millis)
    {
        g_clock.setCurrentMicros((m_now + millis) * 1000);
        m_sounds.poll();
    }

    // The result of play is used unchecked, so audio must be up and the file present. A stopped
    // source stays in the manager's list until an update drops it.
    void playAndStop(int count)
    {
        for (int i = 0; i < count; ++i)
            m_sounds.play("/sounds/a")->stop();
    }

    int64_t m_now = 2'000'000;
    SoundManager m_sounds;
};

TEST_F(SoundManagerPollTest, UpdatesAreThrottledAndFinishedSourcesCollected)
{
    writeReal("work/sounds/a.ogg", encodeOggTone({.frames = 4410}));
    m_sounds.init();
    m_sounds.preload("/sounds/a");
    // This first update starts the interval: at 99 ms the stopped source is still listed, and at
    // 100 ms it is dropped.
    pollAt(0);
    playAndStop(1);
    pollAt(99);
    EXPECT_EQ(m_sounds.getSources().size(), 1u);
    pollAt(100);
    EXPECT_TRUE(m_sounds.getSources().empty());

    // A script object that says when it is collected.
    run("collected = false; local p = newproxy(true); getmetatable(p).__gc = function() collected = true end");
    // One source was dropped above, so these 24 make 25, which is not yet past the limit. The
    // single one after them makes 26, and the collection then runs the proxy's __gc.
    playAndStop(24);
    pollAt(200);
    EXPECT_EQ(text("collected"), "false") << "25 sources finished";
    playAndStop(1);
    pollAt(300);
    EXPECT_EQ(text("collected"), "true") << "26 sources finished";
}

}
