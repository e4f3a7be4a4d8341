/*
 * Three short files are preloaded into a SoundManager, and its channels are driven through queues,
 * gain changes, switches and stops. The queue tests move on by stopping the current source and
 * then polling, since the poll is what starts the next entry. The other tests start sounds both on
 * channels and outside them, and check which survive a channel's stop or the end of a game.
 */
#include "soundmanagertest.h"

#include <framework/sound/soundchannel.h>
#include <framework/sound/soundsource.h>

#include <set>

namespace {

class SoundChannelTest : public SoundManagerTest
{
protected:
    // A file has to be on disk before it is preloaded, and the manager is initialised before
    // either.
    SoundChannelTest()
    {
        m_sounds.init();
        for (const char* name : {"a", "b", "c"}) {
            writeSeconds(std::string(name) + ".ogg", 0.2);
            m_sounds.preload(std::string("/sounds/") + name);
        }
    }

    // The file the channel plays, or "-".
    static std::string playing(const SoundChannelPtr& channel)
    {
        // "/sounds/" is 8 characters long, so the character at index 8 is the file's letter:
        // "/sounds/a.ogg" gives "a". This works for files with one-letter names.
        const SoundSourcePtr& source = channel->getCurrentSource();
        return source && source->isPlaying() ? source->getName().substr(8, 1) : "-";
    }

    // Ends the channel's sound as if it had played out, and runs the update.
    void endAndPoll(const SoundChannelPtr& channel)
    {
        // A channel that has played nothing yet may have no source; then the poll alone starts the
        // first entry.
        if (channel->getCurrentSource())
            channel->getCurrentSource()->stop();
        pollAfterInterval();
    }
};

TEST_F(SoundChannelTest, AQueueCyclesInAShuffledOrder)
{
    const SoundChannelPtr channel = m_sounds.getChannel(5);
    for (const char* name : {"a", "b", "c"})
        channel->enqueue(std::string("/sounds/") + name, 0, 1, 1);
    EXPECT_EQ(channel->getQueueSize(), 3u);

    std::string order;
    // Six steps make two full cycles of the three entries. The order itself is random, so the
    // checks accept any permutation as long as it repeats, such as "bcabca".
    for (int step = 0; step < 6; ++step) {
        endAndPoll(channel);
        order += playing(channel);
    }
    // Each plays once a cycle, and the cycle repeats.
    EXPECT_EQ(std::set<char>(order.begin(), order.begin() + 3), std::set<char>({'a', 'b', 'c'}));
    EXPECT_EQ(order.substr(3), order.substr(0, 3));
    EXPECT_EQ(channel->getCurrentSource()->getChannel(), 5);

    // The stop empties the queue as well; with entries left, the poll below would start the next
    // one.
    channel->stop(0);
    EXPECT_EQ(channel->getQueueSize(), 0u);
    endAndPoll(channel);
    EXPECT_EQ(playing(channel), "-");
}

TEST_F(SoundChannelTest, TheGainAndTheSwitchApplyToWhatPlays)
{
    const SoundChannelPtr channel = m_sounds.getChannel(5);
    channel->enqueue("/sounds/a", 0, 0.8f, 1);
    channel->enqueue("/sounds/b", 0, 0.8f, 1);
    pollAfterInterval();
    ASSERT_NE(playing(channel), "-");
    EXPECT_FLOAT_EQ(channel->getCurrentSource()->getGain(), 0.8f);
    // The new channel gain is set on the playing source as it is, giving 0.5. The entry's own gain
    // comes in when the next entry starts: 0.8 * 0.5 = 0.4.
    channel->setGain(0.5f);
    EXPECT_FLOAT_EQ(channel->getCurrentSource()->getGain(), 0.5f);
    endAndPoll(channel);
    EXPECT_FLOAT_EQ(channel->getCurrentSource()->getGain(), 0.4f);

    // Disabled, the channel stops and starts nothing; enabled, it goes on
    // with the next entry at once.
    const std::string before = playing(channel);
    channel->disable();
    EXPECT_EQ(playing(channel), "-");
    pollAfterInterval();
    EXPECT_EQ(playing(channel), "-");
    // A direct play is refused as well, not just the queue.
    EXPECT_FALSE(channel->play("/sounds/a"));
    channel->setEnabled(true);
    EXPECT_NE(playing(channel), "-");
    // With two entries in the queue, the next one has to be the other file.
    EXPECT_NE(playing(channel), before);
}

TEST_F(SoundChannelTest, StoppingAChannelStopsItsSoundsOnly)
{
    struct Case
    {
        int32_t channel;
        float fadeTime;
    };
    // Each row plays three sounds: one outside channels, one put on the channel through the
    // manager, and one the channel itself holds as current. The fade applies to the current one;
    // the sound from playOnChannel stops at once even with a fade of 2.
    for (const Case row : {Case{256, 0}, Case{3, 0}, Case{3, 2}}) {
        SCOPED_TRACE(testing::Message() << "channel " << row.channel << ", fade " << row.fadeTime);
        const SoundSourcePtr direct = m_sounds.play("/sounds/a");
        const SoundSourcePtr other = m_sounds.playOnChannel(row.channel, "/sounds/b", 1);
        const SoundSourcePtr current = m_sounds.getChannel(row.channel)->play("/sounds/c");
        ASSERT_TRUE(direct && other && current);
        EXPECT_EQ(other->getChannel(), row.channel);
        m_sounds.getChannel(row.channel)->stop(row.fadeTime);
        EXPECT_TRUE(direct->isPlaying()) << "played outside any channel";
        EXPECT_FALSE(other->isPlaying());
        // No time passes between the stop and this check, so a fading source has to be playing
        // still.
        EXPECT_EQ(current->isPlaying(), row.fadeTime > 0);
        EXPECT_EQ(current->getFadeState(), row.fadeTime > 0 ? SoundSource::FadeOut : SoundSource::FadeNone);
        // The direct sound outlives the channel's stop and would otherwise play on into the next
        // row.
        m_sounds.stopAll();
    }
}

TEST_F(SoundChannelTest, AGameEndKeepsTheMusic)
{
    const SoundSourcePtr music = m_sounds.getChannel(SoundManager::kMusicChannel)->play("/sounds/a");
    const SoundSourcePtr effect = m_sounds.playOnChannel(3, "/sounds/b", 1);
    const SoundSourcePtr direct = m_sounds.play("/sounds/c");
    // A waiting queue must be emptied too, or a later poll could start its sound after the game
    // has ended.
    m_sounds.getChannel(6)->enqueue("/sounds/a");
    m_sounds.stopGameSounds();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(effect->isPlaying());
    EXPECT_FALSE(direct->isPlaying());
    EXPECT_EQ(m_sounds.getChannel(6)->getQueueSize(), 0u);
}

}
