/*
 * Decodes the message that carries the pages of the character cyclopedia and hands their contents
 * to the scripts or to the game session. registerIn ties the opcode to
 * parseCyclopediaCharacterInfo, which reads two leading bytes and picks the page's parser from the
 * first. The page parsers here read their fields strictly in message order into local containers
 * and pass them on only after the last read, so a read that throws delivers no half-filled page.
 * Nothing is kept between messages. The client version and a feature flag decide whether some
 * optional fields are read.
 */
#include "cyclopediamessages.h"

#include "cyclopediaappearancepushes.h"
#include "cyclopediaappearances.h"
#include "cyclopediaitemsummary.h"
#include "cyclopediastats.h"
#include "cyclopediastatspages.h"
#include "cyclopediastatspushes.h"
#include "cyclopediasummarypushes.h"
#include "gamecallbacks.h"
#include "opcodetable.h"
#include "outfitreader.h"
#include "tradeandinspectionmessages.h"

#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/game/inspectiondata.h>
#include <framework/core/exception.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/net/inputmessage.h>

#include <fmt/format.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// These numbers are the ones in the message, so they cannot be renumbered. 12 has no entry and
// ends in the dispatcher's default branch, as does anything above 15.
enum CyclopediaPageKind : uint8_t {
    PageBaseInformation = 0,
    PageGeneralStats = 1,
    PageCombatStats = 2,
    PageRecentDeaths = 3,
    PageRecentPvpKills = 4,
    PageAchievements = 5,
    PageItemSummary = 6,
    PageOutfitsMounts = 7,
    PageStoreSummary = 8,
    PageInspection = 9,
    PageBadges = 10,
    PageTitles = 11,
    PageOffenceStats = 13,
    PageDefenceStats = 14,
    PageMiscStats = 15,
};

// From this client version on, the store summary holds one more byte, between c2 and c4.
constexpr uint16_t kStoreSummaryFlagVersion = 1521;
// The message gives no count for the skills, so the loop relies on this number; another value
// would shift everything read after them.
constexpr int kGeneralStatsSkills = 7;
// The percent of a skill comes in hundredths.
constexpr uint16_t kSkillPercentScale = 100;
// Only entries of this kind carry a name, a description and a grade in the message.
constexpr uint8_t kAchievementWithTexts = 1;
constexpr uint16_t kStoreSummaryOffset = 1000;

using GeneralStatsSkill = std::tuple<uint16_t, uint16_t, uint16_t>;
using BytePair = std::tuple<uint8_t, uint16_t>;

// The achievements and titles reach the scripts as one array per field.
struct AchievementArrays
{
    std::vector<int32_t> ids;
    std::vector<int32_t> values;
    std::vector<int32_t> kinds;
    std::vector<std::string> names;
    std::vector<std::string> descriptions;
    std::vector<int32_t> grades;
};

// Parallel arrays: one title's data sits at the same index in all five, so each pass of the
// reading loop must push to every one of them.
struct TitleArrays
{
    std::vector<int32_t> ids;
    std::vector<std::string> names;
    std::vector<std::string> descriptions;
    std::vector<int32_t> fourthBytes;
    std::vector<int32_t> fifthBytes;
};

// The count is a single byte, so at most 255 pairs follow; a count of 0 gives an empty list.
std::vector<BytePair> readBytePairs(InputMessage& message)
{
    const uint8_t count = message.getU8();
    std::vector<BytePair> pairs;
    for (int entry = 0; entry < count; ++entry) {
        // The two reads are separate statements because C++ does not fix the order in which
        // function arguments are evaluated; reading inside the emplace_back call could take the
        // uint16 first.
        const uint8_t first = message.getU8();
        const uint16_t second = message.getU16();
        pairs.emplace_back(first, second);
    }
    return pairs;
}

// No callback is raised for this page. The reads only move the message past it, so their widths
// and order matter even though the values are dropped.
void readBaseInformationPage(InputMessage& message)
{
    message.getString();
    message.getString();
    message.getU16();
    OutfitReader::getOutfit(message, false);
    message.getU8();
    // The byte is in the message only with this feature; reading it without the feature would eat
    // into the string that follows.
    if (g_game.getFeature(Zmb::GameExtraSessionFields))
        message.getU8();
    message.getString();
}

// The statements follow the message's order, so they cannot be regrouped or sorted. Values the
// record has no field for are read and dropped in place.
CyclopediaCharacterGeneralStats readGeneralStats(InputMessage& message)
{
    CyclopediaCharacterGeneralStats stats;
    stats.experience = message.getU64();
    stats.level = message.getU16();
    stats.levelPercent = message.getU8();
    stats.baseExpGain = message.getU16();
    // With the feature, four more bytes stand between the base gain and the low-level bonus; they
    // are skipped to keep the later fields aligned.
    if (g_game.getFeature(Zmb::GameExtraSessionFields))
        message.getU32();
    stats.lowLevelExpBonus = message.getU16();
    stats.XpBoostPercent = message.getU16();
    stats.staminaExpBonus = message.getU16();
    stats.XpBoostBonusRemainingTime = message.getU16();
    stats.canBuyXpBoost = message.getU8();
    // The 32-bit values are stored as signed: up to 2147483647 they pass unchanged, above that
    // they turn negative.
    stats.health = static_cast<int32_t>(message.getU32());
    stats.maxHealth = static_cast<int32_t>(message.getU32());
    stats.mana = static_cast<int32_t>(message.getU32());
    stats.maxMana = static_cast<int32_t>(message.getU32());
    stats.soul = message.getU8();
    stats.staminaMinutes = message.getU16();
    stats.regenerationCondition = message.getU16();
    stats.offlineTrainingTime = message.getU16();
    stats.speed = message.getU16();
    stats.baseSpeed = message.getU16();
    stats.capacity = static_cast<int32_t>(message.getU32());
    stats.baseCapacity = static_cast<int32_t>(message.getU32());
    stats.freeCapacity = static_cast<int32_t>(message.getU32());
    message.getU8();
    message.getU8();
    stats.magicLevel = message.getU16();
    stats.baseMagicLevel = message.getU16();
    stats.loyaltyMagicLevel = message.getU16();
    stats.magicLevelPercent = message.getU16();
    return stats;
}

// Takes nine bytes (1 + 2 + 2 + 2 + 2) and returns three of the five values; the first byte and
// the third uint16 are dropped but must still be read.
GeneralStatsSkill readGeneralStatsSkill(InputMessage& message)
{
    message.getU8();
    const uint16_t level = message.getU16();
    const uint16_t base = message.getU16();
    message.getU16();
    // Integer division drops the fraction: 4275 becomes 42, and 99 becomes 0.
    const uint16_t percent = message.getU16() / kSkillPercentScale;
    return {level, base, percent};
}

// The skill tuples carry no id, so scripts can tell the skills apart only by their position, which
// is the order in the message.
void parseGeneralStatsPage(InputMessage& message)
{
    const CyclopediaCharacterGeneralStats stats = readGeneralStats(message);
    std::vector<GeneralStatsSkill> skills;
    for (int skill = 0; skill < kGeneralStatsSkills; ++skill)
        skills.push_back(readGeneralStatsSkill(message));
    const std::vector<BytePair> pairs = readBytePairs(message);
    GameCallbacks::raise("onParseCyclopediaCharacterGeneralStats", stats, skills, pairs);
}

// The result goes to the session instead of being raised here. A count of 0 still makes the call,
// with an empty list.
void parseRecentDeathsPage(InputMessage& message)
{
    message.getU16();
    message.getU16();
    const uint16_t count = message.getU16();
    std::vector<Game::RecentDeath> deaths;
    for (int entry = 0; entry < count; ++entry) {
        const uint32_t time = message.getU32();
        std::string cause = message.getString();
        deaths.emplace_back(time, std::move(cause));
    }
    g_game.processCyclopediaCharacterRecentDeaths(deaths);
}

// Laid out like the recent deaths, with one status byte more after each text; that byte has to be
// read before the next entry's time.
void parseRecentKillsPage(InputMessage& message)
{
    message.getU16();
    message.getU16();
    const uint16_t count = message.getU16();
    std::vector<Game::RecentKill> kills;
    for (int entry = 0; entry < count; ++entry) {
        const uint32_t time = message.getU32();
        std::string description = message.getString();
        const uint8_t status = message.getU8();
        kills.emplace_back(time, std::move(description), status);
    }
    g_game.processCyclopediaCharacterRecentKills(kills);
}

// Fills six parallel arrays in a single pass. The two leading numbers are handed on unchanged,
// ahead of the arrays.
void parseAchievementsPage(InputMessage& message)
{
    const uint16_t a = message.getU16();
    const uint16_t b = message.getU16();
    const uint16_t count = message.getU16();
    AchievementArrays achievements;
    for (int entry = 0; entry < count; ++entry) {
        achievements.ids.push_back(message.getU16());
        // The unsigned value is stored as signed, so 4294967295 would reach the scripts as -1.
        achievements.values.push_back(static_cast<int32_t>(message.getU32()));
        const uint8_t kind = message.getU8();
        achievements.kinds.push_back(kind);
        // Every array gets an element, so that element i is entry i's.
        const bool withTexts = kind == kAchievementWithTexts;
        // The conditional operator evaluates only the chosen side, so for other kinds nothing is
        // read and a filler is stored. Two entries of kinds 0 and 1, the second named "X", give
        // names {"", "X"}, and the first one's grade is 0.
        achievements.names.push_back(withTexts ? message.getString() : std::string());
        achievements.descriptions.push_back(withTexts ? message.getString() : std::string());
        achievements.grades.push_back(withTexts ? message.getU8() : 0);
    }
    GameCallbacks::raise("onParseCyclopediaCharacterAchievements", a, b, achievements.ids, achievements.values, achievements.kinds,
        achievements.names, achievements.descriptions, achievements.grades);
}

// The lookup logs an id it does not know.
bool isKnownItemType(uint16_t id)
{
    const ThingType* type = g_things.getThingTypePtr(id, ThingCategoryItem);
    return type && !type->isNull();
}

// With onlyKnownTypes the result can be shorter than the count in the message: three entries, one
// of them of an unknown type, give two items.
std::vector<ItemSummaryItem> readItemSummaryList(InputMessage& message, bool onlyKnownTypes)
{
    const uint16_t count = message.getU16();
    std::vector<ItemSummaryItem> items;
    for (int entry = 0; entry < count; ++entry) {
        ItemSummaryItem item;
        item.itemId = message.getU16();
        item.tier = message.getU8();
        item.amount = static_cast<int32_t>(message.getU32());
        item.name = message.getString();
        // The test comes after all four fields are read, so a skipped entry does not shift the
        // next one. The flag is tested first, which keeps the lookup, and its logging, away from
        // lists that are not filtered.
        if (onlyKnownTypes && !isKnownItemType(item.itemId))
            continue;
        items.push_back(std::move(item));
    }
    return items;
}

// Nothing in the message marks which list is which, so the order of these five calls alone assigns
// them to their places. Only the stash is filtered.
void parseItemSummaryPage(InputMessage& message)
{
    CyclopediaCharacterItemSummary summary;
    summary.inventory = readItemSummaryList(message, false);
    summary.store = readItemSummaryList(message, false);
    summary.stash = readItemSummaryList(message, true);
    summary.depot = readItemSummaryList(message, false);
    summary.inbox = readItemSummaryList(message, false);
    GameCallbacks::raise("onUpdateCyclopediaCharacterItemSummary", summary);
}

// Mounts and familiars have the same layout, so both loops of the appearances page use this
// reader.
AppearanceEntry readAppearanceEntry(InputMessage& message)
{
    AppearanceEntry entry;
    entry.id = message.getU16();
    entry.name = message.getString();
    entry.type = message.getU8();
    entry.isCurrent = message.getU32();
    return entry;
}

// Reads three counted lists in a row. The outfits and the mounts may each be followed by a block
// of colours; the familiars have none.
void parseAppearancesPage(InputMessage& message)
{
    CyclopediaAppearanceColors colors;
    std::vector<CyclopediaOutfitEntry> outfits;
    const uint16_t outfitCount = message.getU16();
    for (int entry = 0; entry < outfitCount; ++entry) {
        CyclopediaOutfitEntry outfit;
        outfit.lookType = message.getU16();
        outfit.name = message.getString();
        outfit.addons = message.getU8();
        outfit.type = message.getU8();
        outfit.isCurrent = static_cast<int32_t>(message.getU32());
        outfits.push_back(std::move(outfit));
    }
    // The colour bytes are present only when the list before them has entries. With no outfits
    // nothing is read here and these four stay 0; the mounts below follow the same rule.
    if (outfitCount != 0) {
        colors.lookHead = message.getU8();
        colors.lookBody = message.getU8();
        colors.lookLegs = message.getU8();
        colors.lookFeet = message.getU8();
    }
    CyclopediaAppearanceLists lists;
    const uint16_t mountCount = message.getU16();
    for (int entry = 0; entry < mountCount; ++entry)
        lists.mounts.push_back(readAppearanceEntry(message));
    if (mountCount != 0) {
        colors.lookMountHead = message.getU8();
        colors.lookMountBody = message.getU8();
        colors.lookMountLegs = message.getU8();
        colors.lookMountFeet = message.getU8();
    }
    const uint16_t familiarCount = message.getU16();
    for (int entry = 0; entry < familiarCount; ++entry)
        lists.familiars.push_back(readAppearanceEntry(message));
    // The lists are one argument here but become two in Lua, so the callback receives four.
    GameCallbacks::raise("onParseCyclopediaCharacterAppearances", colors, outfits, lists);
}

// The short lists have a one-byte count and the last one a two-byte count; mixing the widths would
// misread everything behind them.
void parseStoreSummaryPage(InputMessage& message)
{
    const uint32_t a = message.getU32();
    const uint32_t b = message.getU32();
    const uint8_t entryCount = message.getU8();
    std::vector<std::tuple<std::string, uint8_t>> entries;
    for (int entry = 0; entry < entryCount; ++entry) {
        std::string name = message.getString();
        const uint8_t count = message.getU8();
        entries.emplace_back(std::move(name), count);
    }
    const uint8_t c1 = message.getU8();
    const uint8_t c2 = message.getU8();
    // The version must be tested before the read: on older clients the && stops there, no byte is
    // taken and the flag is false. With the operands swapped, c4 and all after it would shift by
    // one byte.
    const bool flag3 = g_game.getClientVersion() >= kStoreSummaryFlagVersion && message.getU8() != 0;
    const uint8_t c4 = message.getU8();
    const bool flag5 = message.getU8() != 0;
    const uint8_t c6 = message.getU8();
    const uint8_t offsetCount = message.getU8();
    std::vector<uint16_t> offsetValues;
    // Each byte is widened before the offset is added: 8 becomes 1008, and the largest, 255,
    // becomes 1255, which fits a uint16.
    for (int entry = 0; entry < offsetCount; ++entry)
        offsetValues.push_back(static_cast<uint16_t>(message.getU8() + kStoreSummaryOffset));
    const uint8_t byteCount = message.getU8();
    std::vector<uint16_t> bytes;
    for (int entry = 0; entry < byteCount; ++entry)
        bytes.push_back(message.getU8());
    const uint16_t tripleCount = message.getU16();
    std::vector<std::tuple<uint16_t, std::string, uint8_t>> triples;
    for (int entry = 0; entry < tripleCount; ++entry) {
        const uint16_t first = message.getU16();
        std::string text = message.getString();
        const uint8_t last = message.getU8();
        triples.emplace_back(first, std::move(text), last);
    }
    GameCallbacks::raise("onParseCyclopediaStoreSummary", a, b, entries, c1, c2, flag3, c4, flag5, c6, offsetValues, bytes, triples);
}

// Drops one byte, then leaves the rest to the reader in TradeAndInspectionMessages, so a change to
// that reader's layout changes this page too.
void parseInspectionPage(InputMessage& message)
{
    message.getU8();
    const CharacterInspection inspection = TradeAndInspectionMessages::readCharacterInspection(message, 0);
    g_game.processCyclopediaCharacterInspection(inspection);
}

// The callback is raised even when the count is 0; the badge list is then empty while the three
// bytes and the text are still passed.
void parseBadgesPage(InputMessage& message)
{
    const uint8_t b1 = message.getU8();
    const uint8_t b2 = message.getU8();
    const uint8_t b3 = message.getU8();
    const std::string text = message.getString();
    const uint8_t count = message.getU8();
    std::vector<std::tuple<uint32_t, std::string>> badges;
    for (int entry = 0; entry < count; ++entry) {
        const uint32_t id = message.getU32();
        std::string name = message.getString();
        badges.emplace_back(id, std::move(name));
    }
    GameCallbacks::raise("onParseCyclopediaCharacterBadges", b1, b2, b3, text, badges);
}

// The current title's number is handed on as it comes, without checking that it is among the ids
// read.
void parseTitlesPage(InputMessage& message)
{
    const uint8_t current = message.getU8();
    const uint8_t count = message.getU8();
    TitleArrays titles;
    for (int entry = 0; entry < count; ++entry) {
        titles.ids.push_back(message.getU8());
        titles.names.push_back(message.getString());
        titles.descriptions.push_back(message.getString());
        titles.fourthBytes.push_back(message.getU8());
        titles.fifthBytes.push_back(message.getU8());
    }
    GameCallbacks::raise(
        "onParseCyclopediaCharacterTitles", current, titles.ids, titles.names, titles.descriptions, titles.fourthBytes, titles.fifthBytes);
}

}

namespace CyclopediaMessages {

// Takes the address of the parser defined below, which works because the header already declares
// it.
void registerIn(OpcodeTable& table)
{
    table.set(0xDA, parseCyclopediaCharacterInfo);
}

void parseCyclopediaCharacterInfo(ProtocolGame&, InputMessage& message)
{
    const uint8_t kind = message.getU8();
    // Tested before the kind is looked at, so a message with an error byte returns quietly even if
    // its kind is unknown.
    if (message.getU8() != 0)
        return;
    switch (kind) {
    case PageBaseInformation: readBaseInformationPage(message); break;
    case PageGeneralStats: parseGeneralStatsPage(message); break;
    case PageCombatStats: CyclopediaStatsPages::parseCombatStats(message); break;
    case PageRecentDeaths: parseRecentDeathsPage(message); break;
    case PageRecentPvpKills: parseRecentKillsPage(message); break;
    case PageAchievements: parseAchievementsPage(message); break;
    case PageItemSummary: parseItemSummaryPage(message); break;
    case PageOutfitsMounts: parseAppearancesPage(message); break;
    case PageStoreSummary: parseStoreSummaryPage(message); break;
    case PageInspection: parseInspectionPage(message); break;
    case PageBadges: parseBadgesPage(message); break;
    case PageTitles: parseTitlesPage(message); break;
    case PageOffenceStats: CyclopediaStatsPages::parseOffenceStats(message); break;
    case PageDefenceStats: CyclopediaStatsPages::parseDefenceStats(message); break;
    case PageMiscStats: CyclopediaStatsPages::parseMiscStats(message); break;
    // The length of an unknown page cannot be told from its kind, so there is no way to skip it
    // and read on; the kind is put in the text of the exception.
    default: throw stdext::exception(fmt::format("unknown cyclopedia character info kind {}", kind));
    }
}

}
