/*
 * Debug snapshots of a SoundManager are taken after setting up sounds, channel settings, recorded
 * playbacks or map tiles, and compared entry by entry, order included. The base fixture preloads
 * eight short files, so that sources playing at the same time can be told apart by name. The event
 * test moves m_now and g_clock together, which makes the ages exact numbers. A derived fixture
 * adds a bank of item ambiences and a player position; there a poll has to run after the tiles are
 * set, as it is the poll that starts the loops.
 */
#include "soundmanagertest.h"

#include <support/soundbankwriter.h>

#include <framework/resources/config.h>
#include <framework/resources/configmanager.h>
#include <framework/sound/soundchannel.h>
#include <framework/sound/sounddebugsnapshot.h>
#include <framework/sound/soundsource.h>

#include <fmt/format.h>

namespace {

class SoundDebugSnapshotTest : public SoundManagerTest
{
protected:
    // The configuration is up before the manager, because a snapshot takes its master volume from
    // the "soundMaster" setting. The destructor takes it down again, so one test's stored value
    // does not reach the next.
    SoundDebugSnapshotTest()
    {
        g_configs.init();
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"})
            writeSeconds(fmt::format("{}.ogg", name), 0.3);
        m_sounds.init();
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"})
            m_sounds.preload(fmt::format("/sounds/{}", name));
    }
    ~SoundDebugSnapshotTest() override { g_configs.terminate(); }
};

TEST_F(SoundDebugSnapshotTest, TwelveChannelsAreListedBeforeAnyExists)
{
    const SoundDebugSnapshot before = m_sounds.getDebugSnapshot();
    EXPECT_TRUE(before.audioEnabled);
    EXPECT_FALSE(before.debugMode);
    EXPECT_EQ(before.masterVolume, 100);
    ASSERT_EQ(before.channels.size(), 12u);
    for (int32_t id = 1; id <= 12; ++id) {
        // Channel ids start at 1 and the list at 0, so channel 3 is found at index 2 here and in
        // the tests below.
        const SoundChannelSnapshot& channel = before.channels[static_cast<size_t>(id - 1)];
        EXPECT_EQ(channel.id, id);
        EXPECT_EQ(channel.name, getSoundChannelName(id));
        EXPECT_EQ(channel.gain, 1.0f);
        EXPECT_TRUE(channel.enabled);
        EXPECT_EQ(channel.activeSources, 0);
        EXPECT_EQ(channel.activity, 0.0f);
    }
    EXPECT_EQ(before.channels[2].name, "Effect");
    // The twelve entries above were filled with defaults; taking a snapshot must not create the
    // channels it describes.
    EXPECT_TRUE(m_sounds.getChannels().empty());

    // From here on channels 4 and 11 exist, and the snapshot has to show their own values at
    // indexes 3 and 10 in place of the defaults.
    m_sounds.getChannel(4)->setGain(0.25f);
    m_sounds.getChannel(11)->setEnabled(false);
    m_sounds.toggleDebugMode();
    m_sounds.disableAudio();
    const SoundDebugSnapshot after = m_sounds.getDebugSnapshot();
    EXPECT_FALSE(after.audioEnabled);
    EXPECT_TRUE(after.debugMode);
    EXPECT_EQ(after.channels[3].gain, 0.25f);
    EXPECT_FALSE(after.channels[10].enabled);
}

TEST_F(SoundDebugSnapshotTest, SourcesAreListedByGainWithTheirKindAndActivity)
{
    // Among sources of equal gain, b starts before a and f before g, so a listing in starting
    // order would fail the rows below.
    m_sounds.playOnChannel(3, "/sounds/b", 0.8f);
    m_sounds.playOnChannel(3, "/sounds/a", 0.8f);
    m_sounds.playOnChannel(5, "/sounds/c", 1.5f);
    m_sounds.play("/sounds/d", 0, 0.3f);
    m_sounds.playOnChannel(1, "/sounds/e", 0.3f);
    m_sounds.playOnChannel(12, "/sounds/f", 0.2f);
    m_sounds.playOnChannel(10, "/sounds/g", 0.2f);
    m_sounds.playOnChannel(2, "/sounds/h", 0.1f)->setPosition({1, 0});
    // Two seconds long and not preloaded, this file is the one source expected to stream.
    writeSeconds("long.ogg", 2.0);
    m_sounds.playOnChannel(40, "/sounds/long", 0.05f);
    // A stopped source must not be listed: ten sounds were started, nine rows are expected.
    m_sounds.play("/sounds/a")->stop();

    const SoundDebugSnapshot snapshot = m_sounds.getDebugSnapshot();
    struct Row
    {
        const char* file;
        // The kind follows from the channel: 1 is music, 2 ambient, 3 protocol-main, 10 ui, 12
        // protocol-secondary, and a source on no channel is direct. Channels 5 and 40 show as
        // plain "channel".
        const char* kind;
        // Channel 40 has no name of its own and shows "Direct", although its kind is not "direct".
        const char* channelName;
        int32_t channelId;
        float gain;
    };
    // Larger gains come first. At equal gain the lower channel id leads, so g on channel 10 stands
    // before f on 12 despite the letters; within one channel the name decides, as with a and b.
    const Row rows[] = {
        {"c", "channel", "Item", 5, 1.5f},
        {"a", "protocol-main", "Effect", 3, 0.8f},
        {"b", "protocol-main", "Effect", 3, 0.8f},
        {"d", "direct", "Direct", 0, 0.3f},
        {"e", "music", "Music", 1, 0.3f},
        {"g", "ui", "UI", 10, 0.2f},
        {"f", "protocol-secondary", "Secondary", 12, 0.2f},
        {"h", "ambient", "Ambient", 2, 0.1f},
        {"long", "channel", "Direct", 40, 0.05f},
    };
    ASSERT_EQ(snapshot.sources.size(), std::size(rows));
    EXPECT_EQ(snapshot.totalSources, static_cast<int32_t>(std::size(rows)));
    for (size_t index = 0; index < std::size(rows); ++index) {
        const Row& row = rows[index];
        const SoundSourceSnapshot& source = snapshot.sources[index];
        SCOPED_TRACE(row.file);
        EXPECT_EQ(source.name, fmt::format("/sounds/{}.ogg", row.file));
        EXPECT_EQ(source.kind, row.kind);
        EXPECT_EQ(source.channelName, row.channelName);
        EXPECT_EQ(source.channelId, row.channelId);
        EXPECT_FLOAT_EQ(source.gain, row.gain);
        EXPECT_TRUE(source.relative);
        EXPECT_FALSE(source.looping);
        // The string_view makes this a comparison of characters; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(source.streaming, row.file == std::string_view("long"));
        EXPECT_FALSE(source.combined);
    }
    EXPECT_EQ(snapshot.sources[7].position, Point(1, 0));

    // Each source adds its gain up to 1; a channel's sum and the whole sum stop at 1.
    EXPECT_EQ(snapshot.channels[2].activeSources, 2);
    // Channel 3 adds up 0.8 + 0.8 = 1.6 and shows 1, and channel 5 shows 1 for its single source
    // of 1.5. Channel 1 stays below the limit and shows its 0.3 as it is.
    EXPECT_EQ(snapshot.channels[2].activity, 1.0f);
    EXPECT_EQ(snapshot.channels[4].activity, 1.0f);
    EXPECT_FLOAT_EQ(snapshot.channels[0].activity, 0.3f);
    EXPECT_EQ(snapshot.masterActivity, 1.0f);

    // Nothing changed: the same sources are listed again.
    EXPECT_EQ(m_sounds.getDebugSnapshot().sources.size(), std::size(rows));
}

TEST_F(SoundDebugSnapshotTest, TwoSourcesOnTheEffectChannelFillItsActivity)
{
    m_sounds.playOnChannel(3, "/sounds/a", 0.8f);
    m_sounds.playOnChannel(3, "/sounds/b", 0.8f);
    const SoundDebugSnapshot snapshot = m_sounds.getDebugSnapshot();
    EXPECT_EQ(snapshot.channels[2].activity, 1.0f);
    EXPECT_EQ(snapshot.masterActivity, 1.0f);

    // The stopped sources must drop out of the sum: with them gone, the single new source of 0.25
    // is the whole master activity.
    m_sounds.stopAll();
    pollAfterInterval();
    m_sounds.playOnChannel(3, "/sounds/a", 0.25f);
    EXPECT_FLOAT_EQ(m_sounds.getDebugSnapshot().masterActivity, 0.25f);
}

TEST_F(SoundDebugSnapshotTest, TheMasterVolumeIsAClampedPercentage)
{
    struct Case
    {
        const char* stored;
        int32_t volume;
    };
    // Numbers outside 0 to 100 are pulled to the nearer end and blanks around a number do not
    // matter. Text that holds no number counts as full volume, not as 0.
    const Case cases[] = {{"150", 100}, {"-5", 0}, {" 40 ", 40}, {"abc", 100}, {"", 100}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.stored);
        // The manager is not started again between rows, so the setting has to be read afresh for
        // each snapshot.
        g_configs.getSettings()->setValue("soundMaster", row.stored);
        EXPECT_EQ(m_sounds.getDebugSnapshot().masterVolume, row.volume);
    }
}

TEST_F(SoundDebugSnapshotTest, EventsAreTheLastSecondsNewestFirst)
{
    const Position at(100, 100, 7);
    m_sounds.recordPlayback(3, 7, 70, at, 3, 0.5f, 2.0f, false);
    // m_now counts milliseconds and the clock takes microseconds. After 2600 ms the record above
    // is too old to be listed.
    m_now += 2600;
    g_clock.setCurrentMicros(m_now * 1000);
    EXPECT_TRUE(m_sounds.getDebugSnapshot().events.empty());

    // Odd effects go to channel 3, even ones to channel 12 as secondary. The gain of -1 has to
    // come out as 0 in the snapshot.
    for (uint16_t effect = 1; effect <= 40; ++effect) {
        m_sounds.recordPlayback(2, effect, 1000u + effect, at, effect % 2 ? 3 : 12, -1.0f, 1.5f, effect % 2 == 0);
        m_now += 20;
        g_clock.setCurrentMicros(m_now * 1000);
    }
    const SoundDebugSnapshot snapshot = m_sounds.getDebugSnapshot();
    // All 40 records are at most 800 ms old, so it is the limit of 32 that cuts the list, not age.
    // Effects 40 down to 9 remain.
    ASSERT_EQ(snapshot.events.size(), 32u);
    for (size_t index = 0; index < snapshot.events.size(); ++index) {
        const SoundPlaybackRecord& event = snapshot.events[index];
        // Time moves on after each record, so the newest is already 20 ms old: index 0 is effect
        // 40 at 20 ms, index 31 is effect 9 at 640 ms.
        EXPECT_EQ(event.soundEffectId, 40 - index);
        EXPECT_EQ(event.ageMs, static_cast<int32_t>(20 * (index + 1)));
        EXPECT_EQ(event.gain, 0.0f);
        EXPECT_EQ(event.position, at);
    }
    EXPECT_TRUE(snapshot.events[0].secondary);
    EXPECT_EQ(snapshot.events[0].channelId, 12);
    // The history itself keeps its order and its zero ages.
    EXPECT_EQ(m_sounds.getRecentPlaybacks().front().soundEffectId, 9);
    // Ages are worked out for the snapshot's copies; the stored record still says 0 although it is
    // 20 ms old.
    EXPECT_EQ(m_sounds.getRecentPlaybacks().back().ageMs, 0);
}

// Ambience 1 counts item types 500 and 501, ambience 2 item type 502;
// loops 201 to 203 are the files a to c.
class SoundDebugSnapshotItemsTest : public SoundDebugSnapshotTest
{
protected:
    SoundDebugSnapshotItemsTest()
    {
        m_world.playerPosition = Position(100, 100, 7);
        SoundBankWriter bank;
        bank.sound(201, "/sounds/a.ogg").sound(202, "/sounds/b.ogg").sound(203, "/sounds/c.ogg");
        // Each loop pair is the item count it needs and then its file. Ambience 1 plays file 201
        // for one item and 202 from two on; ambience 3 has nothing to play below four items.
        bank.ambience(1, {500, 501}, {{1, 201}, {2, 202}}).ambience(2, {502}, {{1, 203}}).ambience(3, {503}, {{4, 201}});
        writeSound("catalog/catalog-sound.json", soundCatalogJson({{"sounds", "bank.dat"}}));
        writeSound("catalog/bank.dat", bank.bytes());
        EXPECT_TRUE(m_sounds.loadClientFiles("/sounds/catalog/"));
    }
};

TEST_F(SoundDebugSnapshotItemsTest, ActiveAmbiencesAreListedByDistanceWithTheirLoopAndItem)
{
    // Item 900 belongs to no ambience. Types 501 and 500 together give ambience 1 a count of 2;
    // ambience 2 finds one item at distance 2 and two at distance 4, so it counts 3; ambience 3
    // finds a single item at distance 5.
    m_world.tiles = {
        {{102, 100, 7}, {900, 501, 500}},
        {{100, 102, 7}, {502}},
        {{96, 100, 7}, {502, 502}},
        {{100, 95, 7}, {503}},
    };
    pollAfterInterval();

    const SoundDebugSnapshot snapshot = m_sounds.getDebugSnapshot();
    struct Row
    {
        uint32_t effectId;
        // The first item on the tile that belongs to the ambience: 501 lies before 500 there,
        // although the bank names 500 first.
        uint16_t itemId;
        uint32_t itemCount;
        float distance;
        // The nearest tile with a matching item, even if a farther one holds more: ambience 2
        // reports (100, 102) and not (96, 100).
        Position position;
        uint32_t audioFileId;
        const char* fileName;
    };
    const Row rows[] = {
        // At equal distances, the larger count first.
        {2, 502, 3, 2.0f, {100, 102, 7}, 203, "/sounds/c.ogg"},
        {1, 501, 2, 2.0f, {102, 100, 7}, 202, "/sounds/b.ogg"},
        // No loop for one item: listed without one.
        {3, 503, 1, 5.0f, {100, 95, 7}, 0, ""},
    };
    ASSERT_EQ(snapshot.items.size(), std::size(rows));
    for (size_t index = 0; index < std::size(rows); ++index) {
        const Row& row = rows[index];
        const ItemAmbienceSnapshot& item = snapshot.items[index];
        SCOPED_TRACE(row.effectId);
        EXPECT_EQ(item.effectId, row.effectId);
        EXPECT_EQ(item.itemId, row.itemId);
        EXPECT_EQ(item.itemCount, row.itemCount);
        EXPECT_EQ(item.distance, row.distance);
        EXPECT_EQ(item.position, row.position);
        EXPECT_EQ(item.audioFileId, row.audioFileId);
        EXPECT_EQ(item.fileName, row.fileName);
    }

    // The loops are item-ambient whatever their channel.
    ASSERT_EQ(snapshot.sources.size(), 2u);
    for (const SoundSourceSnapshot& source : snapshot.sources) {
        EXPECT_EQ(source.kind, "item-ambient");
        EXPECT_TRUE(source.looping);
    }
    // Another channel changes the name shown for the loop, but its kind has to stay.
    m_sounds.getItemAmbientSources().at(1).source->setChannel(7);
    const SoundDebugSnapshot moved = m_sounds.getDebugSnapshot();
    EXPECT_EQ(moved.sources[1].channelName, "Own");
    EXPECT_EQ(moved.sources[1].kind, "item-ambient");

    // An item type the tile no longer holds leaves the item id at 0.
    m_world.tiles[{100, 95, 7}] = {};
    // No poll has run since the tile was emptied, so ambience 3 is still listed; its item id,
    // though, is looked up on the tile when the snapshot is taken.
    EXPECT_EQ(m_sounds.getDebugSnapshot().items[2].itemId, 0);
}

}
