// The bosstiary's list and slots, the boss cooldowns, the highscores and
// the dropped block: what each reads by version and feature 97, what the
// scripts receive, and the highscores' refusals.

#include "callbackmessagetest.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using SlotsInput = ServerMessageWriter::BosstiarySlots;
using HighscoresInput = ServerMessageWriter::Highscores;

// Leaves setUpSession at its empty default, so the rows rely on the callbacks the harness records
// itself.
class BosstiaryMessagesTest : public CallbackMessageTest
{};

// One row for each known profile, since the block has the same length in all of them. The empty
// event list is a check of its own: reading the 36 bytes must raise no callback.
std::vector<CallbackMessageCase> droppedBlockCases()
{
    std::vector<CallbackMessageCase> rows;
    for (const GameProfile& profile : GameProfiles::all())
        rows.push_back(
            {fmt::format("{}: 0x61 drops 36 bytes", profile.name), profile, [](ServerMessageWriter& w) { w.droppedWordBlock(); }, 36, {}});
    return rows;
}

std::vector<CallbackMessageCase> bosstiaryListCases()
{
    // An entry is written as race id, category, kills and tracker. 4294967294 and 4000000000 lie
    // above 2147483647, so a signed 32-bit value anywhere on the way would turn them negative.
    const auto races = [](ServerMessageWriter& w) { w.bosstiary({{4294967294, 2, 4000000000, 1}, {7, 0, 0, 1}}); };
    // The writer is handed a tracker of 1 for both entries, yet the scripts must get 0: where the
    // layout has no such byte the field is still in the table, with its default.
    const std::string withoutTracker = "onParseSendBosstiary({{category=2, isTrackerActived=0, kills=4000000000, raceId=4294967294}, "
                                       "{category=0, isTrackerActived=0, kills=0, raceId=7}})";
    const std::string withTracker = "onParseSendBosstiary({{category=2, isTrackerActived=1, kills=4000000000, raceId=4294967294}, "
                                    "{category=0, isTrackerActived=1, kills=0, raceId=7}})";
    // The block of feature 97: a string of five, a word, five bytes.
    constexpr size_t kBlock = 7 + 2 + 5;
    // The sizes count the bytes after the opcode. Two entries take 2 + 2 * 10 = 22 bytes at 1310
    // and 2 + 2 * 11 = 24 from 1320 on; with feature 97 each grows by the 14 of the block, which
    // gives 2 + 2 * 25 = 52. The feature brings the tracker byte even to 1310, so that row expects
    // the same dump as 1320.
    return {
        {"old: an empty list", GameProfiles::named("old"), [](ServerMessageWriter& w) { w.bosstiary({}); }, 2,
            {"onParseSendBosstiary({})"}},
        {"1310: ten bytes an entry, no tracker", profileAt(1310), races, 2 + 2 * 10, {withoutTracker}},
        {"1319", profileAt(1319), races, 2 + 2 * 10, {withoutTracker}},
        {"1320: the tracker byte", profileAt(1320), races, 2 + 2 * 11, {withTracker}},
        {"latest", GameProfiles::named("latest"), races, 2 + 2 * 11, {withTracker}},
        {"1310 with 97: the tracker byte and the block", profileAt(1310).with(Zmb::GameWidePreyFields), races, 2 + 2 * (11 + kBlock),
            {withTracker}},
        {"latest with 97", GameProfiles::named("latest").with(Zmb::GameWidePreyFields), races, 2 + 2 * (11 + kBlock), {withTracker}},
    };
}

// What the scripts receive of the slots: the writer's points and bonuses,
// the slots' ids and locks as given, a slot's boss where it carries one.
struct ShownSlots
{
    // The defaults describe a message of three locked slots, so slotsDump({}) answers slots({})
    // and a row names only what differs from it. Designated initialisers have to follow the order
    // of declaration, so moving a field here breaks the rows that name it.
    int boostedBossId = 0;
    int bossIdSlotOne = 0;
    int bossIdSlotTwo = 0;
    // The entries as they stand between the braces of bossesUnlockedData, without those braces.
    // Whether it is empty also decides what slotsDump prints for bossesUnlocked.
    std::string unlockedBosses;
    bool oneUnlocked = false;
    bool twoUnlocked = false;
    bool todayUnlocked = false;
    // Kept apart from the unlocked flags because an unlocked slot can still carry no boss, as with
    // an id of 0.
    bool oneBoss = false;
    bool twoBoss = false;
    bool todayBoss = false;
};

// The writer's boss of a slot.
constexpr const char* kSlotBossTable =
    "{bossRace=1, bossRaceRepeat=0, inactive=0, killBonus=2, killCount=250, lootBonus=125, removePrice=150000}";

// The keys stand in alphabetical order, as in the other tables expected here, so the optional boss
// tables fall between playerPoints and totalPointsNextBonus. A new key has to go in at its sorted
// place. Doubled braces in the format print as one.
std::string slotsDump(const ShownSlots& shown)
{
    // A slot without a boss leaves out its key altogether instead of showing an empty table. The
    // comma belongs to the piece, so an absent one leaves no stray separator. kSlotBossTable goes
    // in as an argument, which keeps its braces from being read as format fields.
    const auto boss = [](const char* key, bool carried) { return carried ? fmt::format("{}={}, ", key, kSlotBossTable) : std::string(); };
    return fmt::format("onParseBosstiarySlots({{boostedBossId={}, bossIdSlotOne={}, bossIdSlotTwo={}, bossesUnlocked={}, "
                       "bossesUnlockedData={{{}}}, currentBonus=25, isSlotOneUnlocked={}, isSlotTwoUnlocked={}, isTodaySlotUnlocked={}, "
                       "nextBonus=30, playerPoints=1200, {}{}{}totalPointsNextBonus=1500}})",
        shown.boostedBossId, shown.bossIdSlotOne, shown.bossIdSlotTwo, !shown.unlockedBosses.empty(), shown.unlockedBosses,
        shown.oneUnlocked, shown.twoUnlocked, shown.todayUnlocked, boss("slotOneData", shown.oneBoss), boss("slotTwoData", shown.twoBoss),
        boss("todaySlotData", shown.todayBoss));
}

std::vector<CallbackMessageCase> slotCases()
{
    // The input is captured by value, because the row stores the inner lambda and runs it long
    // after slotCases has returned.
    const auto slots = [](SlotsInput written) { return [written](ServerMessageWriter& w) { w.bosstiarySlots(written); }; };
    // The points and bonuses, three locked slots of no boss and no unlocked
    // bosses.
    constexpr size_t kLocked = 12 + 3 * 5 + 1;
    // What a slot adds when it carries a boss. It equals kBlock only in size: the boss depends on
    // the slot's id and lock, the block on the flag of feature 97, and a row may count either or
    // both.
    constexpr size_t kBoss = 14;
    constexpr size_t kBlock = 14;
    std::vector<CallbackMessageCase> rows;
    // The base case for each profile: 12 + 3 * 5 + 1 = 28 bytes, with the same dump whatever the
    // version.
    for (const GameProfile& profile : GameProfiles::all())
        rows.push_back({fmt::format("{}: three locked slots", profile.name), profile, slots({}), kLocked, {slotsDump({})}});
    const GameProfile p1310 = profileAt(1310);
    // The same id is judged by slot: 1500 brings no boss bytes in slot one but does in today's
    // slot, while slot two carries 12 as usual. Two bosses make 28 + 2 * 14 = 56 bytes. Today's id
    // is also the one the scripts see as boostedBossId.
    rows.push_back({"slot one's boss 1500 is none, today's is one", p1310,
        slots({.slotOne = {.unlocked = true, .bossId = 1500},
            .slotTwo = {.unlocked = true, .bossId = 12},
            .todaySlot = {.unlocked = true, .bossId = 1500}}),
        kLocked + 2 * kBoss,
        {slotsDump({.boostedBossId = 1500,
            .bossIdSlotOne = 1500,
            .bossIdSlotTwo = 12,
            .oneUnlocked = true,
            .twoUnlocked = true,
            .todayUnlocked = true,
            .twoBoss = true,
            .todayBoss = true})}});
    // Slot two follows the rule of slot one. The id and the lock still reach the scripts, but the
    // message stays at 28 bytes and has no slotTwoData.
    rows.push_back({"slot two's boss 1500 is none", p1310, slots({.slotTwo = {.unlocked = true, .bossId = 1500}}), kLocked,
        {slotsDump({.bossIdSlotTwo = 1500, .twoUnlocked = true})}});
    // Both conditions for a boss are tested singly: slot one has an id but is locked, today's slot
    // is unlocked but its id is 0. Neither adds a byte.
    rows.push_back({"a locked slot's id carries no boss, nor an unlocked one of 0", p1310,
        slots({.slotOne = {.unlocked = false, .bossId = 12}, .todaySlot = {.unlocked = true, .bossId = 0}}), kLocked,
        {slotsDump({.bossIdSlotOne = 12, .todayUnlocked = true})}});
    // Slot two is locked and still has its flag byte, so there are three flags but two blocks: 28
    // + 2 * 14 + 3 + 2 * 14 = 87 bytes. The flags 1 and 2 show that the test is against 0, not for
    // 1. Nothing of the flags or blocks appears in the dump.
    rows.push_back({"with 97 a flag after each slot, the block after one not 0", p1310.with(Zmb::GameWidePreyFields),
        slots({.slotOne = {.unlocked = true, .bossId = 12, .extraFlag = 1},
            .slotTwo = {.extraFlag = 0},
            .todaySlot = {.unlocked = true, .bossId = 30, .extraFlag = 2}}),
        kLocked + 2 * kBoss + 3 + 2 * kBlock,
        {slotsDump(
            {.boostedBossId = 30, .bossIdSlotOne = 12, .oneUnlocked = true, .todayUnlocked = true, .oneBoss = true, .todayBoss = true})}});
    // The list adds two bytes and then five for each boss: 28 + 2 + 2 * 5 = 40.
    rows.push_back(
        {"the unlocked bosses", GameProfiles::named("latest"), slots({.bossesUnlocked = true, .unlockedBosses = {{12, 1}, {4000, 3}}}),
            kLocked + 2 + 2 * 5, {slotsDump({.unlockedBosses = "{bossId=12, bossRace=1}, {bossId=4000, bossRace=3}"})}});
    // Written out in full because slotsDump takes bossesUnlocked from the list and would print
    // false for an empty one. The two bytes ahead of the list are there even when nothing follows
    // them.
    rows.push_back({"bosses unlocked but none listed", GameProfiles::named("1281"), slots({.bossesUnlocked = true}), kLocked + 2,
        {"onParseBosstiarySlots({boostedBossId=0, bossIdSlotOne=0, bossIdSlotTwo=0, bossesUnlocked=true, bossesUnlockedData={}, "
         "currentBonus=25, isSlotOneUnlocked=false, isSlotTwoUnlocked=false, isTodaySlotUnlocked=false, nextBonus=30, "
         "playerPoints=1200, totalPointsNextBonus=1500})"}});
    return rows;
}

// Race ids and times reach the scripts whole, up to 2^53.
std::vector<CallbackMessageCase> cooldownCases()
{
    std::vector<CallbackMessageCase> rows;
    for (const GameProfile& profile : GameProfiles::all()) {
        rows.push_back({fmt::format("{}: no cooldowns", profile.name), profile, [](ServerMessageWriter& w) { w.bossCooldowns({}); }, 2,
            {"onBossCooldown({})"}});
        // 4294967295 is the largest unsigned 32-bit value, 8589934592 is 2^33 and too wide for 32
        // bits, and 9007199254740992 is 2^53. An entry takes 12 bytes, so three make 2 + 36 = 38.
        rows.push_back({fmt::format("{}: three", profile.name), profile,
            [](ServerMessageWriter& w) {
                w.bossCooldowns({{4294967295, 8589934592}, {7, 1700000000}, {8, 9007199254740992}});
            },
            2 + 3 * 12,
            {"onBossCooldown({{bossRaceId=4294967295, cooldownTime=8589934592}, {bossRaceId=7, cooldownTime=1700000000}, "
             "{bossRaceId=8, cooldownTime=9007199254740992}})"}});
    }
    return rows;
}

// The writer's highscores with the lists given.
std::string highscoresDump(const char* firstList, const char* entries)
{
    // Only the two lists vary; the rest repeats the writer's default input and must change with
    // it. In the arguments braces are literal, so {{7, "Morvane"}} is a list of one element, while
    // in the format each pair prints a single brace.
    return fmt::format(R"(onProcessHighscores("Morvane", "All", 1, 2, {}, {{{{1, "Experience"}}, {{6, "Magic Level"}}}}, 3, 12, {}, )"
                       "1700000000)",
        firstList, entries);
}

std::vector<CallbackMessageCase> highscoreCases()
{
    const auto scores = [](HighscoresInput written) { return [written](ServerMessageWriter& w) { w.highscores(written); }; };
    // Each element of the first list: a double word and a string.
    constexpr size_t kAllWorlds = 4 + 12;
    // A string takes its length word and its letters: "Morvane" is 2 + 7 = 9 bytes, "All Worlds" 2
    // + 10 = 12.
    constexpr size_t kMorvane = 4 + 9;
    // The fields of kEntry in their order: "Aldric" takes 8 bytes, the empty string 2, "Morvane"
    // 9, and 5000000000, too large for 32 bits, the last 8. The sum is 35.
    constexpr size_t kRow = 4 + 8 + 2 + 1 + 9 + 2 + 1 + 8;
    // 128 bytes in all. The rows subtract the parts they leave out, so each optional part has to
    // stay a summand of its own.
    constexpr size_t kWhole = 2 + 9 + 5 + 2 + 1 + kAllWorlds + kMorvane + 4 + 1 + 13 + 14 + 5 + 1 + kRow + 7;
    constexpr const char* kEntry = R"({{1, "Aldric", "", 4, "Morvane", 300, 0, 5000000000}})";
    // Keeps the default entries and gives only the element that is dropped, so the scripts get an
    // empty first list from a message of 128 - 13 = 115 bytes.
    HighscoresInput oneWorld;
    oneWorld.firstList = {{0, "All Worlds"}};
    // The default input comes with two worlds and one entry, so both lists have to be cleared by
    // hand. The drop then meets a list with nothing in it, in 128 - 16 - 13 - 35 = 64 bytes.
    HighscoresInput nothing;
    nothing.firstList.clear();
    nothing.entries.clear();
    return {
        {"1310: the first list's first element dropped", profileAt(1310), scores({}), kWhole,
            {highscoresDump(R"({{7, "Morvane"}})", kEntry)}},
        {"latest", GameProfiles::named("latest"), scores({}), kWhole, {highscoresDump(R"({{7, "Morvane"}})", kEntry)}},
        {"1309 with 0 ahead", profileAt(1309), scores({}), kWhole, {highscoresDump(R"({{7, "Morvane"}})", kEntry)}},
        {"old with 0 ahead: a first list of one element is empty", GameProfiles::named("old"), scores(oneWorld), kWhole - kMorvane,
            {highscoresDump("{}", kEntry)}},
        {"1412: no first list and no entries", GameProfiles::named("1412"), scores(nothing), kWhole - kAllWorlds - kMorvane - kRow,
            {highscoresDump("{}", "{}")}},
    };
}

std::vector<CallbackMessageCase> bosstiaryCases()
{
    std::vector<CallbackMessageCase> rows;
    // The braces form a list of function pointers, so a new table of cases needs the same
    // signature and a place here; both tests then run it.
    for (auto cases : {droppedBlockCases, bosstiaryListCases, slotCases, cooldownCases, highscoreCases}) {
        // The loop keeps the returned vector alive until it ends, which makes moving its rows out
        // sound.
        for (CallbackMessageCase& row : cases())
            rows.push_back(std::move(row));
    }
    return rows;
}

TEST_F(BosstiaryMessagesTest, eachMessageIsReadWholeInItsProfilesLayout)
{
    expectReadWhole(bosstiaryCases());
}

TEST_F(BosstiaryMessagesTest, aMessageCutShortRaisesNothing)
{
    // Each row has at least two bytes after its opcode, so none is skipped. Lists are covered too:
    // three cooldowns that lack the last byte must not hand the first two to the scripts.
    expectCutShortRaisesNothing(bosstiaryCases());
}

// A flag other than 0 is no highscores message the client can read: the
// handler ends the buffer rather than read the rest as messages.
TEST_F(BosstiaryMessagesTest, highscoresWithAFlagOtherThan0EndInTheHandler)
{
    struct Case
    {
        const char* name;
        GameProfile profile;
        uint8_t flag;
    };
    // Below 1310 flag 1 is the only one that gets here, since a higher byte makes the message a
    // rule violation lock; from 1310 on larger flags are refused as well.
    const Case rows[] = {
        {"1300, flag 1", profileAt(1300), 1},
        {"1310, flag 2", profileAt(1310), 2},
        {"latest, flag 255", GameProfiles::named("latest"), 255},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(row.profile);
        HighscoresInput flagged;
        flagged.flag = row.flag;
        // Apart from its flag the message is complete, so only the flag can be the reason for the
        // refusal.
        const DispatchOutcome outcome = harness.dispatchWithSentinel(ServerMessageWriter(row.profile).highscores(flagged).take());
        EXPECT_EQ(outcome.consumed, -1);
        EXPECT_EQ(outcome.events, std::vector<std::string>{});
        // An assertion, because the next line reads log[0].
        ASSERT_EQ(outcome.log.size(), 1U);
        // fmt prints a uint8_t as a number, so the last row looks for "highscores flag 255".
        EXPECT_NE(outcome.log[0].find(fmt::format("highscores flag {}", row.flag)), std::string::npos) << outcome.log[0];
    }
}

// Below 1310 a byte of 2 or more ahead makes 0xB1 the lock, which reads
// nothing: the byte is the next message's opcode.
TEST_F(BosstiaryMessagesTest, below1310ANextByteOf2MakesTheRuleViolationLock)
{
    for (const GameProfile& profile : {profileAt(1300), profileAt(1309), GameProfiles::named("1281")}) {
        SCOPED_TRACE(profile.clientVersion);
        DispatchHarness& harness = speakInGame(profile);
        // The length is given because the literal holds a zero byte, at which the string would
        // otherwise end.
        const DispatchOutcome outcome = harness.dispatch(std::string("\xB1\x02\x00", 3));
        EXPECT_EQ(outcome.events, std::vector<std::string>{"onRuleViolationLock()"});
        // The lock takes no byte, so 0x02 is dispatched as an opcode of its own, with the zero
        // byte left for it.
        EXPECT_EQ(outcome.opcodes, (std::vector<std::pair<int, int>>{{0xB1, 0}, {0x02, 1}}));
    }
}

} // namespace
