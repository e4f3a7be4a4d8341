/*
 * Decodes the three character sheet messages and writes them into the connection's local player.
 * Each parse function first reads its message into a plain struct and then, if there is a local
 * player, hands that struct to the matching apply function. The read functions hold the knowledge
 * of versions and features and must keep to the wire order; optional members tell the apply
 * functions which parts the message carried. The apply functions call setters and Lua callbacks,
 * so scripts can run while a sheet is only partly applied.
 */
#include "playersheetmessages.h"

#include "opcodetable.h"
#include "protocolgame.h"

#include <client/game/game.h>
#include <client/things/localplayer.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/net/inputmessage.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// From this client version the sheet has its newer form: magic level in
// the skills message, percents in hundredths, the mana shield.
constexpr uint16_t kNewSheetVersion = 1281;
constexpr uint16_t kCapacityInHundredthsVersion = 773;
constexpr uint16_t kExperienceBoostVersion = 1097;
// A version of its own: its stats carry the newer rates and the boost.
constexpr uint16_t kEarlyBoostVersion = 860;
constexpr uint16_t kSixteenthSkillVersion = 1332;
constexpr uint16_t kThirdDefenseWordVersion = 1500;
constexpr uint8_t kFirstExtraSkill = 7;
constexpr uint8_t kLastExtraSkill = 12;
constexpr uint8_t kFirstLaterSkill = 13;
constexpr uint8_t kLastLaterSkill = 15;
constexpr uint8_t kPlainSkillCount = 7;
constexpr uint8_t kLastExperienceRate = 4;
constexpr uint8_t kRateLeftOutOfNewerSheet = 1;

// The readers and carriesExtraSkill ask for features through this function, at the moment they
// need them, so a feature must be switched before the message is parsed.
bool sheetFeature(Zmb::GameFeature gameFeature)
{
    return g_game.getFeature(gameFeature);
}

uint16_t sheetClientVersion()
{
    return g_game.getClientVersion();
}

// A value of two widths: the wide one while its feature is on.
uint16_t readWordOrByte(InputMessage& message, Zmb::GameFeature wide)
{
    return sheetFeature(wide) ? message.getU16() : message.getU8();
}

uint32_t readDoubleWordOrWord(InputMessage& message, Zmb::GameFeature wide)
{
    return sheetFeature(wide) ? message.getU32() : message.getU16();
}

// Also used for the mana shield and its maximum, so one feature sets the width of six values of
// the stats message.
uint32_t readHealthOrMana(InputMessage& message)
{
    return readDoubleWordOrWord(message, Zmb::GameWideHealthAndMana);
}

// Hundredths, as the newer sheet sends its percents.
uint16_t readHundredths(InputMessage& message)
{
    // Integer division drops the remainder: 4567 becomes 45. The largest input, 65535, gives 655.
    return static_cast<uint16_t>(message.getU16() / 100);
}

// A decimal rate of the server as a whole percent, held to what the rate
// can be.
uint16_t ratePercent(double rate)
{
    constexpr double kMostRate = 65535;
    // 1.5 becomes 150, a negative rate 0, and 1000.0 stops at 65535. The clamp comes before the
    // cast because converting a double that the integer type cannot hold is undefined.
    return static_cast<uint16_t>(std::clamp(std::trunc(rate * 100), 0.0, kMostRate));
}

// Stores a value that has no setter of its own and tells the player's
// callback (new, old) when it changed.
template<typename T>
void changeAndReport(LocalPlayer& player, T value, T (LocalPlayer::*get)() const, void (LocalPlayer::*set)(T), const char* callback)
{
    const T old = (player.*get)();
    if (value == old)
        return;
    (player.*set)(value);
    // Called after the setter, so a script that asks the player for the value gets the new one;
    // the former value was taken before the setter ran.
    player.callLuaField(callback, value, old);
}

// Carried by the stats message below client version 1281 and by the skills message from there on;
// both go through applyMagicLevel.
struct SheetMagicLevel
{
    uint16_t level = 0;
    uint16_t baseLevel = 0;
    uint16_t percent = 0;
};

void applyMagicLevel(LocalPlayer& player, const SheetMagicLevel& magic)
{
    player.setMagicLevel(magic.level, magic.percent);
    changeAndReport(player, magic.baseLevel, &LocalPlayer::getBaseMagicLevel, &LocalPlayer::setBaseMagicLevel, "onBaseMagicLevelChange");
}

// The basic data.

struct SheetBasicData
{
    bool premium = false;
    uint8_t vocation = 0;
    std::vector<uint16_t> spells;
};

SheetBasicData readBasicData(InputMessage& message)
{
    SheetBasicData data;
    data.premium = message.getU8() != 0;
    // Dropped fields still have to be read, or the vocation would be taken from the wrong byte.
    if (sheetFeature(Zmb::GamePremiumExpiry))
        message.getU32();
    data.vocation = message.getU8();
    if (sheetFeature(Zmb::GameBasicDataExtraByte))
        message.getU8();
    const uint16_t count = message.getU16();
    for (uint16_t index = 0; index < count; ++index)
        data.spells.push_back(readWordOrByte(message, Zmb::GameWideSpellIds));
    if (sheetClientVersion() >= kNewSheetVersion)
        message.getU8();
    return data;
}

void applyBasicData(LocalPlayer& player, SheetBasicData data)
{
    if (data.premium != player.isPremium()) {
        // Set before the callback, which gets the new value alone, since the old one can only be
        // its opposite.
        player.setPremium(data.premium);
        player.callLuaField("onPremiumChange", data.premium);
    }
    // Both setters take the same byte on every message, with no check for a change here.
    player.setPlayerVocation(data.vocation);
    player.setVocation(data.vocation);
    // Vectors compare element by element, so the same spells in another order count as a change
    // too. The former list is copied before setSpells, for the callback to have both.
    if (data.spells != player.getSpells()) {
        const std::vector<uint16_t> old = player.getSpells();
        player.setSpells(data.spells);
        player.callLuaField("onSpellsChange", data.spells, old);
    }
}

// The stats.

struct SheetStats
{
    uint32_t health = 0;
    uint32_t maxHealth = 0;
    uint32_t freeCapacity = 0;
    // Empty when the message has no total. A plain 0 could not be told from a total of 0 and would
    // overwrite the player's value.
    std::optional<uint32_t> totalCapacity;
    uint64_t experience = 0;
    uint16_t level = 0;
    uint8_t levelPercent = 0;
    // Rate type and rate, in the message's order.
    std::vector<std::pair<uint8_t, uint16_t>> experienceRates;
    uint32_t mana = 0;
    uint32_t maxMana = 0;
    std::optional<SheetMagicLevel> magicLevel;
    uint8_t soul = 0;
    uint16_t stamina = 0;
    uint16_t baseSpeed = 0;
    uint16_t regenerationTime = 0;
    uint16_t offlineTrainingTime = 0;
    // The time and whether the player can buy a boost.
    std::optional<std::pair<uint16_t, bool>> experienceBoost;
    // Shield and max shield; absent before the newer sheet, which clears it.
    std::optional<std::pair<uint32_t, uint32_t>> manaShield;
};

bool carriesNewerRates()
{
    // The early version is matched exactly: 860 has the newer rates, while 861 to 1096 still send
    // the single double.
    return sheetClientVersion() >= kExperienceBoostVersion || sheetClientVersion() == kEarlyBoostVersion;
}

std::vector<std::pair<uint8_t, uint16_t>> readExperienceRates(InputMessage& message)
{
    std::vector<std::pair<uint8_t, uint16_t>> rates;
    if (!carriesNewerRates()) {
        // The older form yields one entry of type 0: a double of 1.25 gives the pair 0 and 125.
        rates.emplace_back(0, ratePercent(message.getDouble()));
        return rates;
    }
    for (uint8_t type = 0; type <= kLastExperienceRate; ++type) {
        // Skipped without a read, so the remaining rates keep their type numbers: 0, 2, 3 and 4
        // from 1281, and 0 to 4 below it.
        if (type == kRateLeftOutOfNewerSheet && sheetClientVersion() >= kNewSheetVersion)
            continue;
        rates.emplace_back(type, message.getU16());
    }
    return rates;
}

// Total capacity comes in hundredths, scaled as the server's client does.
uint32_t readTotalCapacity(InputMessage& message)
{
    constexpr float kHundredth = 0.01f;
    // A raw 45050 becomes 450.5 and is cut to 450. A float holds every whole number only up to
    // 16777216, so larger raw values may be rounded before they are scaled; doing this in double
    // could give other results.
    return static_cast<uint32_t>(static_cast<float>(message.getU32()) * kHundredth);
}

uint16_t readWordIf(InputMessage& message, Zmb::GameFeature gameFeature)
{
    return sheetFeature(gameFeature) ? message.getU16() : 0;
}

// The statements follow the wire order, and each condition must match what the server sends for
// that version and those features. A field that is absent takes no bytes, so a wrong condition
// spoils every field after it and not just its own.
SheetStats readStats(InputMessage& message)
{
    SheetStats stats;
    stats.health = readHealthOrMana(message);
    stats.maxHealth = readHealthOrMana(message);
    stats.freeCapacity = readDoubleWordOrWord(message, Zmb::GameWideFreeCapacity);
    // Integer division again: 12345 becomes 123. Below this version the value is taken as it
    // comes.
    if (sheetClientVersion() >= kCapacityInHundredthsVersion)
        stats.freeCapacity /= 100;
    // From 1281 the stats carry no total; readSkills can still supply one through its capacities.
    if (sheetClientVersion() < kNewSheetVersion && sheetFeature(Zmb::GameTotalCapacity))
        stats.totalCapacity = readTotalCapacity(message);
    stats.experience = sheetFeature(Zmb::GameWideExperience) ? message.getU64() : message.getU32();
    stats.level = readWordOrByte(message, Zmb::GameWideLevel);
    stats.levelPercent = message.getU8();
    if (sheetFeature(Zmb::GameExperienceRates))
        stats.experienceRates = readExperienceRates(message);
    stats.mana = readHealthOrMana(message);
    stats.maxMana = readHealthOrMana(message);
    if (sheetClientVersion() < kNewSheetVersion) {
        SheetMagicLevel& magic = stats.magicLevel.emplace();
        magic.level = message.getU8();
        // Without the feature no byte is read and the base equals the level, so the two never
        // differ.
        magic.baseLevel = sheetFeature(Zmb::GameBaseValues) ? message.getU8() : magic.level;
        magic.percent = message.getU8();
    }
    // This field and the four after it are 0 when their feature is off, and applyStats writes that
    // 0 to the player like any other value.
    stats.soul = sheetFeature(Zmb::GameSoul) ? message.getU8() : 0;
    stats.stamina = readWordIf(message, Zmb::GameStamina);
    stats.baseSpeed = readWordIf(message, Zmb::GameBaseValues);
    stats.regenerationTime = readWordIf(message, Zmb::GameRegenerationTime);
    stats.offlineTrainingTime = readWordIf(message, Zmb::GameOfflineTrainingTime);
    // Not the same test as carriesNewerRates: at 860 the boost also needs the rates feature, while
    // from 1097 the version alone is enough.
    if (sheetClientVersion() >= kExperienceBoostVersion ||
        (sheetClientVersion() == kEarlyBoostVersion && sheetFeature(Zmb::GameExperienceRates))) {
        // Read into locals, since the order of two reads written as arguments of emplace would be
        // unspecified.
        const uint16_t time = message.getU16();
        const bool canBuy = message.getU8() != 0;
        stats.experienceBoost.emplace(time, canBuy);
    }
    if (sheetClientVersion() >= kNewSheetVersion) {
        const uint32_t shield = readHealthOrMana(message);
        const uint32_t maxShield = readHealthOrMana(message);
        stats.manaShield.emplace(shield, maxShield);
    }
    return stats;
}

void applyManaShield(LocalPlayer& player, const std::optional<std::pair<uint32_t, uint32_t>>& shield)
{
    if (shield) {
        player.setManaShield(shield->first, shield->second);
        return;
    }
    // The older sheet has no shield: one left from elsewhere goes, its bar
    // full again.
    player.setManaShield(0, 0);
}

void applyStats(LocalPlayer& player, const SheetStats& stats)
{
    // Only the types in the message are set; a type it leaves out, such as 1 from client version
    // 1281, is not touched here.
    for (const auto& [type, rate] : stats.experienceRates)
        player.setExperienceRate(type, rate);
    // Empty from client version 1281, where the magic level arrives with the skills, so stats do
    // not reset it.
    if (stats.magicLevel)
        applyMagicLevel(player, *stats.magicLevel);
    if (stats.experienceBoost) {
        const auto [time, canBuy] = *stats.experienceBoost;
        player.setStoreExpBoostTime(time);
        player.setCanBuyExpBoost(canBuy);
        player.callLuaField("onExpBoostChange", time, canBuy);
    }
    player.setHealth(stats.health, stats.maxHealth);
    player.setFreeCapacity(stats.freeCapacity);
    if (stats.totalCapacity)
        player.setTotalCapacity(*stats.totalCapacity);
    player.setExperience(stats.experience);
    player.setLevel(stats.level, stats.levelPercent);
    player.setMana(stats.mana, stats.maxMana);
    applyManaShield(player, stats.manaShield);
    player.setStamina(stats.stamina);
    player.setSoul(stats.soul);
    player.setBaseSpeed(stats.baseSpeed);
    changeAndReport(
        player, stats.regenerationTime, &LocalPlayer::getRegenerationTime, &LocalPlayer::setRegenerationTime, "onRegenerationChange");
    changeAndReport(player, stats.offlineTrainingTime, &LocalPlayer::getOfflineTrainingTime, &LocalPlayer::setOfflineTrainingTime,
        "onOfflineTrainingChange");
}

// The skills.

struct SheetSkillValues
{
    // The readers set this when they create the struct, from the loop's skill number.
    Zmb::Skill skill = Zmb::LastSkill;
    uint16_t level = 0;
    uint16_t baseLevel = 0;
    uint16_t percent = 0;
};

struct SheetCapacities
{
    uint32_t total = 0;
    uint32_t base = 0;
};

struct SheetSkills
{
    std::optional<SheetMagicLevel> magicLevel;
    std::vector<SheetSkillValues> skills;
    // In the message's order: the later one stays.
    std::vector<SheetCapacities> capacities;
    std::optional<LocalPlayer::CombatValues> combat;
    std::map<uint8_t, double> absorbValues;
};

SheetSkillValues readPlainSkill(InputMessage& message, uint8_t skill)
{
    // The message names no skill: its place in the sequence is the number, which is cast straight
    // to the enum. The loops in readSkills therefore have to run in wire order and agree with the
    // enum's values.
    SheetSkillValues values{.skill = static_cast<Zmb::Skill>(skill)};
    values.level = readWordOrByte(message, Zmb::GameWideSkillLevels);
    // When the feature is off the base copies the level. When it is on, the base has a width
    // feature of its own, so a uint8 level may be followed by a uint16 base.
    values.baseLevel = sheetFeature(Zmb::GameBaseValues) ? readWordOrByte(message, Zmb::GameWideBaseSkillLevels) : values.level;
    if (sheetClientVersion() < kNewSheetVersion) {
        values.percent = message.getU8();
    } else {
        // A value that is not kept lies between the base level and the percent and has to be
        // passed over.
        message.getU16();
        values.percent = readHundredths(message);
    }
    return values;
}

// The extra and later skills: a level and a base, no percent.
SheetSkillValues readWordSkill(InputMessage& message, uint8_t skill)
{
    SheetSkillValues values{.skill = static_cast<Zmb::Skill>(skill)};
    // The percent stays 0 for these skills, and applySkills hands that 0 to setSkill.
    values.level = message.getU16();
    values.baseLevel = message.getU16();
    return values;
}

bool carriesExtraSkill(uint8_t skill)
{
    // Without the second feature, skills 7, 8, 9 and 11 take 4 x 4 = 16 bytes; with it all six
    // take 24. A skill that is not carried must be skipped without a read.
    return (skill != 10 && skill != 12) || sheetFeature(Zmb::GameAllExtraSkills);
}

SheetCapacities readCapacities(InputMessage& message)
{
    SheetCapacities capacities;
    capacities.total = message.getU32();
    capacities.base = message.getU32();
    return capacities;
}

// The array's length decides how many doubles are read: five for the imbuements, two for the
// defense and three for the forge bonuses. Resizing one of these arrays in CombatValues thus
// changes the layout expected on the wire.
template<size_t N>
void readDecimals(InputMessage& message, std::array<double, N>& values)
{
    for (double& value : values)
        value = message.getDouble();
}

// Returns the combat values and fills the absorb values through the second parameter, because the
// player keeps the two through separate setters. The pairs lie in the middle of the block, so they
// cannot be read apart from it.
LocalPlayer::CombatValues readCombatValues(InputMessage& message, std::map<uint8_t, double>& absorbValues)
{
    LocalPlayer::CombatValues combat;
    combat.flatDamageHealing = message.getU16();
    combat.attackValue = message.getU16();
    combat.attackElement = message.getU8();
    combat.convertedDamage = message.getDouble();
    combat.convertedDamageElement = message.getU8();
    readDecimals(message, combat.imbuements);
    combat.defenseWords[0] = message.getU16();
    combat.defenseWords[1] = message.getU16();
    // Before 1500 this element is left as constructed. The word after the decimals goes to index 3
    // at every version, so an index means the same whether or not this word was sent.
    if (sheetClientVersion() >= kThirdDefenseWordVersion)
        combat.defenseWords[2] = message.getU16();
    readDecimals(message, combat.defenseDecimals);
    combat.defenseWords[3] = message.getU16();
    const uint8_t count = message.getU8();
    for (uint8_t index = 0; index < count; ++index) {
        // The element needs its own statement: in an assignment the right side is evaluated first,
        // so reading it inside the brackets would take the double before the element.
        const uint8_t element = message.getU8();
        absorbValues[element] = message.getDouble();
    }
    readDecimals(message, combat.forgeBonuses);
    return combat;
}

SheetSkills readSkills(InputMessage& message)
{
    SheetSkills skills;
    if (sheetClientVersion() >= kNewSheetVersion) {
        SheetMagicLevel& magic = skills.magicLevel.emplace();
        magic.level = message.getU16();
        magic.baseLevel = message.getU16();
        // As in the newer form of readPlainSkill, a value that is not kept precedes the percent.
        message.getU16();
        magic.percent = readHundredths(message);
    }
    for (uint8_t skill = 0; skill < kPlainSkillCount; ++skill)
        skills.skills.push_back(readPlainSkill(message, skill));
    if (sheetFeature(Zmb::GameExtraSkills)) {
        for (uint8_t skill = kFirstExtraSkill; skill <= kLastExtraSkill; ++skill) {
            if (carriesExtraSkill(skill))
                skills.skills.push_back(readWordSkill(message, skill));
        }
    }
    if (sheetFeature(Zmb::GameSkillsExtraByte))
        message.getU8();
    if (sheetFeature(Zmb::GameSkillsWithCapacity)) {
        // At 1331 the loop reads skills 13, 14 and 15; at 1332 it ends at 16 and reads four. The
        // capacities follow directly, so one skill too few would turn its four bytes into the
        // total capacity.
        const uint8_t last = sheetClientVersion() >= kSixteenthSkillVersion ? kLastLaterSkill + 1 : kLastLaterSkill;
        for (uint8_t skill = kFirstLaterSkill; skill <= last; ++skill)
            skills.skills.push_back(readWordSkill(message, skill));
        skills.capacities.push_back(readCapacities(message));
    }
    if (sheetFeature(Zmb::GameCombatValues)) {
        // These capacities are separate from those above: with both features on, the message has
        // two pairs, and this second one is applied last.
        skills.capacities.push_back(readCapacities(message));
        skills.combat = readCombatValues(message, skills.absorbValues);
    }
    return skills;
}

// Each group of values tells its callback when one of them changed.
void applyCombatValues(LocalPlayer& player, const LocalPlayer::CombatValues& combat, const std::map<uint8_t, double>& absorbValues)
{
    // A copy made before the set, so the comparisons below still have the former values. The new
    // ones are all stored before the first callback, so a script sees the whole set of combat
    // values whichever callback it handles.
    const LocalPlayer::CombatValues old = player.getCombatValues();
    player.setCombatValues(combat);
    if (combat.flatDamageHealing != old.flatDamageHealing)
        player.callLuaField("onFlatDamageHealingChange", combat.flatDamageHealing);
    // The value and its element belong together: a change of either one raises the callback with
    // both.
    if (combat.attackValue != old.attackValue || combat.attackElement != old.attackElement)
        player.callLuaField("onAttackInfoChange", combat.attackValue, combat.attackElement);
    if (combat.convertedDamage != old.convertedDamage || combat.convertedDamageElement != old.convertedDamageElement)
        player.callLuaField("onConvertedDamageChange", combat.convertedDamage, combat.convertedDamageElement);
    if (combat.imbuements != old.imbuements) {
        // The binding must name exactly as many elements as the array has, so a change of its size
        // stops the build here and at the similar bindings below.
        const auto& [first, second, third, fourth, fifth] = combat.imbuements;
        player.callLuaField("onImbuementsChange", first, second, third, fourth, fifth);
    }
    if (combat.defenseWords != old.defenseWords || combat.defenseDecimals != old.defenseDecimals) {
        // In terms of the arrays, the callback gets words 0 and 1, then decimals 0 and 1, then
        // word 3 and at last word 2.
        const auto& [a, b, c, d] = combat.defenseWords;
        const auto& [x, y] = combat.defenseDecimals;
        // The scripts take the third word last.
        player.callLuaField("onDefenseInfoChange", a, b, x, y, d, c);
    }
    // Handed over on every message that has combat values, without a comparison here. The map
    // replaces nothing piecemeal: it holds just the elements this message named.
    player.setCombatAbsorbValues(absorbValues);
    if (combat.forgeBonuses != old.forgeBonuses) {
        const auto& [first, second, third] = combat.forgeBonuses;
        player.callLuaField("onForgeBonusesChange", first, second, third);
    }
}

void applySkills(LocalPlayer& player, const SheetSkills& skills)
{
    // Empty below client version 1281, where applyStats sets the magic level instead.
    if (skills.magicLevel)
        applyMagicLevel(player, *skills.magicLevel);
    for (const SheetSkillValues& values : skills.skills) {
        player.setSkill(values.skill, values.level, values.percent);
        player.setBaseSkill(values.skill, values.baseLevel);
    }
    for (const SheetCapacities& capacities : skills.capacities) {
        player.setTotalCapacity(capacities.total);
        player.setBaseCapacity(capacities.base);
    }
    // Without this part the player's combat and absorb values stay as they were.
    if (skills.combat)
        applyCombatValues(player, *skills.combat, skills.absorbValues);
}

}

namespace PlayerSheetMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0x9F, parsePlayerBasicData);
    table.set(0xA0, parsePlayerStats);
    table.set(0xA1, parsePlayerSkills);
}

void parsePlayerBasicData(ProtocolGame& protocol, InputMessage& message)
{
    // Read before the player is looked up, so the message's bytes are consumed even when there is
    // no player to apply them to.
    SheetBasicData data = readBasicData(message);
    if (const LocalPlayerPtr player = protocol.getLocalPlayer())
        applyBasicData(*player, std::move(data));
}

void parsePlayerStats(ProtocolGame& protocol, InputMessage& message)
{
    // With no local player the decoded stats are simply dropped, and no callback is raised.
    const SheetStats stats = readStats(message);
    if (const LocalPlayerPtr player = protocol.getLocalPlayer())
        applyStats(*player, stats);
}

void parsePlayerSkills(ProtocolGame& protocol, InputMessage& message)
{
    const SheetSkills skills = readSkills(message);
    if (const LocalPlayerPtr player = protocol.getLocalPlayer())
        applySkills(*player, skills);
}

}
