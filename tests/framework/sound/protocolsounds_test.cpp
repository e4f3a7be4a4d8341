/*
 * Checks how reported sound effects become playing sources in the sound manager. Setting texts are
 * parsed into volumes and switches, which then decide, together with an effect's kind and its
 * source, whether it sounds and how loud. The distance to the local player scales the gain
 * further, and an effect repeated too soon is dropped. The fixture writes a tiny catalogue with
 * one tone, loads it, and moves a clock by hand, because the repeat window and the age limit of
 * the history depend on time. Most checks report an effect and then look at the source that was
 * added, or at its absence.
 */
#include "soundmanagertest.h"

#include <support/logcapture.h>
#include <support/soundbankwriter.h>

#include <framework/resources/config.h>
#include <framework/resources/configmanager.h>
#include <framework/sound/soundsource.h>

#include <map>

namespace {

TEST(ProtocolSoundSettingsTest, SettingsTextsGiveTheirValues)
{
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> values;
        int ui;
        bool moveItem;
        bool consoleMessages;
    };
    // Text that cannot be read leaves the default in place: "no" is not taken as false, so
    // moveItem stays true, while " False " and "0" do switch it off. Leading digits are enough for
    // a number, so "50%" gives 50.
    const Case cases[] = {
        {"nothing stored", {}, 100, true, true},
        {"spaces around", {{"soundUI", " 50 "}, {"soundMoveItem", " False "}}, 50, false, true},
        {"a per cent sign after", {{"soundUI", "50%"}, {"soundMoveItem", "0"}}, 50, false, true},
        {"letters, and the default", {{"soundUI", "abc"}, {"soundMoveItem", "no"}}, 100, true, true},
        {"an empty text", {{"soundUI", ""}, {"soundMoveItem", "TRUE"}}, 100, true, true},
        {"signs, and a number out of range", {{"soundUI", "+7"}, {"battleSoundCreature", "99999999999"}}, 7, true, true},
        {"the console follows the interactions", {{"soundNotificationUIInteractions", "false"}}, 100, true, false},
        {"unless it is stored", {{"soundNotificationUIInteractions", "false"}, {"soundNotificationConsoleMessages", "1"}}, 100, true, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ProtocolSoundSettings settings;
        // A missing key is answered with an empty text, so the settings see no difference between
        // a key that is not stored and one stored as "".
        settings.read([&](const std::string& key) {
            const auto value = row.values.find(key);
            return value != row.values.end() ? value->second : std::string();
        });
        EXPECT_EQ(settings.ui, row.ui);
        // Only one row stores the creature volume, and its 99999999999 does not fit, so the
        // default of 100 is expected there as well.
        EXPECT_EQ(settings.creature, 100);
        EXPECT_EQ(settings.moveItem, row.moveItem);
        EXPECT_EQ(settings.consoleMessages, row.consoleMessages);
    }
    // Parsing does not clamp, so a negative number comes through as it is. Only one sign is
    // accepted: "+-3" is no number and gives the default 100.
    EXPECT_EQ(parseSoundPercent("-3"), -3);
    EXPECT_EQ(parseSoundPercent("+-3"), 100);
}

// Effect 100 + k is of kind k and sounds "tone.ogg"; the local player
// stands at (100, 100, 7).
class ProtocolSoundTest : public SoundManagerTest
{
protected:
    static constexpr Position kPlayer{100, 100, 7};

    // The order matters: the settings store and the world state come first, then the files, and
    // only then is the manager started and told to load them. The folder 1310 of the tone matches
    // the protocol version set here.
    ProtocolSoundTest()
    {
        g_configs.init();
        m_world.protocolVersion = 1310;
        m_world.playerPosition = kPlayer;
        writeSeconds("1310/tone.ogg", 0.2);
        SoundBankWriter bank;
        bank.sound(1, "tone.ogg");
        for (uint32_t kind = 0; kind < 20; ++kind)
            bank.effect(100 + kind, kind, 1);
        // Audio id 3 has no sound entry in the bank, so effect 200 is known but leads to no file
        // name.
        bank.effect(200, 7, 3);
        writeSound("catalog/catalog-sound.json", soundCatalogJson({{"sounds", "bank.dat"}}));
        writeSound("catalog/bank.dat", bank.bytes());
        m_sounds.init();
        // EXPECT is used since the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(m_sounds.loadClientFiles("/sounds/catalog/"));
        m_sounds.preload("/sounds/1310/tone");
    }
    ~ProtocolSoundTest() override { g_configs.terminate(); }

    // Clearing first keeps the values of an earlier row from leaking into the next one. The
    // refresh must come last, after the new values are stored.
    void setSettings(const std::map<std::string, std::string>& values)
    {
        g_configs.getSettings()->clear();
        for (const auto& [key, value] : values)
            g_configs.getSettings()->setValue(key, value);
        m_sounds.refreshProtocolSoundSettings();
    }

    // Time is kept in milliseconds, while the clock takes microseconds, hence the factor of 1000.
    void advance(int64_t millis)
    {
        m_now += millis;
        g_clock.setCurrentMicros(m_now * 1000);
    }

    // The source the report started, or null.
    SoundSourcePtr report(uint8_t source, uint16_t effect, const Position& position, bool secondary = false)
    {
        // A play is recognised by the list of sources growing, and the new source is expected at
        // its back. A report that is dropped leaves the size alone and gives null.
        const size_t before = m_sounds.getSources().size();
        if (secondary)
            m_sounds.playSecondarySoundEffect(source, effect, position);
        else
            m_sounds.playSoundEffect(source, effect, position);
        return m_sounds.getSources().size() > before ? m_sounds.getSources().back() : nullptr;
    }
};

TEST_F(ProtocolSoundTest, TheSettingsGateEachKindBySource)
{
    struct Case
    {
        const char* name;
        uint8_t source;
        uint16_t effect;
        std::map<std::string, std::string> settings;
        float gain;
    };
    // The kind is the effect id minus 100, so 107 is kind 7. The player's own tile is used for
    // every row, so distance takes nothing away and the gain is the volume alone: 40 gives 0.4,
    // and 150 is held at 1.0. A gain of 0 stands for no source at all. The first chat row is
    // silent because the console switch follows the interactions switch until it is stored itself.
    const Case cases[] = {
        {"a creature attack", 3, 107, {}, 1.0f},
        {"creature volume 1 mutes", 3, 107, {{"battleSoundCreature", "1"}}, 0},
        {"creature volume 2 plays at 2 %", 3, 107, {{"battleSoundCreature", "2"}}, 0.02f},
        {"own creature noise, whatever the noise switches", 1, 105,
            {{"battleSoundCreatureSubChannelsNoises", "false"}, {"battleSoundCreatureSubChannelsNoisesDeath", "false"}}, 1.0f},
        {"another player's creature noise", 2, 105, {{"battleSoundCreatureSubChannelsNoises", "false"}}, 0},
        {"a creature's death noise", 3, 106, {{"battleSoundCreatureSubChannelsNoisesDeath", "false"}}, 0},
        {"a creature's spell", 3, 101, {{"battleSoundCreatureSubChannelsAttacksAndSpells", "false"}}, 0},
        {"own spell attack off", 1, 101, {{"battleSoundOwnBattleSubChannelsAttack", "false"}}, 0},
        {"another player's, with the own switch off", 2, 101, {{"battleSoundOwnBattleSubChannelsAttack", "false"}}, 1.0f},
        {"own weapons cover creature attacks", 1, 107, {{"battleSoundOwnBattleSoundSubChannelsWeapons", "false"}}, 0},
        {"own battle volume", 0, 104, {{"battleSoundOwnBattle", "40"}}, 0.4f},
        {"no source, any volume", 4, 102, {{"battleSoundOwnBattle", "1"}}, 1.0f},
        {"chat needs the console", 2, 114, {{"soundNotificationUIInteractions", "false"}}, 0},
        {"chat with the console", 2, 114, {{"soundNotificationUIInteractions", "false"}, {"soundNotificationConsoleMessages", "1"}}, 1.0f},
        {"food and drink", 1, 109, {{"soundFoodAndBeverages", "false"}}, 0},
        {"items at their volume", 1, 110, {{"soundItems", "60"}}, 0.6f},
        {"interface volume 1", 1, 112, {{"soundUI", "1"}}, 0},
        {"an event", 3, 111, {{"soundEventVolume", "150"}}, 1.0f},
        {"an unknown kind plays", 3, 100, {}, 1.0f},
        {"an effect the catalogue lacks", 3, 999, {}, 0},
        {"an audio file the catalogue has no name for", 3, 200, {}, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        setSettings(row.settings);
        // Several rows share effect 107 or another id, so the whole repeat window has to pass or a
        // row could be dropped as a repeat.
        advance(SoundManager::kRepeatWindow);
        const SoundSourcePtr played = report(row.source, row.effect, kPlayer);
        EXPECT_EQ(played != nullptr, row.gain > 0);
        if (played) {
            EXPECT_FLOAT_EQ(played->getGain(), row.gain);
            EXPECT_EQ(played->getChannel(), SoundManager::kEffectChannel);
        }
    }
    // The last row left no settings stored, and effect 107 was last reported many windows ago, so
    // neither a switch nor the repeat rule can explain the silence.
    m_sounds.disableAudio();
    EXPECT_FALSE(report(3, 107, kPlayer)) << "audio is off";
}

TEST_F(ProtocolSoundTest, TheDistanceGivesGainAndPan)
{
    struct Case
    {
        const char* name;
        Position position;
        bool played;
        float gain;
        Point at;
    };
    // The gain falls in a straight line over 8 tiles: 3 tiles give 1 - 3/8 = 0.625, and the floor
    // does not count. At exactly 8 the result would be 0, yet the sound still plays at 0.001. One
    // more tile down makes the distance about 8.06, which is out of range. The pan stays in the
    // middle at 7 tiles and goes fully to one side at 8.
    const Case cases[] = {
        {"on the player's tile", {100, 100, 7}, true, 1.0f, {0, 0}},
        {"8 to the right", {108, 100, 7}, true, 0.001f, {1, 0}},
        {"8 to the left", {92, 100, 7}, true, 0.001f, {-1, 0}},
        {"3 up, on another floor", {100, 97, 5}, true, 0.625f, {0, 0}},
        {"7 to the right", {107, 100, 7}, true, 0.125f, {0, 0}},
        {"8 right and 1 down", {108, 101, 7}, false, 0, {}},
        {"an invalid position", {}, false, 0, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        advance(SoundManager::kRepeatWindow);
        const SoundSourcePtr played = report(3, 107, row.position);
        ASSERT_EQ(played != nullptr, row.played);
        if (played) {
            EXPECT_FLOAT_EQ(played->getGain(), row.gain);
            EXPECT_EQ(played->getPosition(), row.at);
        }
    }
    m_world.playerPosition.reset();
    // Without this step the report could be dropped as a repeat, and the check would not show that
    // the missing player is the cause.
    advance(SoundManager::kRepeatWindow);
    EXPECT_FALSE(report(3, 107, kPlayer)) << "no local player";
}

TEST_F(ProtocolSoundTest, ARepeatWithinASecondIsDropped)
{
    EXPECT_TRUE(report(3, 107, kPlayer));
    advance(999);
    EXPECT_FALSE(report(3, 107, kPlayer));
    EXPECT_TRUE(report(3, 105, kPlayer)) << "another effect";
    advance(1);
    // 1000 ms after the first play the effect sounds again. The report dropped at 999 ms therefore
    // did not restart the window.
    EXPECT_TRUE(report(3, 107, kPlayer));

    // Old times are swept at most every ten seconds.
    EXPECT_EQ(m_sounds.getLastPlayedCount(), 2u);
    // Asking about one effect is enough to trigger the sweep, which removes the times of both 107
    // and 105.
    advance(SoundManager::kLastPlayedSweep + 1);
    EXPECT_FALSE(m_sounds.wasPlayedRecently(107));
    EXPECT_EQ(m_sounds.getLastPlayedCount(), 0u);
}

TEST_F(ProtocolSoundTest, PlaysAreRecordedInAShortHistory)
{
    ASSERT_TRUE(report(3, 107, {102, 100, 7}));
    const SoundSourcePtr secondary = report(2, 104, {100, 100, 7}, true);
    ASSERT_TRUE(secondary);
    EXPECT_EQ(secondary->getChannel(), SoundManager::kSecondaryChannel);

    // This is a reference to the manager's own list, so the checks further down see later plays
    // and trims without fetching it again.
    const auto& records = m_sounds.getRecentPlaybacks();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].soundEffectId, 107);
    EXPECT_EQ(records[0].audioFileId, 1u);
    EXPECT_EQ(records[0].soundSource, 3);
    EXPECT_EQ(records[0].channelId, 3);
    EXPECT_FLOAT_EQ(records[0].gain, 0.75f);
    EXPECT_FLOAT_EQ(records[0].distance, 2.0f);
    EXPECT_EQ(records[0].timestamp, m_now);
    EXPECT_FALSE(records[0].secondary);
    EXPECT_EQ(records[0].position, Position(102, 100, 7));
    EXPECT_EQ(records[0].fileName, "tone.ogg");
    EXPECT_TRUE(records[1].secondary);
    EXPECT_EQ(records[1].channelId, 12);

    // Forty plays within a second leave the newest 32; after 2.5 s none.
    for (uint16_t i = 0; i < 40; ++i) {
        // The forty plays take 800 ms, so none is too old and only the limit on the count removes
        // entries. The two earlier records and ids 0 to 7 fall out, which leaves 8 to 39. The gain
        // of -1 is recorded as 0.
        advance(20);
        m_sounds.recordPlayback(3, i, 1, kPlayer, 3, -1.0f, 0, false);
    }
    ASSERT_EQ(records.size(), 32u);
    EXPECT_EQ(records.front().soundEffectId, 8);
    EXPECT_EQ(records.back().soundEffectId, 39);
    EXPECT_EQ(records.back().gain, 0.0f);
    // The newest record is now 2481 ms old and stays, while the one before it is 2501 ms old and
    // goes.
    advance(2501 - 20);
    m_sounds.trimRecentPlaybacks(m_now);
    EXPECT_EQ(records.size(), 1u);
    m_sounds.stopAll();
    EXPECT_TRUE(records.empty());
}

// The volume byte changes nothing yet: a secondary sound under the same
// settings.
TEST_F(ProtocolSoundTest, ASoundWithAVolumeIsASecondarySoundUnderTheSameGate)
{
    const size_t before = m_sounds.getSources().size();
    m_sounds.playSoundEffectWithVolume(2, 3, 107, {102, 100, 7});
    ASSERT_EQ(m_sounds.getSources().size(), before + 1);
    EXPECT_EQ(m_sounds.getSources().back()->getChannel(), SoundManager::kSecondaryChannel);
    EXPECT_FLOAT_EQ(m_sounds.getSources().back()->getGain(), 0.75f);
    ASSERT_EQ(m_sounds.getRecentPlaybacks().size(), 1u);
    EXPECT_TRUE(m_sounds.getRecentPlaybacks()[0].secondary);

    setSettings({{"battleSoundCreature", "1"}});
    // With the repeat window over, only the volume setting can hold the second sound back. The
    // expected count still includes the first source.
    advance(SoundManager::kRepeatWindow);
    m_sounds.playSoundEffectWithVolume(2, 3, 107, kPlayer);
    EXPECT_EQ(m_sounds.getSources().size(), before + 1) << "the creatures' sounds are muted";
}

TEST_F(ProtocolSoundTest, DebugModeLogsEachPlay)
{
    m_sounds.toggleDebugMode();
    // The capture begins after the toggle, so a line logged by the toggle itself would not be
    // among those compared.
    const LogCapture log;
    ASSERT_TRUE(report(3, 107, {103, 104, 7}));
    // The whole list is compared, so an extra line or another order fails too. The sound is 3
    // tiles right and 4 down, which gives a distance of 5 and a gain of 1 - 5/8 = 0.375.
    EXPECT_EQ(log.lines(), std::vector<std::string>({
                               "WARNING: ============================",
                               "WARNING: === Debug Sound Playback ===",
                               "WARNING: ============================",
                               "WARNING: soundSource=3, soundEffectId=107, audioFileId=1, channelId=3",
                               "WARNING: soundPos=(103, 104, 7), playerPos=(100, 100, 7)",
                               "WARNING: distance=5, gain=0.375",
                           }));
}

}
