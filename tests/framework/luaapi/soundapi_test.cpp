// g_sounds and the sound classes as scripts use them, on OpenAL's null output.

#include "scriptvfstest.h"

#include <support/logcapture.h>
#include <support/oggwriter.h>
#include <support/soundbankwriter.h>

#include <framework/core/clock.h>
#include <framework/core/threadpool.h>
#include <framework/lua/luabinder.h>
#include <framework/sound/combinedsoundsource.h>
#include <framework/sound/fadeclock.h>
#include <framework/sound/soundchannel.h>
#include <framework/sound/soundeffect.h>
#include <framework/sound/soundmanager.h>
#include <framework/sound/soundworld.h>
#include <framework/sound/streamsoundsource.h>

namespace {

// Milliseconds, the one time base of these tests. It only grows, also from test to test, because
// g_sounds outlives each fixture and keeps the time of its last update.
int64_t g_millis = 5'000'000;

int64_t handDrivenMillis()
{
    return g_millis;
}

// Puts the local player at a fixed place, so a test can choose how far away an effect sounds by
// its position alone.
class PlayerAt : public SoundWorld
{
public:
    std::optional<Position> getLocalPlayerPosition() const override { return Position(100, 100, 7); }
};

class SoundApiTest : public ScriptVfsTest
{
protected:
    void SetUp() override
    {
        ScriptVfsTest::SetUp();
        // The fade clock and g_clock are both driven from g_millis, so a fade moves on only when a
        // test moves the time and never while the test merely runs.
        fadeclock::setSource(handDrivenMillis);
        // g_sounds remembers its last update from the tests before.
        g_millis += 1'000'000;
        // g_clock counts microseconds, hence the factor 1000: 6'000'000 ms, the value in the first
        // test to run, becomes 6'000'000'000.
        g_clock.setCurrentMicros(g_millis * 1000);
        // The tests preload the short tone and leave the twenty times longer one to be streamed.
        // Files under work/ appear to scripts from the root, so this one is /sounds/short.ogg.
        writeReal("work/sounds/short.ogg", encodeOggTone({.frames = 4410}));
        writeReal("work/sounds/tone.ogg", encodeOggTone({.frames = 88200}));
        g_sounds.init();
        // A manager that was terminated before keeps audio off.
        g_sounds.setAudioEnabled(true);
    }

    void TearDown() override
    {
        // The Lua state goes first, since its globals still hold sources and channels. Then the
        // pool finishes its jobs before the manager they may work for is terminated.
        ScriptVfsTest::TearDown();
        g_threadPool.wait();
        // A world set by a test is a local of the test body and is gone by now, so the manager
        // must drop its pointer before anything else uses it.
        g_sounds.setWorld(nullptr);
        g_sounds.terminate();
        fadeclock::setSource(nullptr);
    }

    // The update step, after the time it waits between runs.
    static void updateSounds(int64_t millis = SoundManager::kPollInterval)
    {
        // Jobs of the pool have to finish first, so that their results are there for this poll and
        // not for some later one. The clock moves before the poll, which would otherwise see no
        // time gone by.
        g_threadPool.wait();
        g_millis += millis;
        g_clock.setCurrentMicros(g_millis * 1000);
        g_sounds.poll();
    }
};

// Whether a sound was preloaded decides its class: the preloaded one plays as a plain SoundSource,
// the other as a StreamSoundSource. The names carry no extension, yet the .ogg files are found.
TEST_F(SoundApiTest, SourcesReachScriptsUnderTheirOwnClass)
{
    run("g_sounds.preload('/sounds/short')\n"
        "streamed = g_sounds.play('/sounds/tone', 0, 0, 0)\n"
        "cached = g_sounds.play('/sounds/short')");
    EXPECT_EQ(text("streamed:getClassName()"), "StreamSoundSource");
    EXPECT_EQ(text("cached:getClassName()"), "SoundSource");
    updateSounds();
    EXPECT_EQ(text("streamed:isPlaying()"), "true");
    run("streamed:setGain(0.5) streamed:setFading(2, 0.5)");
    // The streamed sound was played first, so it is at the front of the manager's list. The cast
    // checks that as well as the class.
    const auto streamed = std::dynamic_pointer_cast<StreamSoundSource>(g_sounds.getSources().front());
    ASSERT_TRUE(streamed);
    EXPECT_FLOAT_EQ(streamed->getGain(), 0.5f);
    // The 2 that the script passed arrives as the enumerator FadeOut.
    EXPECT_EQ(streamed->getFadeState(), SoundSource::FadeOut);
    // Half a second of updates ends the fade-out.
    for (int step = 0; step < 5; ++step)
        updateSounds();
    // No script stopped this source: the end of the fade did.
    EXPECT_EQ(text("streamed:isPlaying()"), "false");
    run("cached:stop()");
    EXPECT_EQ(text("cached:isPlaying()"), "false");

    // Every kind of object sound hands out has a class to reach scripts by.
    g_lua.pushObject(std::make_shared<CombinedSoundSource>());
    // pushObject leaves the object on the Lua stack, and setGlobal takes it from there under this
    // name.
    g_lua.setGlobal("combined");
    // A combined source without any parts still reports that it is playing.
    EXPECT_EQ(text("combined:getClassName() .. ' ' .. tostring(combined:isPlaying())"), "CombinedSoundSource true");
    run("made = SoundSource.create(1, 2)");
    // Not started yet, which OpenAL counts as playing.
    EXPECT_EQ(text("made:getClassName() .. ' ' .. tostring(made:isPlaying())"), "SoundSource true");
    EXPECT_EQ(text("g_sounds.createSoundEffect():getClassName() .. ' ' .. g_sounds.getChannel(3):getClassName()"), "SoundEffect SoundChannel");
}

TEST_F(SoundApiTest, NamesKeepOrCutTheirBytes)
{
    // The doubled backslash leaves the escape to Lua, so the name has three bytes: a, NUL, b.
    // Natively it ends at the NUL, which leaves "a".
    run("local source = SoundSource.create() source:setName('a\\0b') named = source");
    // The conditional yields a pointer of its own, whose life the reference extends, so the empty
    // list is covered without touching front().
    const SoundSourcePtr& source = g_sounds.getSources().empty() ? nullptr : g_sounds.getSources().front();
    EXPECT_FALSE(source) << "a source a script made is not the manager's";
    // The 1 asks for one result to stay on the stack, which popValue then converts and removes.
    run("return named", 1);
    EXPECT_EQ(g_lua.popValue<SoundSourcePtr>()->getName(), "a");
}

TEST_F(SoundApiTest, TheManagersSwitchesAndDevice)
{
    EXPECT_EQ(text("g_sounds.getAudioDevice()"), "");
    run("g_sounds.disableAudio()");
    EXPECT_EQ(text("g_sounds.isAudioEnabled()"), "false");
    // With audio off a script gets nil in place of a source, so it has to check before it calls
    // methods on the result.
    EXPECT_EQ(text("g_sounds.play('/sounds/short')"), "nil");
    // The second call shows that enabling is no toggle: audio stays on.
    run("g_sounds.enableAudio() g_sounds.enableAudio()");
    EXPECT_EQ(text("g_sounds.isAudioEnabled()"), "true");
    // The mode is read beforehand, so the check holds whichever way it was set: two toggles lead
    // back to it.
    const std::string debug = text("g_sounds.isDebugMode()");
    run("g_sounds.toggleDebugMode() g_sounds.toggleDebugMode()");
    EXPECT_EQ(text("g_sounds.isDebugMode()"), debug);
    EXPECT_EQ(text("#g_sounds.getAudioDevices() > 0"), "true");
    EXPECT_EQ(text("g_sounds.setAudioDevice('auto')"), "true");
    run("g_sounds.stopAll(1, 2) g_sounds.setPosition({x = 3, y = 4})");
    // The colon passes g_sounds itself as the first argument, so a table arrives where the channel
    // number is expected.
    EXPECT_NE(errorOf("g_sounds:getChannel(1)").find("attempt to cast a 'table' lua value to 'int'"), std::string::npos);

    testing::internal::CaptureStdout();
    run("g_sounds.createSoundEffect():setPreset('cave')");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Using EAX Reverb!\n");
    EXPECT_EQ(text("g_sounds.isEaxEnabled()"), "true");

    // A WAV header under an .ogg name. The length is given because the text contains NUL bytes: 4
    // + 4 + 4 + 4 = 16, where a plain literal would end after five.
    writeReal("work/sounds/bad.ogg", std::string("RIFF\x24\0\0\0WAVEfmt ", 16));
    EXPECT_NE(errorOf("g_sounds.preload('/sounds/bad')").find("unknown sound file format /sounds/bad.ogg"), std::string::npos);
}

TEST_F(SoundApiTest, ChannelsFromScripts)
{
    run("g_sounds.preload('/sounds/short') channel = g_sounds.getChannel(4)\n"
        "channel:enqueue('/sounds/short', 0, 1, 1) channel:enqueue('/sounds/tone', 0, 1, 1)");
    EXPECT_EQ(text("channel:getId()"), "4");
    updateSounds();
    const SoundChannelPtr channel = g_sounds.getChannel(4);
    // Held as a shared pointer, so that the source can still be compared and asked for its name
    // after the channel has moved on.
    const SoundSourcePtr first = channel->getCurrentSource();
    ASSERT_TRUE(first);
    // Already enabled: neither changes what plays.
    run("channel:enable() channel:setEnabled(true)");
    EXPECT_EQ(channel->getCurrentSource(), first);
    EXPECT_TRUE(first->isPlaying());
    // Both play in turn over the updates.
    first->stop();
    // Stopping a source does not start the next one by itself; the channel does that in its
    // update.
    updateSounds();
    ASSERT_TRUE(channel->getCurrentSource());
    // Compares the names without saying which sound comes first, so the test does not depend on
    // the order in which the channel takes its queue.
    EXPECT_NE(channel->getCurrentSource()->getName(), first->getName());

    run("channel:setGain(0.5) channel:disable()");
    // Disabling leaves the gain as it was set.
    EXPECT_EQ(text("channel:getGain() .. ' ' .. tostring(channel:isEnabled())"), "0.5 false");
    EXPECT_EQ(text("channel:play('/sounds/short', 0, 1, 1)"), "nil");

    // A channel is no source: the call is skipped with the warning.
    const LogCapture log;
    EXPECT_EQ(text("SoundSource.isPlaying(channel)"), "false");
    run("SoundSource.play(channel) SoundSource.stop(nil)");
    // One line for each of the three calls. The skipped isPlaying still returns false, so a script
    // goes on running after it.
    EXPECT_EQ(log.lines().size(), 3u) << log.text();
    EXPECT_TRUE(log.saw("Lua warning: member function call skipped because the passed object is nil")) << log.text();
}

TEST_F(SoundApiTest, TheCatalogueAndTheServerSoundSettings)
{
    writeReal("work/sounds/catalog/catalog-sound.json", soundCatalogJson({{"sounds", "bank.dat"}}));
    writeReal("work/sounds/catalog/bank.dat", SoundBankWriter().sound(7, "sounds/short.ogg").effect(3, 7, 7).effect(4, 2, 0, {7, 8}).bytes());
    EXPECT_EQ(text("g_sounds.loadClientFiles('/sounds/catalog/')"), "true");
    EXPECT_EQ(text("g_sounds.getAudioFileNameById(7) .. ' ' .. g_sounds.getSoundEffectType(3)"), "sounds/short.ogg 7");
    // Effect 4 lists two sounds. Effect 5 is not in the bank and gives an empty table, not nil, so
    // taking its length works.
    EXPECT_EQ(text("table.concat(g_sounds.getRandomSoundIds(4), ' ') .. '|' .. #g_sounds.getRandomSoundIds(5)"), "7 8|0");

    // A creature attack that the server reports, silenced and let through.
    const PlayerAt world;
    g_sounds.setWorld(&world);
    g_sounds.preload("/sounds/short");
    for (const char* volume : {"1", "2"}) {
        SCOPED_TRACE(volume);
        run(std::string("g_configs.getSettings():setValue('battleSoundCreature', '") + volume + "') g_sounds.refreshProtocolSoundSettings()");
        updateSounds(SoundManager::kRepeatWindow);
        // Counted after the update, which may itself change the list, so that the difference comes
        // from the effect alone.
        const size_t before = g_sounds.getSources().size();
        // One tile beside the player and on the same floor. With volume 1 the list keeps its
        // length, with 2 it grows by one.
        g_sounds.playSoundEffect(3, 3, Position(101, 100, 7));
        EXPECT_EQ(g_sounds.getSources().size(), before + (volume[0] == '2'));
    }
    EXPECT_EQ(g_sounds.getSources().back()->getChannel(), SoundManager::kEffectChannel);
}

}
