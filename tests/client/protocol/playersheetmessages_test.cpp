// The player's character sheet from the server: the basic data, the stats
// and the skills in every width and layout, and what the player's scripts
// hear of them.

#include "servermessagetest.h"

#include <client/things/localplayer.h>

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;
using Lines = std::vector<std::string>;
using BasicDataInput = ServerMessageWriter::PlayerBasicData;
using StatsInput = ServerMessageWriter::PlayerStats;
using SkillsInput = ServerMessageWriter::PlayerSkills;

// Lets the tables name a skill by its plain number, including those they loop over.
constexpr Zmb::Skill skill(int number)
{
    return static_cast<Zmb::Skill>(number);
}

// What the sheet's messages set, in a line.
std::string describeSheet(const LocalPlayer& player)
{
    // Shows skill 0 alone, and leaves out the level percent, the total capacity, soul, stamina and
    // the like; tests that care for those ask the player directly. The tripled braces print one
    // literal pair around the spell list.
    return fmt::format(
        "{}/{} hp, {}/{} mana, {} free, {} xp, level {}, magic {}/{} {}%, skill {}/{} {}%, shield {}/{}, boost {}, spells {{{}}}",
        player.getHealth(), player.getMaxHealth(), player.getMana(), player.getMaxMana(), player.getFreeCapacity(), player.getExperience(),
        player.getLevel(), player.getMagicLevel(), player.getBaseMagicLevel(), player.getMagicLevelPercent(),
        player.getSkillLevel(skill(0)), player.getSkillBaseLevel(skill(0)), player.getSkillLevelPercent(skill(0)), player.getManaShield(),
        player.getMaxManaShield(), player.getStoreExpBoostTime(), fmt::join(player.getSpells(), " "));
}

// Each test starts the game for a profile, lets ServerMessageWriter write a message for that same
// profile, and compares the callbacks raised and the values the player then holds.
class PlayerSheetMessagesTest : public ServerMessageTest
{
protected:
    // The game running for the profile, the player's callbacks recorded.
    DispatchHarness& speakWithPlayer(const GameProfile& profile)
    {
        // The game must run before the player is asked for, since the player comes from the
        // session.
        DispatchHarness& harness = speakInGame(profile);
        // Only the callbacks named here are recorded. One left out of the list would be raised
        // unseen, and the tests that compare the whole event list would still pass.
        harness.watch(player(), "player",
            {"onPremiumChange", "onVocationChange", "onSpellsChange", "onHealthChange", "onFreeCapacityChange", "onTotalCapacityChange",
                "onExperienceChange", "onLevelChange", "onManaChange", "onManaShieldChange", "onMagicLevelChange", "onBaseMagicLevelChange",
                "onSoulChange", "onStaminaChange", "onBaseSpeedChange", "onRegenerationChange", "onOfflineTrainingChange",
                "onExpBoostChange", "onExperienceRateChange", "onSkillChange", "onBaseSkillChange", "onFlatDamageHealingChange",
                "onAttackInfoChange", "onConvertedDamageChange", "onImbuementsChange", "onDefenseInfoChange", "onForgeBonusesChange"});
        return harness;
    }

    // Asked of the session each time rather than kept, because the tables start the game anew for
    // each row.
    static LocalPlayerPtr player() { return g_game.getLocalPlayer(); }
};

// The inputs of all three messages together, so that one adjust function can change any of them
// and leave the rest at their defaults.
struct SheetInputs
{
    BasicDataInput basicData;
    StatsInput stats;
    SkillsInput skills;
};

TEST_F(PlayerSheetMessagesTest, theSheetIsReadInTheWidthsAndLayoutOfEachProfileAndFeature)
{
    struct Case
    {
        const char* name;
        GameProfile profile;
        // Changes the default inputs where the row's form needs a value that the narrower form
        // could not hold.
        std::function<void(SheetInputs&)> adjust;
        // The bytes after the opcode of the basic data, the stats and the
        // skills.
        std::array<size_t, 3> sizes;
        // The line describeSheet gives after all three messages.
        const char* sheet;
        // One of the callbacks the three raise, the one the row's form
        // shows in.
        const char* told;
    };
    // Most feature rows start from one of these two, so a size that differs from the plain row's
    // is the feature's doing.
    const GameProfile p1098 = GameProfiles::named("1098");
    const GameProfile p1281 = GameProfiles::named("1281");
    const auto same = [](SheetInputs&) {};
    const char* const olderSheet =
        "450/500 hp, 90/120 mana, 150 free, 4200 xp, level 12, magic 5/5 30%, skill 10/10 1%, shield 0/0, boost 3600, "
        "spells {1 23 120}";
    const char* const newerSheet =
        "450/500 hp, 90/120 mana, 150 free, 4200 xp, level 12, magic 70/65 45%, skill 10/10 1%, shield 10/20, boost "
        "3600, spells {1 23 120}";
    // The sizes follow from the widths. At 1098 the skills are seven pairs of level and percent,
    // 14 bytes; a wide level or a base level adds a byte to each, 21, and a wide base level
    // another, 28. The stats grow from 18 to 21 bytes by the boost's word and flag. Base values
    // add 3 to them, the base magic level's byte and the base speed's word, which gives 24.
    const Case rows[] = {
        {"old: no experience boost yet", GameProfiles::named("old"), same, {7, 18, 14},
            "450/500 hp, 90/120 mana, 150 free, 4200 xp, level 12, magic 5/5 30%, skill 10/10 1%, shield 0/0, boost 0, spells {1 23 120}",
            "player.onMagicLevelChange(5, 30, 0, 0)"},
        {"1098", p1098, same, {7, 21, 14}, olderSheet, "player.onExpBoostChange(3600, false)"},
        {"1281: magic level and percents in the skills, the shield", p1281, same, {8, 23, 43}, newerSheet,
            "player.onMagicLevelChange(70, 45, 0, 0)"},
        {"1412", GameProfiles::named("1412"), same, {8, 23, 43}, newerSheet, "player.onManaShieldChange(10, 20, 0, 0)"},
        {"latest", GameProfiles::named("latest"), same, {8, 23, 43}, newerSheet, "player.onSkillChange(0, 10, 1, 0, 0)"},
        {"6: wide free capacity", p1098.with(Zmb::GameWideFreeCapacity), [](SheetInputs& in) { in.stats.freeCapacity = 150000; },
            {7, 23, 14},
            "450/500 hp, 90/120 mana, 1500 free, 4200 xp, level 12, magic 5/5 30%, skill 10/10 1%, shield 0/0, boost 3600, spells {1 23 "
            "120}",
            "player.onFreeCapacityChange(1500, 0)"},
        {"7: wide experience", p1098.with(Zmb::GameWideExperience), [](SheetInputs& in) { in.stats.experience = 1099511627781; },
            {7, 25, 14},
            "450/500 hp, 90/120 mana, 150 free, 1099511627781 xp, level 12, magic 5/5 30%, skill 10/10 1%, shield 0/0, boost 3600, "
            "spells {1 23 120}",
            "player.onExperienceChange(1099511627781, 0)"},
        {"28: wide health, mana and shield", p1281.with(Zmb::GameWideHealthAndMana),
            [](SheetInputs& in) {
                // Each of the six values is above 65535, so a reader that still took words would
                // show: 70000 would come out as 4464. Two bytes more for each of the six take the
                // stats from 23 to 35.
                in.stats.health = 70000;
                in.stats.maxHealth = 80000;
                in.stats.mana = 90000;
                in.stats.maxMana = 100000;
                in.stats.manaShield = 70001;
                in.stats.maxManaShield = 80001;
            },
            {8, 35, 43},
            "70000/80000 hp, 90000/100000 mana, 150 free, 4200 xp, level 12, magic 70/65 45%, skill 10/10 1%, shield 70001/80001, "
            "boost 3600, spells {1 23 120}",
            "player.onHealthChange(70000, 80000, 0, 0)"},
        {"29: wide skill levels", p1098.with(Zmb::GameWideSkillLevels), [](SheetInputs& in) { in.skills.skills[0].level = 300; },
            {7, 21, 21},
            "450/500 hp, 90/120 mana, 150 free, 4200 xp, level 12, magic 5/5 30%, skill 300/300 1%, shield 0/0, boost 3600, spells {1 23 "
            "120}",
            "player.onSkillChange(0, 300, 1, 0, 0)"},
        {"9: base values", p1098.with(Zmb::GameBaseValues), same, {7, 24, 21},
            "450/500 hp, 90/120 mana, 150 free, 4200 xp, level 12, magic 5/4 30%, skill 10/9 1%, shield 0/0, boost 3600, spells {1 23 "
            "120}",
            "player.onBaseMagicLevelChange(4, 0)"},
        {"53 with 9: wide base skill levels", p1098.with(Zmb::GameBaseValues).with(Zmb::GameWideBaseSkillLevels),
            [](SheetInputs& in) { in.skills.skills[0].baseLevel = 300; }, {7, 24, 28},
            "450/500 hp, 90/120 mana, 150 free, 4200 xp, level 12, magic 5/4 30%, skill 10/300 1%, shield 0/0, boost 3600, spells {1 23 "
            "120}",
            "player.onBaseSkillChange(0, 300, 0)"},
        {"78: wide level", p1098.with(Zmb::GameWideLevel), [](SheetInputs& in) { in.stats.level = 700; }, {7, 22, 14},
            "450/500 hp, 90/120 mana, 150 free, 4200 xp, level 700, magic 5/5 30%, skill 10/10 1%, shield 0/0, boost 3600, spells {1 23 "
            "120}",
            "player.onLevelChange(700, 40, 0, 0)"},
        {"91: wide spell ids", p1098.with(Zmb::GameWideSpellIds),
            [](SheetInputs& in) {
                // 300 does not fit in a byte and 65535 is the greatest word. Three ids with a byte
                // more each take the message from 7 to 10.
                in.basicData.spells = {1, 300, 65535};
            },
            {10, 21, 14},
            "450/500 hp, 90/120 mana, 150 free, 4200 xp, level 12, magic 5/5 30%, skill 10/10 1%, shield 0/0, boost 3600, "
            "spells {1 300 65535}",
            "player.onSpellsChange({1, 300, 65535}, {})"},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts the game again for each row, which is why the old values in the expected
        // callbacks are 0.
        DispatchHarness& harness = speakWithPlayer(row.profile);
        SheetInputs in;
        row.adjust(in);
        Events told;
        ServerMessageWriter server(row.profile);
        // The three are written in this order with one writer. Each take leaves it empty, so each
        // string holds a single message whose size can be checked alone.
        const std::array<std::string, 3> messages = {
            server.playerBasicData(in.basicData).take(), server.playerStats(in.stats).take(), server.playerSkills(in.skills).take()};
        for (size_t index = 0; index < messages.size(); ++index) {
            // The 1 is the opcode, which the table's sizes leave out.
            EXPECT_EQ(messages[index].size(), 1 + row.sizes[index]) << "message " << index;
            for (std::string& event : dispatchWhole(harness, messages[index]))
                told.push_back(std::move(event));
        }
        // Checked after all three, because the magic level and its percent come with the stats in
        // the older layouts and with the skills in the newer ones.
        EXPECT_EQ(describeSheet(*player()), row.sheet);
        // Looks for one callback among all that were raised; the others are printed on failure so
        // that a changed argument can be seen.
        EXPECT_NE(std::find(told.begin(), told.end(), row.told), told.end()) << fmt::format("{}", fmt::join(told, "\n"));
    }
}

TEST_F(PlayerSheetMessagesTest, basicDataTellsWhatChangedOnly)
{
    DispatchHarness& harness = speakWithPlayer(GameProfiles::named("1098"));
    const std::string message = writer("1098").playerBasicData({}).take();
    // A new player has no premium, vocation 0 and no spells, so each of the three values counts as
    // a change. The callbacks give the new value first and the old one after it; premium has no
    // old value.
    EXPECT_EQ(dispatchWhole(harness, message),
        (Events{"player.onPremiumChange(true)", "player.onVocationChange(4, 0)", "player.onSpellsChange({1, 23, 120}, {})"}));
    EXPECT_TRUE(player()->isPremium());
    EXPECT_EQ(player()->getVocation(), 4) << "the player's own vocation";
    // Read through the base class too, so that the test would notice if the player and the
    // creature beneath it held different vocations.
    EXPECT_EQ(static_cast<const Creature&>(*player()).getVocation(), 4);

    EXPECT_EQ(dispatchWhole(harness, message), Events{}) << "the same data again";

    // Premium and vocation keep their defaults, which the player already has, so the shorter spell
    // list is the only change left to tell.
    BasicDataInput other;
    other.spells = {1, 23};
    EXPECT_EQ(dispatchWhole(harness, writer("1098").playerBasicData(other).take()), Events{"player.onSpellsChange({1, 23}, {1, 23, 120})"});
}

// Every field of the older sheet, all their features on, in the order the
// values are applied; the same message again tells only the boost.
TEST_F(PlayerSheetMessagesTest, statsTellTheirChangesInOrderAndTheExperienceBoostEveryTime)
{
    // Base values bring the base speed along with the base magic level, so the speed's callback is
    // expected below though no feature is named for it.
    const GameProfile profile = GameProfiles::named("1098")
                                    .with(Zmb::GameTotalCapacity)
                                    .with(Zmb::GameBaseValues)
                                    .with(Zmb::GameExperienceRates)
                                    .with(Zmb::GameSoul)
                                    .with(Zmb::GameStamina)
                                    .with(Zmb::GameRegenerationTime)
                                    .with(Zmb::GameOfflineTrainingTime);
    DispatchHarness& harness = speakWithPlayer(profile);
    const std::string message = ServerMessageWriter(profile).playerStats({}).take();
    // 21, and 4 total capacity, 10 rates, 1 base magic level, 1 soul and
    // 4 words.
    EXPECT_EQ(message.size(), 1U + 21 + 4 + 10 + 1 + 1 + 8);
    // Rate 3 is missing because its default is 0, the value the player starts with. Free capacity
    // is told as 150, already divided from the hundredths the message carries.
    EXPECT_EQ(dispatchWhole(harness, message),
        (Events{"player.onExperienceRateChange(0, 100)", "player.onExperienceRateChange(1, 50)", "player.onExperienceRateChange(2, 150)",
            "player.onExperienceRateChange(4, 75)", "player.onMagicLevelChange(5, 30, 0, 0)", "player.onBaseMagicLevelChange(4, 0)",
            "player.onExpBoostChange(3600, false)", "player.onHealthChange(450, 500, 0, 0)", "player.onFreeCapacityChange(150, 0)",
            "player.onTotalCapacityChange(2000, 0)", "player.onExperienceChange(4200, 0)", "player.onLevelChange(12, 40, 0, 0)",
            "player.onManaChange(90, 120, 0, 0)", "player.onStaminaChange(2520, 0)", "player.onSoulChange(100, 0)",
            "player.onBaseSpeedChange(220, 0)", "player.onRegenerationChange(300, 0)", "player.onOfflineTrainingChange(720, 0)"}));
    // The callbacks could carry the right numbers while the player kept others, so the stored
    // values are read back as well.
    EXPECT_EQ(player()->getSoul(), 100);
    EXPECT_EQ(player()->getBaseSpeed(), 220);
    EXPECT_EQ(player()->getRegenerationTime(), 300);
    EXPECT_EQ(player()->getOfflineTrainingTime(), 720);
    EXPECT_FALSE(player()->canBuyExpBoost());

    // The boost's handler finds both values stored.
    g_lua.pushObject(player());
    // Gives the script below a name for the player object.
    g_lua.setGlobal("player");
    // Replaces the recorder for this one callback. The new handler reads the values through the
    // player instead of taking its arguments, so its text would show an old value if the callback
    // ran before both were stored.
    run("player.onExpBoostChange = function(self, time, canBuy) "
        "__dispatchRecord('boost ' .. self:getStoreExpBoostTime() .. ' ' .. tostring(self:canBuyExpBoost())) end");
    // The other values equal the stored ones and stay silent. The boost is raised although it too
    // is unchanged, so a handler must expect calls without news.
    EXPECT_EQ(dispatchWhole(harness, message), Events{"boost 3600 false"});
}

// From 1097, or at 860: words for the rates (rate 1 only below 1281);
// between, one decimal for rate 0.
TEST_F(PlayerSheetMessagesTest, experienceRatesAreWordsOrOneDecimalByVersion)
{
    struct Case
    {
        uint16_t version;
        size_t size;
        std::map<uint8_t, uint16_t> rates;
    };
    // The summands are the plain stats, the rates and, where they are present, the boost's three
    // bytes. Five rates as words take 10 bytes, four take 8, and the one decimal takes 5. The
    // versions 1096 and 1097 stand on either side of the change.
    const Case rows[] = {
        {1000, 18 + 5, {{0, 150}}},
        {860, 18 + 10 + 3, {{0, 100}, {1, 50}, {2, 150}, {3, 0}, {4, 75}}},
        {1096, 18 + 5, {{0, 150}}},
        {1097, 18 + 10 + 3, {{0, 100}, {1, 50}, {2, 150}, {3, 0}, {4, 75}}},
        {1281, 23 + 8, {{0, 100}, {2, 150}, {3, 0}, {4, 75}}},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.version);
        const GameProfile profile = GameProfile{"rates", row.version, row.version, {}}.with(Zmb::GameExperienceRates);
        DispatchHarness& harness = speakInGame(profile);
        const std::string message = ServerMessageWriter(profile).playerStats({}).take();
        EXPECT_EQ(message.size(), 1 + row.size);
        dispatchWhole(harness, message);
        // Compares the whole map: a rate the message lacks must have no entry, as rate 1 at 1281,
        // while rate 3 must have one although its value is 0.
        EXPECT_EQ(player()->getExperienceRates(), row.rates);
    }
}

// The layout the Part gives for client version 1100 without features,
// written by hand: the values the message lacks become 0.
TEST_F(PlayerSheetMessagesTest, theStatsOf1100WithoutFeaturesAreTheirFieldsAlone)
{
    const GameProfile profile{"1100", 1100, 1100, {}};
    DispatchHarness& harness = speakInGame(profile);
    // Values other than 0 in the five fields this layout lacks. On a new player they would be 0
    // anyway, and the checks at the end would prove nothing.
    player()->setSoul(7);
    player()->setStamina(8);
    player()->setBaseSpeed(9);
    player()->setRegenerationTime(10);
    player()->setOfflineTrainingTime(11);
    ServerMessageWriter server(profile);
    // Health, max, free capacity, experience, level and percent, mana, max,
    // magic level and percent, the boost's time and flag.
    server.u8(0xA0).u16(300).u16(310).u16(52000).u32(9000).u8(20).u8(55).u16(40).u16(45).u8(6).u8(70).u16(120).u8(1);
    // The message must be read to its end with nothing left over; with no feature on, any optional
    // field read by mistake would shift those after it.
    dispatchWhole(harness, server.take());
    // The free capacity 52000 becomes 520. The message has no base magic level, so the magic level
    // 6 stands for both and the line says 6/6.
    EXPECT_EQ(describeSheet(*player()),
        "300/310 hp, 40/45 mana, 520 free, 9000 xp, level 20, magic 6/6 70%, skill 0/0 0%, shield 0/0, boost 120, spells {}");
    // The level percent and the boost's flag are not part of the sheet's line.
    EXPECT_EQ(player()->getLevelPercent(), 55);
    EXPECT_TRUE(player()->canBuyExpBoost());
    // From here on, the fields set beforehand: each must have gone back to 0 instead of keeping
    // its earlier value.
    EXPECT_EQ(player()->getSoul(), 0);
    EXPECT_EQ(player()->getStamina(), 0);
    EXPECT_EQ(player()->getBaseSpeed(), 0);
    EXPECT_EQ(player()->getRegenerationTime(), 0);
    EXPECT_EQ(player()->getOfflineTrainingTime(), 0);
}

TEST_F(PlayerSheetMessagesTest, freeCapacityComesInHundredthsFrom773)
{
    // 772 is the last version before the change. The wide feature is on for both, so the version
    // alone decides the unit.
    for (const uint16_t version : {1100, 772}) {
        SCOPED_TRACE(version);
        const GameProfile profile = GameProfile{"capacity", version, version, {}}.with(Zmb::GameWideFreeCapacity);
        DispatchHarness& harness = speakInGame(profile);
        StatsInput stats;
        // Too large for a word, which is why the profile has the wide free capacity.
        stats.freeCapacity = 150000;
        dispatchWhole(harness, ServerMessageWriter(profile).playerStats(stats).take());
        // The same 150000 on the wire is divided by 100 at 1100 and taken as it is at 772.
        EXPECT_EQ(player()->getFreeCapacity(), version == 1100 ? 1500U : 150000U);
    }
}

// The newer stats carry no total capacity: the skills' one stays. Below
// 1281 they clear a mana shield that came from elsewhere.
TEST_F(PlayerSheetMessagesTest, statsWithoutACapacityOrAShieldKeepTheOneAndClearTheOther)
{
    {
        SCOPED_TRACE("1281 with feature 126");
        const GameProfile profile = GameProfiles::named("1281").with(Zmb::GameSkillsWithCapacity);
        DispatchHarness& harness = speakWithPlayer(profile);
        ServerMessageWriter server(profile);
        // The skills go first, since at this version they are what brings the total capacity the
        // stats must then leave alone.
        dispatchWhole(harness, server.playerSkills({}).take());
        // An assertion, because a capacity that was never set would make the check after the stats
        // meaningless.
        ASSERT_EQ(player()->getTotalCapacity(), 400000U);
        EXPECT_EQ(player()->getBaseCapacity(), 390000U);
        const Events events = dispatchWhole(harness, server.playerStats({}).take());
        EXPECT_EQ(player()->getTotalCapacity(), 400000U);
        // The names of the free and the total capacity's callbacks both contain this word, so a
        // count of 1 means the total capacity was not told.
        EXPECT_EQ(std::count_if(
                      events.begin(), events.end(), [](const std::string& event) { return event.find("Capacity") != std::string::npos; }),
            1)
            << "the free capacity alone";
    }
    {
        SCOPED_TRACE("1098, a shield of 10 and 20");
        DispatchHarness& harness = speakWithPlayer(GameProfiles::named("1098"));
        // Set by hand, because the stats of 1098 have no field for a shield.
        player()->setManaShield(10, 20);
        const std::string message = writer("1098").playerStats({}).take();
        Events events = dispatchWhole(harness, message);
        // The new pair comes first and the old one second: both values went from 10 and 20 to 0.
        EXPECT_NE(std::find(events.begin(), events.end(), "player.onManaShieldChange(0, 0, 10, 20)"), events.end());
        // With the shield gone its bar aims at 100, not at 0.
        EXPECT_EQ(player()->getManaShieldBar().getTarget(), 100);
        // The shield is already 0 of 0, so clearing it again must raise nothing.
        events = dispatchWhole(harness, message);
        EXPECT_EQ(
            std::find_if(events.begin(), events.end(), [](const std::string& event) { return event.find("Shield") != std::string::npos; }),
            events.end())
            << "no shield to clear";
    }
}

// The skills each layout carries, by the size it takes and a skill it
// sets or leaves.
TEST_F(PlayerSheetMessagesTest, theSkillsMessageCarriesTheSkillsAndValuesOfItsFeatures)
{
    // A row gives the features, the size they lead to, the level of some skills and the total
    // capacity. A skill listed with level 0 is one the message must not have carried.
    struct Case
    {
        const char* name;
        GameProfile profile;
        size_t size;
        // Skill and the level it has afterwards.
        std::vector<std::pair<int, uint16_t>> skills;
        uint32_t totalCapacity;
    };
    const GameProfile p1098 = GameProfiles::named("1098");
    const GameProfile extra = p1098.with(Zmb::GameExtraSkills);
    // A profile of the bare version without any feature, for the rows whose layout hangs on the
    // version.
    const auto at = [](uint16_t version) { return GameProfile{"skills", version, version, {}}; };
    // The writer's defaults make a wrong offset visible: the first seven skills have level 10 plus
    // their number, the later ones 100 plus their number. Each later skill takes 4 bytes and the
    // two capacities of feature 126 take 8, so at 1331 the size is 43 + 3 * 4 + 8 = 63. The combat
    // values bring 88 bytes, and from 1500 a word more.
    const Case rows[] = {
        {"76: skills 7, 8, 9 and 11", extra, 14 + 4 * 4, {{7, 107}, {9, 109}, {10, 0}, {11, 111}, {12, 0}}, 0},
        {"76 with 109: and 10 and 12", extra.with(Zmb::GameAllExtraSkills), 14 + 6 * 4, {{10, 110}, {11, 111}, {12, 112}}, 0},
        {"94: a byte more", p1098.with(Zmb::GameSkillsExtraByte), 14 + 1, {{6, 16}, {7, 0}}, 0},
        {"126 at 1331: skills 13 to 15", at(1331).with(Zmb::GameSkillsWithCapacity), 43 + 3 * 4 + 8, {{13, 113}, {15, 115}, {16, 0}},
            400000},
        {"126 at 1332: and 16", at(1332).with(Zmb::GameSkillsWithCapacity), 43 + 4 * 4 + 8, {{16, 116}}, 400000},
        {"127 at 1499: the combat values", at(1499).with(Zmb::GameCombatValues), 43 + 88, {{6, 16}, {13, 0}}, 410000},
        {"127 at 1500: a third defense word", at(1500).with(Zmb::GameCombatValues), 43 + 90, {{6, 16}}, 410000},
        {"126 and 127: the later capacities stay", at(1332).with(Zmb::GameSkillsWithCapacity).with(Zmb::GameCombatValues),
            43 + 4 * 4 + 8 + 88, {{16, 116}}, 410000},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(row.profile);
        const std::string message = ServerMessageWriter(row.profile).playerSkills({}).take();
        // Checked before reading, so a failure tells whether the writer's layout or the reader is
        // off.
        EXPECT_EQ(message.size(), 1 + row.size);
        dispatchWhole(harness, message);
        for (const auto& [number, level] : row.skills) {
            EXPECT_EQ(player()->getSkillLevel(skill(number)), level) << "skill " << number;
            // A later skill's default base level is its own number: skill 11 has level 111 and
            // base level 11. The first seven are left out because layouts without base values
            // repeat the level there, and so are the skills the message did not carry.
            if (number >= 7 && level > 0) {
                EXPECT_EQ(player()->getSkillBaseLevel(skill(number)), number) << "skill " << number;
            }
        }
        // Feature 126 alone gives 400000 and the combat values give 410000, so the number shows
        // which of the two was applied last when both are on.
        EXPECT_EQ(player()->getTotalCapacity(), row.totalCapacity);
    }
}

TEST_F(PlayerSheetMessagesTest, combatValuesTellEachGroupThatChanged)
{
    // The combat values are switched on by hand on top of the newest profile, which also gives the
    // defense its third word.
    const GameProfile profile = GameProfiles::named("latest").with(Zmb::GameCombatValues);
    DispatchHarness& harness = speakInGame(profile);
    // The skill callbacks are left out of this list on purpose of the comparison below: the same
    // message sets the skills as well, and they would crowd the groups under test.
    harness.watch(player(), "player",
        {"onTotalCapacityChange", "onFlatDamageHealingChange", "onAttackInfoChange", "onConvertedDamageChange", "onImbuementsChange",
            "onDefenseInfoChange", "onForgeBonusesChange"});
    SkillsInput skills;
    // Element 1 comes twice. The pairs end in a map, where the second value, 0.3, replaces 0.1.
    skills.absorbValues = {{1, 0.1}, {4, 0.25}, {1, 0.3}};
    const std::string message = ServerMessageWriter(profile).playerSkills(skills).take();
    // One callback for each group, in the order the groups are applied; the capacity comes first.
    // The absorb values have no callback here and are read from the player below.
    EXPECT_EQ(dispatchWhole(harness, message),
        (Events{"player.onTotalCapacityChange(410000, 0)", "player.onFlatDamageHealingChange(33)", "player.onAttackInfoChange(48, 2)",
            "player.onConvertedDamageChange(0.25, 3)", "player.onImbuementsChange(0.1, 0.2, 0.3, 0.4, 0.5)",
            "player.onDefenseInfoChange(20, 21, 0.05, 0.06, 23, 22)", "player.onForgeBonusesChange(0.01, 0.02, 0.03)"}));
    EXPECT_EQ(player()->getBaseCapacity(), 395000U);
    EXPECT_EQ(player()->getCombatAbsorbValues(), (std::map<uint8_t, double>{{1, 0.3}, {4, 0.25}})) << "the later pair of element 1";

    EXPECT_EQ(dispatchWhole(harness, message), Events{}) << "the same values again";
    // One value in each of two groups. A changed group is told whole, so the 48 that stayed the
    // same is sent again beside the new 5.
    skills.attackElement = 5;
    // The third word is the last argument of the defense callback, after the 23.
    skills.defenseWords[2] = 99;
    EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(profile).playerSkills(skills).take()),
        (Events{"player.onAttackInfoChange(48, 5)", "player.onDefenseInfoChange(20, 21, 0.05, 0.06, 23, 99)"}));
}

// Read whole before anything is set: a message cut short leaves the sheet
// as it was, and raises nothing.
TEST_F(PlayerSheetMessagesTest, aSheetMessageCutShortChangesNothing)
{
    // The features make all three messages carry something the sheet or the capacity would show.
    const GameProfile profile = GameProfiles::named("1281").with(Zmb::GameSkillsWithCapacity);
    DispatchHarness& harness = speakWithPlayer(profile);
    ServerMessageWriter server(profile);
    // Taken by value, since the list's strings are constant and the loop shortens its copy.
    for (std::string message : {server.playerBasicData({}).take(), server.playerStats({}).take(), server.playerSkills({}).take()}) {
        // The cast to an unsigned byte keeps an opcode of 0x80 or more from turning into a
        // negative number before it is printed.
        SCOPED_TRACE(fmt::format("0x{:02X}", static_cast<uint8_t>(message[0])));
        // Only the last byte goes, so nearly every field has been read by the time the reader
        // fails. A reader that stored values as it went would leave most of them behind.
        message.pop_back();
        const DispatchOutcome outcome = harness.dispatch(message);
        EXPECT_EQ(outcome.events, Events{});
        // An assertion, because the next line reads the first entry.
        ASSERT_EQ(outcome.log.size(), 1U);
        EXPECT_NE(outcome.log[0].find("InputMessage eof reached"), std::string::npos) << outcome.log[0];
    }
    // One check after the loop is enough: the three messages went to the same player, so a value
    // left by any of them would still be there.
    EXPECT_EQ(
        describeSheet(*player()), "0/0 hp, 0/0 mana, 0 free, 0 xp, level 0, magic 0/0 0%, skill 0/0 0%, shield 0/0, boost 0, spells {}");
    // The total capacity is not in the line above, and this profile's skills would have set it.
    EXPECT_EQ(player()->getTotalCapacity(), 0U);
}

} // namespace
