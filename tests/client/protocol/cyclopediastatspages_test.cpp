// The character cyclopedia's statistics pages: the combat page's skill
// runs by features 76, 109 and 126 and client version 1332, the extended
// offence and miscellaneous pages at 860 and from 1510, the defence page's
// word from 1500, at 860 or with feature 130, and a page cut short.

#include "callbackmessagetest.h"

#include <fmt/format.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Writer = ServerMessageWriter;

// Builds statistics messages for chosen client profiles and checks how many bytes are read and
// which callback text comes out. A case joins a profile, a lambda that has the writer lay out the
// page, a byte count summed by hand and the expected callback as text. The value builders, the
// text builders and the sizes must agree field by field, so a change to one needs the others
// changed too. statsCases gathers the rows of all pages, and both tests run that one list, whole
// and cut short.
class CyclopediaStatsPagesTest : public CallbackMessageTest
{};

// Comes on top of the body in each row's byte count; the body sizes below leave it out.
constexpr size_t kStatsHead = 2;

// A record's table as the harness shows it: the keys in order.
std::string tableOf(const std::map<std::string, std::string>& fields)
{
    // std::map walks its keys in ascending order, so callers may fill the fields in whatever order
    // suits them. An empty map gives {}, and b=2 with a=1 gives {a=1, b=2}.
    std::string shown;
    for (const auto& [key, value] : fields)
        shown += fmt::format("{}{}={}", shown.empty() ? "" : ", ", key, value);
    return "{" + shown + "}";
}

// Halves, so that each shows exactly: the n-th value is n + 0.5.
std::string half(size_t n)
{
    return fmt::format("{}.5", n);
}

// The argument is the value at index 0 before the half is added: halves<5>(1) runs from 1.5 to
// 5.5, halves<6>(20) from 20.5 to 25.5. Distinct values make swapped fields show in the text.
template<size_t N>
std::array<double, N> halves(size_t first)
{
    std::array<double, N> values{};
    for (size_t index = 0; index < N; ++index)
        values[index] = static_cast<double>(first + index) + 0.5;
    return values;
}

// The combat page of one element and one pair, and its size without the
// skill runs.
const Writer::CyclopediaCombatStats kCombat{.listed = {1, 2, 3, 4, 5},
    .blessings = 1,
    .maxHitChance = 90,
    .element = 2,
    .elementDamage = 30,
    .elementType = 4,
    .armor = 40,
    .defense = 50,
    .mitigation = 12.5,
    .elements = {{3, 700}},
    .pairs = {{11, 22}}};
// 43 bytes. The last four terms are two lists, each a count byte and its one entry: three bytes
// for {3, 700}, four for {11, 22}. Another entry in kCombat has to be added here as well.
constexpr size_t kCombatSize = 6 + 10 + 2 + 1 + 1 + 2 + 3 + 4 + 5 + 1 + 3 + 1 + 4;
constexpr size_t kSkillSize = 4;

std::string combatShown(const std::string& extraSkills, const std::string& laterSkills)
{
    // Doubled braces are fmt's escape for a literal brace, so {{{}}} puts one pair around an
    // argument and an empty skill run prints as {}.
    return fmt::format("onParseCyclopediaCharacterCombatStats({{armor=40, defense=50, haveBlessings=1, weaponElement=2, "
                       "weaponElementDamage=30, weaponElementType=4, weaponMaxHitChance=90}}, 12.5, {{{}}}, {{{}}}, {{1, 2, 3, 4, 5}}, "
                       "{{{{3, 700}}}}, {{{{11, 22}}}})",
        extraSkills, laterSkills);
}

// The same kCombat goes out in each row, so the profile alone decides which skills are in the
// bytes. Feature 76 opens the extra run and 109 adds skills 10 and 12 to it, but brings none by
// itself. Feature 126 brings 13 to 15, and 16 as well at 1332. Without skills a page is 2 + 43 =
// 45 bytes, with four 61, with six 69.
std::vector<CallbackMessageCase> combatCases()
{
    const auto combat = [](Writer& w) { w.cyclopediaCombatStats(kCombat); };
    const std::string withoutOptional = "{7, 107}, {8, 108}, {9, 109}, {11, 111}";
    const std::string allExtra = "{7, 107}, {8, 108}, {9, 109}, {10, 110}, {11, 111}, {12, 112}";
    return {
        {"kind 2 without skill runs, its last pairs in the server's order", profileAt(1098), combat, kStatsHead + kCombatSize,
            {combatShown("", "")}},
        {"kind 2 with 76: four extra skills", profileAt(1098, {Zmb::GameExtraSkills}), combat, kStatsHead + kCombatSize + 4 * kSkillSize,
            {combatShown(withoutOptional, "")}},
        {"kind 2 with 76 and 109: six", profileAt(1098, {Zmb::GameExtraSkills, Zmb::GameAllExtraSkills}), combat,
            kStatsHead + kCombatSize + 6 * kSkillSize, {combatShown(allExtra, "")}},
        {"kind 2 with 109 alone: none", profileAt(1098, {Zmb::GameAllExtraSkills}), combat, kStatsHead + kCombatSize,
            {combatShown("", "")}},
        {"kind 2 with 126 at 1331: three later skills", profileAt(1331, {Zmb::GameSkillsWithCapacity}), combat,
            kStatsHead + kCombatSize + 3 * kSkillSize, {combatShown("", "{13, 113}, {14, 114}, {15, 115}")}},
        {"kind 2 with 126 at 1332: four", profileAt(1332, {Zmb::GameSkillsWithCapacity}), combat, kStatsHead + kCombatSize + 4 * kSkillSize,
            {combatShown("", "{13, 113}, {14, 114}, {15, 115}, {16, 116}")}},
        {"kind 2 at 1332 without 126: none", profileAt(1332), combat, kStatsHead + kCombatSize, {combatShown("", "")}},
    };
}

// Two of these values reach no field of the callback: the 24th double, 24.5, and the third weapon
// word, 12. The flat values and the last two perfect shots count for the extended form alone.
Writer::CyclopediaOffenceStats offence()
{
    return {.doubles = halves<25>(1),
        .critChanceFlat = 30.5,
        .critDamageFlat = 31.5,
        .perfectShot = {1, 2, 3, 4, 5, 6, 7},
        .weaponWords = {10, 11, 12, 13, 14, 15},
        .skillType = 2,
        .skillLevel = 90,
        .skillModifier = 5,
        .element = 3,
        .elementDamage = 0.25,
        .elementType = 4,
        .accuracy = {12.5, 0.75}};
}

// 172 bytes, with five for a double and six for an accuracy entry. The extended form adds 54, so
// with the head a page is 174 or 228 bytes.
constexpr size_t kOffenceSize = 25 * 5 + 5 * 2 + 6 * 2 + 1 + 2 + 2 + 1 + 5 + 1 + 1 + 2 * 6;
// The two flat values, two more perfect shots and the tail.
constexpr size_t kExtendedOffenceSize = 2 * 5 + 2 * 2 + 5 * 5 + 5 * 2 + 5;

std::string offenceShown(bool extended)
{
    // The position here is the position among the doubles: index 0 expects 1.5, index 24 expects
    // 25.5. The nullptr at index 23 keeps cleavePercent in step past the 24.5 that has no field.
    // The spellings are the callback's keys and must match it, critChanceEquipament included.
    const char* names[] = {"critChance", "critChanceEquipament", "critChanceImbuement", "critChanceWheel", "critChanceConcoction",
        "critDamage", "critDamageBase", "critDamageImbuement", "critDamageWheel", "critDamageConcoction", "lifeLeech", "lifeLeechBase",
        "lifeLeechImbuement", "lifeLeechWheel", "lifeLeechEventBonus", "manaLeech", "manaLeechBase", "manaLeechImbuement", "manaLeechWheel",
        "manaLeechEventBonus", "onslaught", "onslaughtBase", "onslaughtBonus", nullptr, "cleavePercent"};
    std::map<std::string, std::string> fields;
    for (size_t index = 0; index < std::size(names); ++index) {
        if (names[index])
            fields[names[index]] = half(index + 1);
    }
    // The short form still has these keys, with 0 for flat values that were not sent.
    fields["critChanceFlat"] = extended ? "30.5" : "0";
    fields["critDamageFlat"] = extended ? "31.5" : "0";
    fields["perfectShotDamage"] = extended ? "{1, 2, 3, 4, 5, 6, 7}" : "{1, 2, 3, 4, 5}";
    fields["flatDamage"] = "10";
    fields["flatDamageBase"] = "11";
    fields["weaponAttack"] = "13";
    fields["weaponFlatModifier"] = "14";
    fields["weaponDamage"] = "15";
    fields["weaponSkillType"] = "2";
    fields["weaponSkillLevel"] = "90";
    fields["weaponSkillModifier"] = "5";
    fields["weaponElement"] = "3";
    fields["weaponElementDamage"] = "0.25";
    fields["weaponElementType"] = "4";
    fields["weaponAccuracy"] = "{12.5, 0.75}";
    return "onCyclopediaCharacterOffenceStats(" + tableOf(fields) + ")";
}

// 860 is a single version and not a lower bound, since 859 and 861 read the short form. The long
// form comes back at 1510.
std::vector<CallbackMessageCase> offenceCases()
{
    const auto page = [](Writer& w) { w.cyclopediaOffenceStats(offence()); };
    return {
        {"kind 13 at 859", profileAt(859), page, kStatsHead + kOffenceSize, {offenceShown(false)}},
        {"kind 13 at 860: extended", profileAt(860), page, kStatsHead + kOffenceSize + kExtendedOffenceSize, {offenceShown(true)}},
        {"kind 13 at 861", profileAt(861), page, kStatsHead + kOffenceSize, {offenceShown(false)}},
        {"kind 13 at 1509", profileAt(1509), page, kStatsHead + kOffenceSize, {offenceShown(false)}},
        {"kind 13 at 1510: extended", profileAt(1510), page, kStatsHead + kOffenceSize + kExtendedOffenceSize, {offenceShown(true)}},
    };
}

Writer::CyclopediaDefenceStats defence(std::vector<Writer::CyclopediaResistance> resistances)
{
    return {.dodge = halves<5>(1),
        .shieldCapacity = 4000,
        .shieldFlat = 100,
        .shieldPercent = 0.5,
        .reflect = 7,
        .armor = 8,
        .defense = 9,
        .defenseEquipment = 10,
        .skillType = 11,
        .shielding = 12,
        .wheel = 13,
        .mitigation = halves<6>(20),
        .resistances = std::move(resistances)};
}

// 82 bytes, the last being the count of resistances, so an empty list still costs a byte. The rows
// add the optional word and the resistances themselves.
constexpr size_t kDefenceSize = 5 * 5 + 4 + 2 + 5 + 2 + 2 + 2 + 2 + 1 + 2 + 2 + 2 + 6 * 5 + 1;

std::string defenceShown(const std::string& resistances)
{
    return "onCyclopediaCharacterDefenceStats({armor=8, defense=9, defenseEquipment=10, defenseSkillType=11, defenseWheel=13, "
           "dodgeBase=2.5, dodgeBonus=3.5, dodgeTotal=1.5, dodgeWheel=5.5, magicShieldCapacity=4000, magicShieldCapacityFlat=100, "
           "magicShieldCapacityPercent=0.5, mitigation=20.5, mitigationBase=21.5, mitigationCombatTactics=25.5, "
           "mitigationEquipment=22.5, mitigationShield=23.5, mitigationWheel=24.5, reflectPhysical=7, resistances={" +
        resistances + "}, shieldingSkill=12})";
}

std::vector<CallbackMessageCase> defenceCases()
{
    const auto page = [](std::vector<Writer::CyclopediaResistance> resistances) {
        // The returned lambda holds its own copy of the list, because the row runs it after page
        // has returned and a reference to the parameter would dangle.
        return [=](Writer& w) { w.cyclopediaDefenceStats(defence(resistances)); };
    };
    // Kind 4 takes seven bytes: its kind, its element and a five-byte double. Kind 3 stops after
    // its kind, so the 9 given as its element is not sent and the callback lists one resistance.
    const std::vector<Writer::CyclopediaResistance> two = {{.kind = 4, .element = 1, .value = 0.5}, {.kind = 3, .element = 9}};
    // The extra word changes no field, so the texts with and without it are the same and the byte
    // count tells the forms apart: 84 or 86.
    return {
        {"kind 14 at 859", profileAt(859), page({}), kStatsHead + kDefenceSize, {defenceShown("")}},
        {"kind 14 at 860: the word", profileAt(860), page({}), kStatsHead + kDefenceSize + 2, {defenceShown("")}},
        {"kind 14 at 861", profileAt(861), page({}), kStatsHead + kDefenceSize, {defenceShown("")}},
        {"kind 14 at 1499", profileAt(1499), page({}), kStatsHead + kDefenceSize, {defenceShown("")}},
        {"kind 14 at 1500: the word", profileAt(1500), page({}), kStatsHead + kDefenceSize + 2, {defenceShown("")}},
        {"kind 14 with 130: the word", profileAt(1098, {Zmb::GameDefenceStatsExtraWord}), page({}), kStatsHead + kDefenceSize + 2,
            {defenceShown("")}},
        {"kind 14: a resistance of kind 3 is its byte alone", profileAt(1098), page(two), kStatsHead + kDefenceSize + 7 + 1,
            {defenceShown("{element=1, value=0.5}")}},
    };
}

Writer::CyclopediaMiscStats misc()
{
    // The fifth double, 5.5, has no field in the callback. 70000 is above 65535, so a duration
    // read as 16 bits would come out wrong.
    return {.doubles = halves<12>(1), .haveBlesses = 5, .totalBlesses = 8, .concoctions = {{5, 60}, {7, 70000}}};
}

constexpr size_t kMiscSize = 12 * 5 + 2 + 1 + 2 * 8 + 1;

std::string miscShown()
{
    return "onCyclopediaCharacterMiscStats({concoctions={{duration=60, id=5}, {duration=70000, id=7}}, damageReflectionBase=11.5, "
           "damageReflectionBonus=12.5, damageReflectionTotal=10.5, dodgeBase=7.5, dodgeBonus=8.5, dodgeTotal=6.5, dodgeWheel=9.5, "
           "haveBlesses=5, momentumBase=2.5, momentumBonus=3.5, momentumTotal=1.5, momentumWheel=4.5, totalBlesses=8})";
}

std::vector<CallbackMessageCase> miscCases()
{
    const auto page = [](Writer& w) { w.cyclopediaMiscStats(misc()); };
    // As with the defence word, the three extra bytes show in the count alone: 82 or 85.
    return {
        {"kind 15 at 859", profileAt(859), page, kStatsHead + kMiscSize, {miscShown()}},
        {"kind 15 at 860: extended", profileAt(860), page, kStatsHead + kMiscSize + 3, {miscShown()}},
        {"kind 15 at 1509", profileAt(1509), page, kStatsHead + kMiscSize, {miscShown()}},
        {"kind 15 at 1510: extended", profileAt(1510), page, kStatsHead + kMiscSize + 3, {miscShown()}},
    };
}

std::vector<CallbackMessageCase> everyStatsProfileCases()
{
    std::vector<CallbackMessageCase> rows;
    for (const GameProfile& profile : GameProfiles::all()) {
        const std::string name(profile.name);
        // One flag serves both pages. The defence word already starts at 1500, so this holds while
        // no profile has a version from 1500 to 1509.
        const bool extended = profile.clientVersion == 860 || profile.clientVersion >= 1510;
        rows.push_back({name + ": kind 13", profile, [](Writer& w) { w.cyclopediaOffenceStats(offence()); },
            kStatsHead + kOffenceSize + (extended ? kExtendedOffenceSize : 0), {offenceShown(extended)}});
        rows.push_back({name + ": kind 14", profile, [](Writer& w) { w.cyclopediaDefenceStats(defence({})); },
            kStatsHead + kDefenceSize + (extended ? 2 : 0), {defenceShown("")}});
    }
    return rows;
}

std::vector<CallbackMessageCase> statsCases()
{
    std::vector<CallbackMessageCase> rows;
    // The builders are taken as function pointers, so a new one needs the same signature to join
    // the list.
    for (auto cases : {combatCases, offenceCases, defenceCases, miscCases, everyStatsProfileCases}) {
        for (CallbackMessageCase& row : cases())
            rows.push_back(std::move(row));
    }
    return rows;
}

TEST_F(CyclopediaStatsPagesTest, eachPageReadsItsFieldsAndRaisesItsCallback)
{
    expectReadWhole(statsCases());
}

TEST_F(CyclopediaStatsPagesTest, aPageCutShortRaisesNothing)
{
    expectCutShortRaisesNothing(statsCases());
}

} // namespace
