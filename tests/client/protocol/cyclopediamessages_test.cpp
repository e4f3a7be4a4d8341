// The character cyclopedia's message: its error byte, its summary pages at
// the versions and features where they change, the pages that go through
// the session, the stash's unknown items, the kinds that do not exist, and
// a page cut short.

#include "windowmessagetest.h"

#include <framework/resources/gameconfig.h>
#include <framework/resources/gameconfigdefaults.h>

#include <fmt/format.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Events = std::vector<std::string>;
using Writer = ServerMessageWriter;

// The expected strings below spell this id out as 102, so another plain item would need them
// changed too.
constexpr uint16_t kSummaryPlain = SyntheticGameWorld::kPlainItem;

class CyclopediaMessagesTest : public WindowMessageTest
{};

// The page's kind and error byte.
constexpr size_t kCyclopediaHead = 2;

// Nearly every small number differs, so two swapped fields show up. The experience is 2^40 + 5,
// which would come out as 5 if only 32 bits were read, and 70000 does not fit in 16 bits.
Writer::CyclopediaGeneralStats generalStats()
{
    Writer::CyclopediaGeneralStats stats{.experience = 1099511627781,
        .level = 300,
        .levelPercent = 45,
        .baseExpGain = 100,
        .bonuses = {1, 2, 3, 4},
        .canBuyXpBoost = 1,
        .healthAndMana = {70000, 6, 7, 8},
        .soul = 9,
        .staminaToSpeed = {10, 11, 12, 13, 14},
        .capacities = {15, 16, 17},
        .magicLevels = {18, 19, 20, 21},
        .pairs = {{1, 500}}};
    // Skill 0 gets level 30 and base 20, skill 6 gets 36 and 26. The percent is in hundredths, and
    // 2599 has to show as 25: rounding instead of cutting would give 26.
    for (uint16_t skill = 0; skill < stats.skills.size(); ++skill)
        stats.skills[skill] = {.level = static_cast<uint16_t>(skill + 30), .base = static_cast<uint16_t>(skill + 20), .percent = 2599};
    // 25.5 percent is cut to 25 as well, so the last skill looks like the others in the expected
    // text.
    stats.skills[6].percent = 2550;
    return stats;
}

// The bytes that generalStats() takes after the head, 138 in all. The 7 * 9 is the seven skills,
// and the closing 1 + 3 is the count and the single pair. A field added to the page has to be
// added here too.
constexpr size_t kGeneralStatsSize = 8 + 2 + 1 + 2 + 8 + 1 + 16 + 1 + 10 + 12 + 2 + 8 + 7 * 9 + 1 + 3;

// The values are those of generalStats(), in the harness's key order.
std::string generalStatsShown()
{
    // Grouped values spread over several keys: the bonuses 1, 2, 3, 4 become lowLevelExpBonus,
    // XpBoostPercent, staminaExpBonus and XpBoostBonusRemainingTime, and 70000, 6, 7, 8 become
    // health, maxHealth, mana and maxMana. The magic level's percent shows as the 21 given, while
    // the skills' 2599 shows as 25.
    return "onParseCyclopediaCharacterGeneralStats({XpBoostBonusRemainingTime=4, XpBoostPercent=2, baseCapacity=16, baseExpGain=100, "
           "baseMagicLevel=19, baseSpeed=14, canBuyXpBoost=1, capacity=15, freeCapacity=17, health=70000, level=300, levelPercent=45, "
           "lowLevelExpBonus=1, loyaltyMagicLevel=20, magicLevel=18, magicLevelPercent=21, mana=7, maxHealth=6, maxMana=8, "
           "offlineTrainingTime=12, regenerationCondition=11, soul=9, speed=13, staminaExpBonus=3, staminaMinutes=10, "
           "xperiencee=1099511627781}, {{30, 20, 25}, {31, 21, 25}, {32, 22, 25}, {33, 23, 25}, {34, 24, 25}, {35, 25, 25}, "
           "{36, 26, 25}}, {{1, 500}})";
}

// One item, an outfit and one description, enough to give each part of the page an entry. The row
// of kind 9 expects these back with creatureId 0 and inspectionType 3; the 7 it passes to the
// writer is in none of the expected fields.
Writer::CharacterInspection inspected()
{
    return {.items = {{.slot = 1, .name = "helmet", .item = {.id = kSummaryPlain}}},
        .playerName = "Ann",
        .outfit = {.lookType = 1, .head = 1, .body = 2, .legs = 3, .feet = 4},
        .descriptions = {{"Level", "80"}}};
}

// Several values sit at the top of their range, such as 4294967295, 255 and 65535, to show that
// they are not read as negative or cut. The third flag is set here, yet it is only sent from 1521
// on.
Writer::CyclopediaStoreSummary storeSummary()
{
    return {.a = 4294967295,
        .b = 2,
        .entries = {{"Boost", 3}},
        .c1 = 4,
        .c2 = 5,
        .flag3 = 1,
        .c4 = 6,
        .flag5 = 2,
        .c6 = 7,
        .first = {5, 255},
        .second = {8},
        .third = {{65535, "x", 9}}};
}

// Below 1521, without the third flag.
constexpr size_t kStoreSummarySize = 4 + 4 + 1 + 8 + 1 + 1 + 1 + 1 + 1 + 3 + 2 + 2 + (2 + 3 + 1);

// The ids of the first list come back with 1000 added, 5 as 1005 and 255 as 1255, while the second
// list's 8 stays as it is. The fifth flag was given as 2 and shows as true. The third flag is
// passed in as text because it depends on the version.
std::string storeSummaryShown(const char* flag3)
{
    return std::string(R"(onParseCyclopediaStoreSummary(4294967295, 2, {{"Boost", 3}}, 4, 5, )") + flag3 +
        R"(, 6, true, 7, {1005, 1255}, {8}, {{65535, "x", 9}}))";
}

// One row for each version given, so that the tests can pick versions on either side of 1521.
std::vector<WindowMessageCase> storeSummaryCases(std::initializer_list<uint16_t> versions)
{
    std::vector<WindowMessageCase> rows;
    for (const uint16_t version : versions) {
        // From 1521 the page has one byte more: 2 + 35 = 37 bytes at 1520 and 38 at 1521. Below
        // that the flag shows as false although storeSummary() sets it, since it never reaches the
        // client.
        const bool flagged = version >= 1521;
        rows.push_back(
            {fmt::format("kind 8 at {}", version), profileAt(version), [](Writer& w) { w.cyclopediaStoreSummary(storeSummary()); },
                kCyclopediaHead + kStoreSummarySize + (flagged ? 1 : 0), {storeSummaryShown(flagged ? "true" : "false")}});
    }
    return rows;
}

// Each row holds a name, the profile, the call that writes the page, the bytes it should take and
// the events it should raise. The sizes are sums of the parts: a string takes two bytes and its
// text, so "Citizen" counts 9. An empty event list means the page is read to its end without a
// callback.
std::vector<WindowMessageCase> summaryCases()
{
    // The row's function copies this value, because it runs after this function has returned. The
    // colours 1 to 4 belong to the outfits and 5 to 8 to the mounts, so mixing up the two groups
    // would show.
    const Writer::CyclopediaAppearances appearances{.outfits = {{.id = 128, .name = "Citizen", .addons = 3, .type = 1, .current = 1}},
        .colours = {1, 2, 3, 4},
        .mounts = {{.id = 7, .name = "Horse", .type = 2, .current = 1}},
        .mountColours = {5, 6, 7, 8},
        .familiars = {{.id = 9, .name = "Imp", .type = 0, .current = 0}}};
    return {
        {"kind 0: read and dropped", profileAt(1098), [](Writer& w) { w.cyclopediaBaseInformation({}); },
            kCyclopediaHead + 5 + 8 + 2 + 5 + 1 + 8, {}},
        {"kind 0 with 92: a byte more", profileAt(1098, {Zmb::GameExtraSessionFields}), [](Writer& w) { w.cyclopediaBaseInformation({}); },
            kCyclopediaHead + 5 + 8 + 2 + 5 + 2 + 8, {}},
        {"kind 1: the experience whole, the percents in hundredths", profileAt(1098),
            [](Writer& w) { w.cyclopediaGeneralStats(generalStats()); }, kCyclopediaHead + kGeneralStatsSize, {generalStatsShown()}},
        {"kind 1 with 92: a double word more", profileAt(1098, {Zmb::GameExtraSessionFields}),
            [](Writer& w) { w.cyclopediaGeneralStats(generalStats()); }, kCyclopediaHead + kGeneralStatsSize + 4, {generalStatsShown()}},
        {"kind 3", profileAt(1098),
            [](Writer& w) {
                // The second death has the highest 32 bit time, which must not turn negative, and
                // an empty text, which still costs its two length bytes.
                w.cyclopediaRecentDeaths({{1700000000, "a rat"}, {4294967295, ""}});
            },
            kCyclopediaHead + 6 + (4 + 7) + (4 + 2), {R"(onCyclopediaCharacterRecentDeaths({{1700000000, "a rat"}, {4294967295, ""}}))"}},
        {"kind 4", profileAt(1098), [](Writer& w) { w.cyclopediaRecentKills({{.time = 7, .description = "Bob", .status = 2}}); },
            kCyclopediaHead + 6 + (4 + 5 + 1), {R"(onCyclopediaCharacterRecentKills({{7, "Bob", 2}}))"}},
        {"kind 5: texts only for kind 1, each array one element an entry", profileAt(1098),
            [](Writer& w) {
                // The first and last entries are given a name or a grade that is not sent, and the
                // event must show them as "" and 0. They take 7 bytes each, the middle one 7 + 12
                // + 11 + 1 = 31. The value 4294967295 comes out as -1, as it is shown signed.
                w.cyclopediaAchievements(3, 65535,
                    {{.id = 1, .value = 4294967295, .kind = 0, .name = "unsent"},
                        {.id = 2, .value = 10, .kind = 1, .name = "Rat Slayer", .description = "Kill rats", .grade = 2},
                        {.id = 3, .value = 20, .kind = 2, .grade = 9}});
            },
            kCyclopediaHead + 6 + 7 + (7 + 12 + 11 + 1) + 7,
            {R"(onParseCyclopediaCharacterAchievements(3, 65535, {1, 2, 3}, {-1, 10, 20}, {0, 1, 2}, {"", "Rat Slayer", ""}, )"
             R"({"", "Kill rats", ""}, {0, 2, 0}))"}},
        {"kind 5 of no achievements", profileAt(1098), [](Writer& w) { w.cyclopediaAchievements(0, 0, {}); }, kCyclopediaHead + 6,
            {"onParseCyclopediaCharacterAchievements(0, 0, {}, {}, {}, {}, {}, {})"}},
        {"kind 6: every list", profileAt(1098),
            [](Writer& w) {
                // The first list is the inventory, the third the stash and the fifth the inbox.
                // The 10 bytes are the five counts, and an entry takes 9 bytes and the text of its
                // name. The unknown id 999 is kept here because it is in the inbox.
                w.cyclopediaItemSummary({{{{.id = kSummaryPlain, .tier = 1, .amount = 70000, .name = "sword"}}, {}, {{.id = kSummaryPlain}},
                    {}, {{.id = 999, .amount = 2, .name = "odd"}}}});
            },
            kCyclopediaHead + 10 + (9 + 5) + 9 + (9 + 3),
            {R"(onUpdateCyclopediaCharacterItemSummary({depot={}, inbox={{amount=2, itemId=999, name="odd", tier=0}}, )"
             R"(inventory={{amount=70000, itemId=102, name="sword", tier=1}}, stash={{amount=0, itemId=102, name="", tier=0}}, store={}}))"}},
        {"kind 7: the colours after each list", profileAt(1098), [=](Writer& w) { w.cyclopediaAppearances(appearances); },
            kCyclopediaHead + (2 + 2 + 9 + 1 + 1 + 4) + 4 + (2 + 2 + 7 + 1 + 4) + 4 + (2 + 2 + 5 + 1 + 4),
            {"onParseCyclopediaCharacterAppearances({lookBody=2, lookFeet=4, lookHead=1, lookLegs=3, lookMountBody=6, lookMountFeet=8, "
             R"(lookMountHead=5, lookMountLegs=7}, {{addons=3, isCurrent=1, lookType=128, name="Citizen", type=1}}, )"
             R"({{isCurrent=1, mountId=7, name="Horse", type=2}}, {{isCurrent=0, lookType=9, name="Imp", type=0}}))"}},
        {"kind 7 of no outfits and mounts: no colours", profileAt(1098),
            [](Writer& w) {
                // The nines would appear in the event if colours were read or passed on. With
                // empty lists only the three counts of two bytes are sent, and all eight colours
                // are shown as 0.
                w.cyclopediaAppearances({.colours = {9, 9, 9, 9}, .mountColours = {9, 9, 9, 9}});
            },
            kCyclopediaHead + 6,
            {"onParseCyclopediaCharacterAppearances({lookBody=0, lookFeet=0, lookHead=0, lookLegs=0, lookMountBody=0, "
             "lookMountFeet=0, lookMountHead=0, lookMountLegs=0}, {}, {}, {})"}},
        {"kind 9: the inspection through the session", profileAt(1098), [](Writer& w) { w.cyclopediaInspection(7, inspected()); },
            kCyclopediaHead + 1 + 1 + (1 + 8 + 2 + 1 + 1) + 5 + 5 + (1 + 7 + 4),
            {"onParseCyclopediaCharacterInspection({creatureId=0, inspectionType=3, inventoryItems={{descriptions={}, imbuements={}, "
             R"(item={count=0, id=102}, name="helmet", slot=1}}, outfit={auxType=0, body=2, category=1, feet=4, head=1, legs=3, )"
             R"(type=1}, playerDescriptions={{key="Level", value="80"}}, playerName="Ann"}))"}},
        {"kind 10", profileAt(1098),
            [](Writer& w) {
                // The badge's id stays 4294967295 in the event, unlike the achievement's value,
                // which becomes -1.
                w.cyclopediaBadges({1, 0, 3}, "Ann", {{4294967295, "Loyal"}});
            },
            kCyclopediaHead + 3 + 5 + 1 + (4 + 7), {R"(onParseCyclopediaCharacterBadges(1, 0, 3, "Ann", {{4294967295, "Loyal"}}))"}},
        {"kind 11", profileAt(1098),
            [](Writer& w) {
                // The event has one array for each field, so a title without texts must still put
                // an empty or zero entry in each of them to keep the arrays in step. Its 7 bytes
                // are the id, two empty strings and two single bytes.
                w.cyclopediaTitles(2, {{.id = 1, .name = "Hero", .description = "brave", .fourth = 4, .fifth = 5}, {.id = 255}});
            },
            kCyclopediaHead + 2 + (1 + 6 + 7 + 2) + (1 + 4 + 2),
            {R"(onParseCyclopediaCharacterTitles(2, {1, 255}, {"Hero", ""}, {"brave", ""}, {4, 0}, {5, 0}))"}},
        {"kind 11 of no titles", profileAt(1098), [](Writer& w) { w.cyclopediaTitles(0, {}); }, kCyclopediaHead + 2,
            {"onParseCyclopediaCharacterTitles(0, {}, {}, {}, {}, {})"}},
    };
}

// A page with an error is the kind and the error alone.
std::vector<WindowMessageCase> errorCases()
{
    // Kinds 12 and 20 are unknown, yet with an error they are read like the rest: the error byte
    // is judged before the kind. With error 0 the same kinds end the buffer, as the last test
    // shows.
    std::vector<WindowMessageCase> rows;
    for (const uint8_t kind : {1, 5, 8, 11, 12, 20}) {
        rows.push_back({fmt::format("kind {} with error 1", kind), profileAt(1098), [kind](Writer& w) { w.cyclopediaError(kind, 1); },
            kCyclopediaHead, {}});
    }
    return rows;
}

// Three pages are tried with every profile, to catch a profile whose features or version change a
// layout unexpectedly.
std::vector<WindowMessageCase> everyCyclopediaProfileCases()
{
    std::vector<WindowMessageCase> rows;
    for (const GameProfile& profile : GameProfiles::all()) {
        const std::string name(profile.name);
        // No size is given, as it depends on the profile: GameExtraSessionFields adds four bytes.
        // The events must be the same either way.
        rows.push_back(
            {name + ": kind 1", profile, [](Writer& w) { w.cyclopediaGeneralStats(generalStats()); }, std::nullopt, {generalStatsShown()}});
        rows.push_back({name + ": kind 3", profile, [](Writer& w) { w.cyclopediaRecentDeaths({}); }, kCyclopediaHead + 6,
            {"onCyclopediaCharacterRecentDeaths({})"}});
        rows.push_back({name + ": kind 11", profile, [](Writer& w) { w.cyclopediaTitles(1, {{.id = 3, .name = "a"}}); },
            kCyclopediaHead + 2 + 1 + 3 + 2 + 2, {R"(onParseCyclopediaCharacterTitles(1, {3}, {"a"}, {""}, {0}, {0}))"}});
    }
    return rows;
}

// Both the reading and the cutting test start from these rows, so a row added to any of the
// builders is checked in both ways.
std::vector<WindowMessageCase> cyclopediaCases()
{
    std::vector<WindowMessageCase> rows;
    for (auto cases : {summaryCases, errorCases, everyCyclopediaProfileCases}) {
        // The vector returned by the call lives until the loop ends, so its rows can be moved out.
        for (WindowMessageCase& row : cases())
            rows.push_back(std::move(row));
    }
    // Both versions lie below 1521. The ones around the change need a raised last supported
    // version and have a test of their own.
    for (WindowMessageCase& row : storeSummaryCases({1098, 1511}))
        rows.push_back(std::move(row));
    return rows;
}

TEST_F(CyclopediaMessagesTest, eachPageReadsItsFieldsAndRaisesItsCallback)
{
    expectRowsRead(cyclopediaCases());
}

TEST_F(CyclopediaMessagesTest, aPageCutShortRaisesNothing)
{
    std::vector<WindowMessageCase> rows = cyclopediaCases();
    // Cut short, a page with an error is one without: some other page.
    std::erase_if(rows, [](const WindowMessageCase& row) { return row.fields == kCyclopediaHead; });
    // Rows without a stated size are still among these, since an empty optional never equals
    // kCyclopediaHead.
    expectRowsCutShortRaiseNothing(rows);
}

// Client versions past the last one the client speaks by default, for a
// test's life.
class ScopedLastSupportedVersion
{
public:
    // The function is kept because the destructor has to write the setup again.
    ScopedLastSupportedVersion(std::function<void(std::string_view)> writeSetup, uint16_t version) : m_writeSetup(std::move(writeSetup))
    {
        // The member is called, not the parameter, which has just been moved from. The setup must
        // be written before init(), or the old version would be loaded again.
        m_writeSetup(fmt::format("game\n  last-supported-version: {}\n", version));
        g_gameConfig.init();
    }
    ~ScopedLastSupportedVersion()
    {
        // This puts back the default, not what the setup held before, so an inner scope would also
        // end the version of an outer one.
        m_writeSetup(fmt::format("game\n  last-supported-version: {}\n", GameConfigDefaults::kLastSupportedVersion.value));
        g_gameConfig.init();
    }
    // A copy would restore the default when it dies, while the first object is still in use.
    ScopedLastSupportedVersion(const ScopedLastSupportedVersion&) = delete;
    ScopedLastSupportedVersion& operator=(const ScopedLastSupportedVersion&) = delete;

private:
    // It must stay callable until the destructor has run. The test's function captures the
    // fixture, which outlives this local object.
    std::function<void(std::string_view)> m_writeSetup;
};

TEST_F(CyclopediaMessagesTest, theStoreSummarysThirdFlagComesFrom1521)
{
    // 1530 lies above both versions tried. The object has to be named: a temporary would put the
    // default back before the first check.
    const ScopedLastSupportedVersion speaking([this](std::string_view setup) { writeReal("work/data/setup.zbml", setup); }, 1530);
    // The two versions differ by the flag's one byte, and the event shows false at 1520 and true
    // at 1521.
    expectRowsRead(storeSummaryCases({1520, 1521}));
    expectRowsCutShortRaiseNothing(storeSummaryCases({1520, 1521}));
}

// The stash keeps only the items the assets know, and says which it left
// out; the inventory keeps the same id.
TEST_F(CyclopediaMessagesTest, aStashItemOfNoTypeIsLeftOut)
{
    // The same unknown id 999 goes into the inventory and the stash, with a known item behind it
    // in the stash to show that reading carries on after the one left out.
    DispatchHarness& harness = speakWindows(profileAt(1098));
    const std::string message =
        writer("1098")
            .cyclopediaItemSummary(
                {{{{.id = 999, .name = "odd"}}, {}, {{.id = 999, .name = "odd"}, {.id = kSummaryPlain, .name = "sword"}}, {}, {}}})
            .take();
    const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
    // The whole message is consumed and nothing beyond it: the item is dropped only after its
    // fields are read, or the next entry would start at the wrong byte.
    EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
    EXPECT_EQ(outcome.events,
        Events{R"(onUpdateCyclopediaCharacterItemSummary({depot={}, inbox={}, inventory={{amount=0, itemId=999, name="odd", tier=0}}, )"
               R"(stash={{amount=0, itemId=102, name="sword", tier=0}}, store={}}))"});
    // One line only, although 999 was sent twice: the inventory's entry raises no complaint. The
    // ASSERT stops the test before log[0] is read from an empty log.
    ASSERT_EQ(outcome.log.size(), 1U);
    EXPECT_NE(outcome.log[0].find("999"), std::string::npos) << outcome.log[0];
}

// An unknown kind ends the buffer in the handler: what follows is not read
// as messages.
TEST_F(CyclopediaMessagesTest, kindsTwelveAndAboveFifteenAreUnknown)
{
    for (const uint8_t kind : {12, 16, 20, 255}) {
        SCOPED_TRACE(kind);
        DispatchHarness& harness = speakWindows(profileAt(1098));
        // The error must be 0 here, because any page with an error ends before its kind is looked
        // at.
        const DispatchOutcome outcome = harness.dispatchWithSentinel(writer("1098").cyclopediaError(kind, 0).take());
        // -1 stands in place of the message's length, so the sentinel behind the message is not
        // reached either.
        EXPECT_EQ(outcome.consumed, -1);
        EXPECT_EQ(outcome.events, Events{});
        ASSERT_EQ(outcome.log.size(), 1U);
        EXPECT_NE(outcome.log[0].find(fmt::format("unknown cyclopedia character info kind {}", kind)), std::string::npos) << outcome.log[0];
    }
}

} // namespace
