// The bestiary's classes, overview, creature page and charms: their layouts
// on either side of client versions 1340 and 1410 and by how far a creature
// is unlocked, the same messages over every profile, and a message cut
// short.

#include "callbackmessagetest.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace {

using Writer = ServerMessageWriter;

// A list of more than 256 classes shows only the race numbers of its last
// two and the last's name.
class BestiaryMessagesTest : public CallbackMessageTest
{
protected:
    // Replaces the handler for the class list with one that records a short form of long lists. A
    // list of 257 classes would otherwise need 257 entries in the expected text, while the last
    // two already show the race number going from 255 back to 0.
    void setUpSession() override
    {
        run(R"lua(
            g_game.onParseBestiaryRaces = function(races)
                if #races > 256 then
                    __dispatch.record('onParseBestiaryRaces', races[#races - 1].race, races[#races].race, races[#races].bestClass)
                else
                    __dispatch.record('onParseBestiaryRaces', races)
                end
            end
        )lua");
    }
};

// The creature page of each level: what the writer sends of it and what
// the scripts get, the keys in the harness's order.
Writer::BestiaryPage pageAt(uint8_t level, uint8_t tailFlag = 0)
{
    // Every field is filled at every level, so a field that a level or version leaves out is
    // missing because of the layout and not for want of a value. Some values probe the reading:
    // 70000 does not fit in two bytes, 4294967295 fills four, and element 0 comes twice in the
    // combat list.
    return {.id = 5,
        .level = level,
        .bonus = 30,
        .points = 40,
        .kills = 250,
        .thirdDifficulty = 500,
        .secondUnlock = 250,
        .lastProgress = 25,
        .difficulty = 2,
        .occurrence = 3,
        .loot = {{.itemId = 3031, .difficulty = 1, .specialEvent = 0, .name = "gold coin", .amount = 9}, {.itemId = 0, .difficulty = 4}},
        .charmValue = 15,
        .attackMode = 1,
        .maxHealth = 70000,
        .experience = 4294967295,
        .speed = 200,
        .armor = 12,
        .mitigation = 1.25,
        .combat = {{0, 100}, {3, 80}, {0, 90}},
        .location = "Sewers",
        .tailFlag = tailFlag};
}

// The id, class, level, kills, the three words, the two bytes and the loot
// ({3031, 1, 0, "gold coin", 9}: 16 bytes; {0, 4, 0}: 4).
constexpr size_t kPageBaseSize = 2 + 8 + 1 + 4 + 6 + 2 + 1 + 16 + 4;
// The bonus and the points together, present from version 1340 on; they bring the 44 bytes of the
// base page to 48.
constexpr size_t kPageAnimusSize = 4;
// The 21 bytes a page gains from level 2 on, for the fields that pageShown adds under level > 1.
constexpr size_t kPageDetailsSize = 2 + 1 + 1 + 4 + 4 + 2 + 2 + 5;
// The 20 bytes added from level 3 on. All three combat entries take their three bytes, though only
// two elements reach the script; the closing 8 are the length and letters of "Sewers".
constexpr size_t kPageCombatSize = 1 + 3 * 3 + 2 + 8;

// Builds the expected callback text for a level. The keys come in sorted order, so the fields of a
// level are spliced in at several places instead of being appended. Without animus the two mastery
// keys remain and read 0, whereas the details and the combat of a higher level are absent
// altogether.
std::string pageShown(uint8_t level, bool animus)
{
    std::string shown = fmt::format("AnimusMasteryBonus={}, AnimusMasteryPoints={}", animus ? 30 : 0, animus ? 40 : 0);
    if (level > 1)
        shown += ", armor=12, attackMode=1, charmValue=15";
    shown += R"(, class="Mammal")";
    // Element n lands in slot n + 1: the later 90 of element 0 comes first, 80 of element 3 comes
    // fourth, and the unsent elements 1 and 2 leave nil between them.
    if (level > 2)
        shown += ", combat={90, nil, nil, 80}";
    shown += fmt::format(", currentLevel={}, difficulty=2", level);
    // The 4294967295 sent reaches the script as a signed 32-bit number, hence -1.
    if (level > 1)
        shown += ", experience=-1";
    shown += ", id=5, killCounter=250, lastProgressKillCount=25";
    if (level > 2)
        shown += R"(, location="Sewers")";
    // The second item has id 0 and is sent in four bytes without name or amount, so those come out
    // empty and 0.
    shown += R"(, loot={{amount=9, diffculty=1, itemId=3031, name="gold coin", specialEvent=0}, )"
             R"({amount=0, diffculty=4, itemId=0, name="", specialEvent=0}})";
    if (level > 1)
        shown += ", maxHealth=70000, mitigation=1.25";
    shown += ", ocorrence=3, secondUnlock=250";
    if (level > 1)
        shown += ", speed=200";
    return "onUpdateBestiaryMonsterData({" + shown + ", thirdDifficulty=500})";
}

// The byte sums leave out the opcode: for 0xD5 they are a two-byte count, then 16 bytes for
// "Amphibians" and 11 for "Birds", each a length, the letters and two words.
std::vector<CallbackMessageCase> classAndOverviewCases()
{
    // Creature 7 is at level 0, so its occurrence of 9 is not sent and shows as 0. At 1339 it
    // takes 3 bytes and creature 8 takes 4; from 1340 on each grows by 2 for its bonus.
    const std::vector<Writer::BestiaryCreature> creatures = {
        {.id = 7, .level = 0, .occurrence = 9, .bonus = 11}, {.id = 8, .level = 2, .occurrence = 3, .bonus = 12}};
    // The entries are numbered from 0, so the 257th has index 256, which a byte holds as 0.
    std::vector<Writer::BestiaryClass> many(257, {.name = "x", .count = 1});
    many.back() = {.name = "last", .count = 3, .unlocked = 2};
    return {
        {"0xD5", profileAt(1098),
            [](Writer& w) {
                w.bestiaryRaces({{"Amphibians", 10, 2}, {"Birds", 0, 0}});
            },
            2 + 16 + 11,
            {R"(onParseBestiaryRaces({{bestClass="Amphibians", count=10, race=0, unlockedCount=2}, )"
             R"({bestClass="Birds", count=0, race=1, unlockedCount=0}}))"}},
        {"0xD5: the race number is a byte", profileAt(1098), [=](Writer& w) { w.bestiaryRaces(many); }, 2 + 256 * 7 + 10,
            {R"(onParseBestiaryRaces(255, 0, "last"))"}},
        {"0xD6 at 1339: no bonuses", profileAt(1339), [=](Writer& w) { w.bestiaryOverview("Mammals", creatures, 4); }, 9 + 2 + 3 + 4,
            {R"(onParseBestiaryOverview("Mammals", {{creatureAnimusMasteryBonus=0, currentLevel=0, id=7, occurrence=0}, )"
             R"({creatureAnimusMasteryBonus=0, currentLevel=2, id=8, occurrence=3}}, 0))"}},
        {"0xD6 at 1340: the bonuses and the value after", profileAt(1340), [=](Writer& w) { w.bestiaryOverview("Mammals", creatures, 4); },
            9 + 2 + 5 + 6 + 2,
            {R"(onParseBestiaryOverview("Mammals", {{creatureAnimusMasteryBonus=11, currentLevel=0, id=7, occurrence=0}, )"
             R"({creatureAnimusMasteryBonus=12, currentLevel=2, id=8, occurrence=3}}, 4))"}},
    };
}

// The sizes add up by level: 44 bytes at level 1 before 1340, then 48, 69 and 89 for levels 1 to 3
// at 1340. At 1409 level 4 adds a tail of 6 bytes with the flag at 1 or 2 with it at 0, and the
// script sees the same page either way. At 1410 the size is back to 89 even with the flag set.
std::vector<CallbackMessageCase> monsterPageCases()
{
    // Captures by copy, because the writer lambda runs after this function has returned.
    const auto page = [](uint8_t level, uint8_t tailFlag = 0) { return [=](Writer& w) { w.bestiaryMonster(pageAt(level, tailFlag)); }; };
    return {
        {"0xD7 level 1 at 1339", profileAt(1339), page(1), kPageBaseSize, {pageShown(1, false)}},
        {"0xD7 level 1 at 1340: the bonus and points", profileAt(1340), page(1), kPageBaseSize + kPageAnimusSize, {pageShown(1, true)}},
        {"0xD7 level 2: the details", profileAt(1340), page(2), kPageBaseSize + kPageAnimusSize + kPageDetailsSize, {pageShown(2, true)}},
        {"0xD7 level 3: the combat, the later value of an element kept", profileAt(1340), page(3),
            kPageBaseSize + kPageAnimusSize + kPageDetailsSize + kPageCombatSize, {pageShown(3, true)}},
        {"0xD7 level 4 at 1409, a tail flag of 1", profileAt(1409), page(4, 1),
            kPageBaseSize + kPageAnimusSize + kPageDetailsSize + kPageCombatSize + 6, {pageShown(4, true)}},
        {"0xD7 level 4 at 1409, a tail flag of 0", profileAt(1409), page(4, 0),
            kPageBaseSize + kPageAnimusSize + kPageDetailsSize + kPageCombatSize + 2, {pageShown(4, true)}},
        {"0xD7 level 4 at 1410: no tail", profileAt(1410), page(4, 1), kPageBaseSize + kPageAnimusSize + kPageDetailsSize + kPageCombatSize,
            {pageShown(4, true)}},
    };
}

// One set of charms is written in both layouts, so the two expected texts show what each drops.
// The finished race 65537 shows as 1 in both, its low 16 bits, although 1410 sends four bytes for
// it. The reset cost is above 32 bits, so it would not survive a four-byte read.
std::vector<CallbackMessageCase> charmCases()
{
    const Writer::BestiaryCharms charms{.points = 4294967295,
        .resetCost = 1099511627777,
        .charms = {{.id = 1,
                       .name = "Wound",
                       .description = "hurts",
                       .price = 600,
                       .tier = 2,
                       .unlocked = 1,
                       .assigned = 1,
                       .raceId = 35,
                       .removeCost = 4000},
            {.id = 2,
                .name = "Dodge",
                .description = "",
                .price = 900,
                .tier = 1,
                .unlocked = 1,
                .assigned = 0,
                .raceId = 36,
                .removeCost = 1},
            {.id = 3, .name = "Zap", .price = 100, .tier = 3, .unlocked = 0}},
        .freeSlots = 3,
        .finished = {35, 65537}};
    // Doubled braces print as single ones. The arguments follow the sorted keys of the text and
    // not the order of the lambda's parameters, so a new key needs its argument at the matching
    // place.
    const auto charm = [](int id, const char* name, const char* description, int price, bool unlocked, bool assigned, int race, int cost,
                           int tier) {
        return fmt::format(R"({{asignedStatus={}, availableCharmSlots=0, description="{}", id={}, name="{}", raceId={}, )"
                           R"(removeRuneCost={}, tier={}, unlockPrice={}, unlocked={}}})",
            assigned, description, id, name, race, cost, tier, price, unlocked);
    };
    // At 1409 Dodge is unlocked but unassigned, so its race and cost are not sent and show as 0;
    // the tier shown is 1 for an unlocked charm and 0 for a locked one. At 1410 there is no
    // assignment byte: Dodge, being unlocked, counts as assigned with race 36 and cost 1, tiers
    // arrive as sent, and names, descriptions and prices stay empty or 0.
    return {
        {"0xD8 at 1409: the points whole, the assignment byte", profileAt(1409), [=](Writer& w) { w.bestiaryCharms(charms); },
            4 + 1 + (1 + 7 + 7 + 1 + 2 + 1 + 1 + 6) + (1 + 7 + 2 + 1 + 2 + 1 + 1) + (1 + 5 + 2 + 1 + 2 + 1 + 1) + 1 + 2 + 4,
            {fmt::format("onUpdateBestiaryCharmsData({{availableCharmSlots=0, charms={{{}, {}, {}}}, finishedMonsters={{35, 1}}, "
                         "points=4294967295, resetAllCharmsCost=0}})",
                charm(1, "Wound", "hurts", 600, true, true, 35, 4000, 1), charm(2, "Dodge", "", 900, true, false, 0, 0, 1),
                charm(3, "Zap", "", 100, false, false, 0, 0, 0))}},
        {"0xD8 at 1410: the reset cost whole, tiers, the free slots", profileAt(1410), [=](Writer& w) { w.bestiaryCharms(charms); },
            8 + 1 + (3 + 6) + (3 + 6) + 3 + 1 + 2 + 8,
            {fmt::format("onUpdateBestiaryCharmsData({{availableCharmSlots=3, charms={{{}, {}, {}}}, finishedMonsters={{35, 1}}, "
                         "points=0, resetAllCharmsCost=1099511627777}})",
                charm(1, "", "", 0, true, true, 35, 4000, 2), charm(2, "", "", 0, true, true, 36, 1, 1),
                charm(3, "", "", 0, false, false, 0, 0, 3))}},
    };
}

// Runs the class list and a level 3 page over each known profile. Level 3 carries both the details
// and the combat but no tail, so 1340 is the only version boundary that changes the expected size
// and text.
std::vector<CallbackMessageCase> everyBestiaryProfileCases()
{
    std::vector<CallbackMessageCase> rows;
    for (const GameProfile& profile : GameProfiles::all()) {
        const std::string name(profile.name);
        const bool animus = profile.clientVersion >= 1340;
        rows.push_back({name + ": 0xD5", profile,
            [](Writer& w) {
                w.bestiaryRaces({{"Birds", 1, 1}});
            },
            2 + 11, {R"(onParseBestiaryRaces({{bestClass="Birds", count=1, race=0, unlockedCount=1}}))"}});
        rows.push_back({name + ": 0xD7 level 3", profile, [](Writer& w) { w.bestiaryMonster(pageAt(3)); },
            kPageBaseSize + (animus ? kPageAnimusSize : 0) + kPageDetailsSize + kPageCombatSize, {pageShown(3, animus)}});
    }
    return rows;
}

std::vector<CallbackMessageCase> bestiaryCases()
{
    std::vector<CallbackMessageCase> rows;
    // The four functions share one signature, which lets the braced list deduce their type; each
    // is called once and its rows are moved out of the temporary it returns.
    for (auto cases : {classAndOverviewCases, monsterPageCases, charmCases, everyBestiaryProfileCases}) {
        for (CallbackMessageCase& row : cases())
            rows.push_back(std::move(row));
    }
    return rows;
}

// Rows carry their own profile, writer, size and expected calls, so a new layout needs only a row
// in one of the case functions.
TEST_F(BestiaryMessagesTest, eachLayoutReadsItsFieldsAndRaisesItsCallback)
{
    expectReadWhole(bestiaryCases());
}

// Uses the same rows as the test above, so a row added for reading is also checked when cut short.
TEST_F(BestiaryMessagesTest, aMessageCutShortRaisesNothing)
{
    expectCutShortRaisesNothing(bestiaryCases());
}

} // namespace
