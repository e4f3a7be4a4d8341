/*
 * Decodes four statistics pages of the cyclopedia message, each into a fresh record. Reading is
 * strictly sequential: a get call moves the message on, so even values nobody keeps are read, and
 * adding, removing or reordering one read shifts whatever follows it. Client version and feature
 * flags decide which optional fields are expected, so they have to agree with the layout that was
 * sent. The combat and offence pages end in a script callback, while the defence and miscellaneous
 * pages are handed to g_game. Nothing is remembered here between pages.
 */
#include "cyclopediastatspages.h"

#include "cyclopediastats.h"
#include "cyclopediastatspushes.h"
#include "gamecallbacks.h"

#include <client/game/game.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/net/inputmessage.h>

#include <tuple>
#include <vector>

namespace {

// Matched by equality and not used as a lower bound: 860 takes the extended layouts, 861 does not.
constexpr uint16_t kOlderExtendedVersion = 860;
constexpr uint16_t kExtendedVersion = 1510;
// From this version on the later skills run to 16 instead of 15, which adds two words to the
// combat page.
constexpr uint16_t kSixteenthSkillVersion = 1332;
// Lower than the bound for extended pages, so versions 1500 to 1509 get the extra defence word
// without the extended offence and miscellaneous fields.
constexpr uint16_t kDefenceExtraWordVersion = 1500;

// Both ends of the range are inclusive. The message does not carry these numbers; the reader
// supplies them as the index scripts receive.
constexpr int kFirstExtraSkill = 7;
constexpr int kLastExtraSkill = 12;
// Without feature 109 the extra skills leave these two out.
constexpr int kOptionalExtraSkills[] = {10, 12};
constexpr int kFirstLaterSkill = 13;
constexpr int kLastLaterSkill = 15;
constexpr int kCombatDroppedWords = 3;
constexpr int kCombatListedWords = 5;
constexpr int kPerfectShotWords = 5;
constexpr int kExtendedPerfectShotWords = 7;
// Resistances of this kind carry an element and its value.
constexpr uint8_t kElementResistance = 4;

using IndexedSkill = std::tuple<uint16_t, uint16_t>;
using ElementPair = std::tuple<uint8_t, uint16_t>;

int clientVersion()
{
    return g_game.getClientVersion();
}

// The accepted versions have a gap: 860 and 1510 give true, 861 and 1509 give false. The offence
// and miscellaneous parsers share this test, so a change here alters both layouts.
bool isExtendedPage()
{
    return clientVersion() == kOlderExtendedVersion || clientVersion() >= kExtendedVersion;
}

// Checks the array's two entries by position, so a third entry would need its own term here.
bool isOptionalExtraSkill(int index)
{
    return index == kOptionalExtraSkills[0] || index == kOptionalExtraSkills[1];
}

// Each skill is a value and a word the client drops.
void readIndexedSkills(InputMessage& message, int first, int last, bool withOptional, std::vector<IndexedSkill>& skills)
{
    // Without the optional skills, the range 7 to 12 yields 7, 8, 9 and 11: four pairs of words,
    // sixteen bytes.
    for (int index = first; index <= last; ++index) {
        // A left-out skill has no bytes in the message, so it is passed over before any read,
        // while the index still advances and keeps the later skills numbered correctly.
        if (!withOptional && isOptionalExtraSkill(index))
            continue;
        const uint16_t value = message.getU16();
        message.getU16();
        skills.emplace_back(static_cast<uint16_t>(index), value);
    }
}

// Follows the order of the message, which differs from the order of the struct's fields: blessings
// come first, and armor precedes defense.
void readCombatFigures(InputMessage& message, CyclopediaCharacterCombatStats& stats)
{
    stats.haveBlessings = message.getU8();
    message.getU8();
    stats.weaponMaxHitChance = message.getU16();
    stats.weaponElement = message.getU8();
    stats.weaponElementDamage = message.getU8();
    stats.weaponElementType = message.getU8();
    stats.armor = message.getU16();
    stats.defense = message.getU16();
}

// The flat figures sit inside their groups, not at the end, so a wrong flag would misplace the
// figures after them. On a page that is not extended both keep their default of 0.0, and scripts
// still find their keys.
void readOffenceCriticals(InputMessage& message, CyclopediaCharacterOffenceStats& stats, bool extended)
{
    stats.critChance = message.getDouble();
    if (extended)
        stats.critChanceFlat = message.getDouble();
    stats.critChanceEquipament = message.getDouble();
    stats.critChanceImbuement = message.getDouble();
    stats.critChanceWheel = message.getDouble();
    stats.critChanceConcoction = message.getDouble();
    stats.critDamage = message.getDouble();
    if (extended)
        stats.critDamageFlat = message.getDouble();
    stats.critDamageBase = message.getDouble();
    stats.critDamageImbuement = message.getDouble();
    stats.critDamageWheel = message.getDouble();
    stats.critDamageConcoction = message.getDouble();
}

void readOffenceLeechAndOnslaught(InputMessage& message, CyclopediaCharacterOffenceStats& stats)
{
    stats.lifeLeech = message.getDouble();
    stats.lifeLeechBase = message.getDouble();
    stats.lifeLeechImbuement = message.getDouble();
    stats.lifeLeechWheel = message.getDouble();
    stats.lifeLeechEventBonus = message.getDouble();
    stats.manaLeech = message.getDouble();
    stats.manaLeechBase = message.getDouble();
    stats.manaLeechImbuement = message.getDouble();
    stats.manaLeechWheel = message.getDouble();
    stats.manaLeechEventBonus = message.getDouble();
    stats.onslaught = message.getDouble();
    stats.onslaughtBase = message.getDouble();
    stats.onslaughtBonus = message.getDouble();
    // A decimal without a field; if it were not read, cleavePercent would receive it.
    message.getDouble();
    stats.cleavePercent = message.getDouble();
}

void readOffenceWeapon(InputMessage& message, CyclopediaCharacterOffenceStats& stats)
{
    stats.flatDamage = message.getU16();
    stats.flatDamageBase = message.getU16();
    // This word has no field either, and leaving it unread would put it into weaponAttack.
    message.getU16();
    stats.weaponAttack = message.getU16();
    stats.weaponFlatModifier = message.getU16();
    stats.weaponDamage = message.getU16();
    stats.weaponSkillType = message.getU8();
    stats.weaponSkillLevel = message.getU16();
    stats.weaponSkillModifier = message.getU16();
    stats.weaponElement = message.getU8();
    stats.weaponElementDamage = message.getDouble();
    stats.weaponElementType = message.getU8();
    // Zero leaves weaponAccuracy empty. Values are appended, so the function expects a record that
    // has not been filled before.
    const uint8_t accuracyCount = message.getU8();
    for (int entry = 0; entry < accuracyCount; ++entry) {
        message.getU8();
        stats.weaponAccuracy.push_back(message.getDouble());
    }
}

// What the extended page adds at its end; the client keeps none of it.
void skipExtendedOffenceTail(InputMessage& message)
{
    // The order matters even for values that are thrown away, because the types differ in width.
    message.getDouble();
    message.getU16();
    message.getU8();
    message.getDouble();
    message.getDouble();
    message.getU8();
    message.getDouble();
    message.getDouble();
    for (int word = 0; word < 4; ++word)
        message.getU16();
    for (int byte = 0; byte < 3; ++byte)
        message.getU8();
}

// Wider than isExtendedPage: version 1505 has the word although its other pages are not extended,
// and the feature can switch it on for any version.
bool defencePageHasExtraWord()
{
    return clientVersion() >= kDefenceExtraWordVersion || clientVersion() == kOlderExtendedVersion ||
        g_game.getFeature(Zmb::GameDefenceStatsExtraWord);
}

void readDefenceMitigation(InputMessage& message, CyclopediaCharacterDefenceStats& stats)
{
    stats.mitigation = message.getDouble();
    stats.mitigationBase = message.getDouble();
    stats.mitigationEquipment = message.getDouble();
    stats.mitigationShield = message.getDouble();
    stats.mitigationWheel = message.getDouble();
    stats.mitigationCombatTactics = message.getDouble();
}

void readResistances(InputMessage& message, CyclopediaCharacterDefenceStats& stats)
{
    const uint8_t count = message.getU8();
    for (int entry = 0; entry < count; ++entry) {
        // For other kinds only the kind byte is consumed. The count covers entries sent, not
        // entries kept: kinds 1, 4 and 2 make a count of 3 but one stored resistance.
        if (message.getU8() != kElementResistance)
            continue;
        ElementResistance resistance;
        resistance.element = message.getU8();
        resistance.value = message.getDouble();
        stats.resistances.push_back(resistance);
    }
}

}

namespace CyclopediaStatsPages {

// Gathers the page into seven callback arguments. A skill list whose feature is off is passed
// empty, which keeps the arguments after it in their places.
void parseCombatStats(InputMessage& message)
{
    std::vector<IndexedSkill> extraSkills;
    if (g_game.getFeature(Zmb::GameExtraSkills))
        readIndexedSkills(message, kFirstExtraSkill, kLastExtraSkill, g_game.getFeature(Zmb::GameAllExtraSkills), extraSkills);
    std::vector<IndexedSkill> laterSkills;
    if (g_game.getFeature(Zmb::GameSkillsWithCapacity)) {
        const int last = clientVersion() >= kSixteenthSkillVersion ? kLastLaterSkill + 1 : kLastLaterSkill;
        // Passing true changes nothing in this range, since neither 10 nor 12 lies in it.
        readIndexedSkills(message, kFirstLaterSkill, last, true, laterSkills);
    }
    for (int word = 0; word < kCombatDroppedWords; ++word)
        message.getU16();
    std::vector<uint16_t> listedWords;
    for (int word = 0; word < kCombatListedWords; ++word)
        listedWords.push_back(message.getU16());
    message.getU16();
    CyclopediaCharacterCombatStats stats;
    readCombatFigures(message, stats);
    // The stats record has no field for this figure, so it travels as an argument of its own.
    const double mitigation = message.getDouble();
    const uint8_t elementCount = message.getU8();
    std::vector<ElementPair> elements;
    for (int entry = 0; entry < elementCount; ++entry) {
        // Separate statements fix the order of the two reads; as arguments of one call they could
        // be evaluated in either order.
        const uint8_t first = message.getU8();
        const uint16_t second = message.getU16();
        elements.emplace_back(first, second);
    }
    const uint8_t pairCount = message.getU8();
    std::vector<CyclopediaCombatPair> pairs;
    for (int entry = 0; entry < pairCount; ++entry) {
        CyclopediaCombatPair pair;
        // Words 5 and 9 are kept as storedSecond 5 and storedFirst 9, and the push function puts
        // storedSecond in front again, so scripts get {5, 9}.
        pair.storedSecond = message.getU16();
        pair.storedFirst = message.getU16();
        pairs.push_back(pair);
    }
    GameCallbacks::raise(
        "onParseCyclopediaCharacterCombatStats", stats, mitigation, extraSkills, laterSkills, listedWords, elements, pairs);
}

// The version test is made once and steers the flat criticals, the number of perfect shot words
// and the tail, so these three parts agree with each other.
void parseOffenceStats(InputMessage& message)
{
    const bool extended = isExtendedPage();
    CyclopediaCharacterOffenceStats stats;
    readOffenceCriticals(message, stats, extended);
    readOffenceLeechAndOnslaught(message, stats);
    const int perfectShotWords = extended ? kExtendedPerfectShotWords : kPerfectShotWords;
    for (int word = 0; word < perfectShotWords; ++word)
        stats.perfectShotDamage.push_back(message.getU16());
    readOffenceWeapon(message, stats);
    if (extended)
        skipExtendedOffenceTail(message);
    GameCallbacks::raise("onCyclopediaCharacterOffenceStats", stats);
}

void parseDefenceStats(InputMessage& message)
{
    CyclopediaCharacterDefenceStats stats;
    stats.dodgeTotal = message.getDouble();
    stats.dodgeBase = message.getDouble();
    stats.dodgeBonus = message.getDouble();
    // The dropped decimal stands inside the dodge group here, between bonus and wheel; on the
    // miscellaneous page it comes before that group.
    message.getDouble();
    stats.dodgeWheel = message.getDouble();
    // The unsigned word is taken as signed, so 4294967295 would become -1.
    stats.magicShieldCapacity = static_cast<int32_t>(message.getU32());
    stats.magicShieldCapacityFlat = message.getU16();
    stats.magicShieldCapacityPercent = message.getDouble();
    stats.reflectPhysical = message.getU16();
    stats.armor = message.getU16();
    if (defencePageHasExtraWord())
        message.getU16();
    stats.defense = message.getU16();
    stats.defenseEquipment = message.getU16();
    stats.defenseSkillType = message.getU8();
    stats.shieldingSkill = message.getU16();
    stats.defenseWheel = message.getU16();
    message.getU16();
    readDefenceMitigation(message, stats);
    readResistances(message, stats);
    // Handed over only after the last read, so the record is complete when g_game gets it.
    g_game.processCyclopediaCharacterDefenceStats(stats);
}

void parseMiscStats(InputMessage& message)
{
    CyclopediaCharacterMiscStats stats;
    stats.momentumTotal = message.getDouble();
    stats.momentumBase = message.getDouble();
    stats.momentumBonus = message.getDouble();
    stats.momentumWheel = message.getDouble();
    // Separates the momentum group from the dodge group; without this read dodgeTotal and the
    // decimals after it would each be one place off.
    message.getDouble();
    stats.dodgeTotal = message.getDouble();
    stats.dodgeBase = message.getDouble();
    stats.dodgeBonus = message.getDouble();
    stats.dodgeWheel = message.getDouble();
    stats.damageReflectionTotal = message.getDouble();
    stats.damageReflectionBase = message.getDouble();
    stats.damageReflectionBonus = message.getDouble();
    stats.haveBlesses = message.getU8();
    stats.totalBlesses = message.getU8();
    // Each entry takes eight bytes, of which the two in the middle are dropped. A count of zero
    // leaves the list empty.
    const uint8_t concoctionCount = message.getU8();
    for (int entry = 0; entry < concoctionCount; ++entry) {
        ConcoctionEntry concoction;
        concoction.id = message.getU16();
        message.getU8();
        message.getU8();
        concoction.duration = static_cast<int32_t>(message.getU32());
        stats.concoctions.push_back(concoction);
    }
    // Read for every version; an extended page has three more, which makes four trailing bytes.
    message.getU8();
    if (isExtendedPage()) {
        for (int byte = 0; byte < 3; ++byte)
            message.getU8();
    }
    g_game.processCyclopediaCharacterMiscStats(stats);
}

}
