/*
 * Decodes weapon proficiencies and the destiny wheel and passes them to the scripts. Lists are
 * read to the end before their first callback, so a message that fails partway leaves the scripts
 * with nothing rather than half a list. The single and the list message for proficiencies share
 * one reader and one raiser, which keeps their callbacks alike. GameProficiencyPerks alters the
 * layout of records and catalog entries, so it must be settled before they arrive. Limits on the
 * wheel's counts are enforced by throwing, not by cutting a list short.
 */
#include "proficiencyandwheelmessages.h"

#include "gamecallbacks.h"
#include "opcodetable.h"
#include "proficiencywheeldata.h"
#include "proficiencywheelrecordpushes.h"

#include <client/game/game.h>
#include <framework/core/exception.h>
#include <framework/net/inputmessage.h>

#include <fmt/format.h>

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

constexpr uint8_t kMaxReshapeEntries = 3;
// The bytes of one reshape entry: a uint16 and a uint8.
constexpr int kReshapeEntrySize = 3;
// A fixed number with no count on the wire, so exactly 72 bytes are read for the slots.
constexpr int kWheelSlotValues = 36;
// The limits have the width of the count they check: checkedWheelCount takes a single type for
// both, and a mismatch does not compile.
constexpr uint16_t kMaxPromotionScrolls = 5;
constexpr uint8_t kMaxActiveGems = 4;
constexpr uint16_t kMaxRevealedGems = 225;
constexpr uint8_t kMaxGemQuality = 3;
constexpr uint8_t kMaxBasicGrades = 46;
constexpr uint8_t kMaxSupremeGrades = 23;
// This and the next are thresholds, not exact matches: a higher quality also has the bonuses of
// the lower ones.
constexpr uint8_t kRegularBonusQuality = 1;
constexpr uint8_t kSupremeBonusQuality = 2;

// The third number stays 0 when the perks feature is off, and the callback still receives it.
struct ProficiencyCatalogEntry
{
    uint16_t first = 0;
    uint16_t second = 0;
    uint16_t third = 0;
    std::string text;
};

struct ProficiencyRecord
{
    uint16_t id = 0;
    uint32_t amount = 0;
    std::vector<std::tuple<uint8_t, uint8_t>> pairs;
    std::vector<WeaponProficiencyPerk> perks;
    uint16_t value = 0;
};

using WheelGrades = std::map<uint8_t, uint8_t>;

// What a wheel without data passes on: zeros and empty tables.
struct DestinyWheelData
{
    uint8_t firstByte = 0;
    uint8_t secondByte = 0;
    uint16_t firstWord = 0;
    uint16_t secondWord = 0;
    std::vector<uint16_t> slots;
    std::vector<uint16_t> promotionScrolls;
    std::vector<uint16_t> activeGems;
    std::vector<RevealedWheelGem> revealedGems;
    WheelGrades basicGrades;
    WheelGrades supremeGrades;
};

bool proficiencyPerks()
{
    return g_game.getFeature(Zmb::GameProficiencyPerks);
}

// Two pairs without the perks feature make 13 bytes: 2 + 4 + 1 + 4 + 2. With the feature and one
// perk there are six more, the perk count and five bytes of perk.
ProficiencyRecord readWeaponProficiency(InputMessage& message)
{
    ProficiencyRecord proficiency;
    proficiency.id = message.getU16();
    proficiency.amount = message.getU32();
    const uint8_t pairCount = message.getU8();
    for (int pair = 0; pair < pairCount; ++pair) {
        // Read into locals first, since two reads inside one emplace_back call could run in either
        // order and swap the pair.
        const uint8_t first = message.getU8();
        const uint8_t second = message.getU8();
        proficiency.pairs.emplace_back(first, second);
    }
    if (proficiencyPerks()) {
        const uint8_t perkCount = message.getU8();
        for (int entry = 0; entry < perkCount; ++entry) {
            WeaponProficiencyPerk perk;
            perk.grade = message.getU8();
            perk.slot = message.getU8();
            perk.modifierEnum = message.getU16();
            perk.refineLevel = message.getU8();
            proficiency.perks.push_back(perk);
        }
    }
    // Lies behind the optional perk block, so a feature setting that differs from the server's
    // would take this value from the wrong bytes.
    proficiency.value = message.getU16();
    return proficiency;
}

// The value goes ahead of the perks here, although it is read after them.
void raiseWeaponProficiency(const ProficiencyRecord& proficiency)
{
    GameCallbacks::raise(
        "onWeaponProficiency", proficiency.id, proficiency.amount, proficiency.pairs, proficiency.value, proficiency.perks);
}

// The count as read, once it is within its limit.
template<typename Count>
Count checkedWheelCount(Count count, Count limit, std::string_view what)
{
    // The limit itself passes: four active gems are accepted and five throw, before any of them is
    // read.
    if (count > limit)
        throw stdext::exception(fmt::format("invalid {}: {}", what, count));
    return count;
}

// Does no checking of its own; the count has to be a constant or already checked.
std::vector<uint16_t> readWheelWords(InputMessage& message, int count)
{
    std::vector<uint16_t> words;
    for (int entry = 0; entry < count; ++entry)
        words.push_back(message.getU16());
    return words;
}

RevealedWheelGem readRevealedGem(InputMessage& message)
{
    RevealedWheelGem gem;
    gem.gemId = message.getU16();
    gem.locked = message.getU8();
    gem.domain = message.getU8();
    // Checked before the bonuses because it decides how many follow. Quality 0 makes a gem of six
    // bytes, quality 1 seven, and qualities 2 and 3 eight.
    gem.type = checkedWheelCount(message.getU8(), kMaxGemQuality, "wheel gem quality");
    gem.lesserBonus = message.getU8();
    if (gem.type >= kRegularBonusQuality)
        gem.regularBonus = message.getU8();
    if (gem.type >= kSupremeBonusQuality)
        gem.supremeBonus = message.getU8();
    return gem;
}

WheelGrades readWheelGrades(InputMessage& message, uint8_t limit, std::string_view what)
{
    const uint8_t count = checkedWheelCount(message.getU8(), limit, what);
    WheelGrades grades;
    for (int entry = 0; entry < count; ++entry) {
        // The key needs its own statement: in a single assignment C++17 evaluates the right side
        // first, which would take the grade's byte for the key. A repeated key overwrites the
        // earlier grade, so the map may hold fewer entries than the count.
        const uint8_t key = message.getU8();
        grades[key] = message.getU8();
    }
    return grades;
}

// The blocks have no markers between them, so each is found only by reading the one before it in
// full.
DestinyWheelData readDestinyWheel(InputMessage& message)
{
    DestinyWheelData wheel;
    wheel.firstByte = message.getU8();
    wheel.secondByte = message.getU8();
    wheel.firstWord = message.getU16();
    wheel.secondWord = message.getU16();
    wheel.slots = readWheelWords(message, kWheelSlotValues);
    wheel.promotionScrolls =
        readWheelWords(message, checkedWheelCount(message.getU16(), kMaxPromotionScrolls, "wheel promotion scroll count"));
    wheel.activeGems = readWheelWords(message, checkedWheelCount(message.getU8(), kMaxActiveGems, "active wheel gem count"));
    const uint16_t revealed = checkedWheelCount(message.getU16(), kMaxRevealedGems, "revealed wheel gem count");
    for (int entry = 0; entry < revealed; ++entry)
        wheel.revealedGems.push_back(readRevealedGem(message));
    wheel.basicGrades = readWheelGrades(message, kMaxBasicGrades, "basic wheel grade count");
    wheel.supremeGrades = readWheelGrades(message, kMaxSupremeGrades, "supreme wheel grade count");
    return wheel;
}

}

namespace ProficiencyAndWheelMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0x3D, OpcodeTable::Form::WhenTested, parseWeaponProficiencyReshape);
    table.set(0x5A, parseWeaponProficiencyCatalog);
    table.set(0x5B, parseWeaponProficiencies);
    table.set(0x5F, parseDestinyWheel);
    table.set(0xC4, parseWeaponProficiency);
}

void parseWeaponProficiencyCatalog(ProtocolGame&, InputMessage& message)
{
    const uint16_t count = message.getU16();
    // Asked once, so all entries of a catalog are read with the same layout.
    const bool perks = proficiencyPerks();
    std::vector<ProficiencyCatalogEntry> entries;
    for (int index = 0; index < count; ++index) {
        ProficiencyCatalogEntry entry;
        entry.first = message.getU16();
        entry.second = message.getU16();
        if (perks)
            entry.third = message.getU16();
        entry.text = message.getString();
        entries.push_back(std::move(entry));
    }
    // The entries go out in wire order, followed by one closing callback. An empty catalog raises
    // just the closing one, so scripts can rely on it to know the list is complete.
    for (const ProficiencyCatalogEntry& entry : entries)
        GameCallbacks::raise("onWeaponProficiencyCatalogItem", entry.first, entry.second, entry.text, entry.third);
    GameCallbacks::raise("onWeaponProficiencyCatalogReady");
}

void parseWeaponProficiencies(ProtocolGame&, InputMessage& message)
{
    const uint16_t count = message.getU16();
    std::vector<ProficiencyRecord> proficiencies;
    // Reading and raising are separate loops, so a bad record near the end stops the message
    // before any script has seen the first.
    for (int index = 0; index < count; ++index)
        proficiencies.push_back(readWeaponProficiency(message));
    for (const ProficiencyRecord& proficiency : proficiencies)
        raiseWeaponProficiency(proficiency);
}

void parseWeaponProficiency(ProtocolGame&, InputMessage& message)
{
    raiseWeaponProficiency(readWeaponProficiency(message));
}

void parseWeaponProficiencyReshape(ProtocolGame&, InputMessage& message)
{
    const uint16_t id = message.getU16();
    const uint8_t first = message.getU8();
    const uint8_t second = message.getU8();
    const uint8_t count = message.getU8();
    // Zero is refused as well as anything above the limit, so the callback gets between one and
    // three entries.
    if (count == 0 || count > kMaxReshapeEntries)
        throw stdext::exception(fmt::format("unknown weapon proficiency reshape entry count: {}", count));
    // Checks the length before the first entry is read: three entries need nine unread bytes, and
    // eight would throw. Extra bytes are accepted and left unread.
    if (message.getUnreadSize() < count * kReshapeEntrySize)
        throw stdext::exception(
            fmt::format("unknown weapon proficiency reshape of {} entries in {} bytes", count, message.getUnreadSize()));
    std::vector<std::tuple<uint16_t, uint8_t>> entries;
    for (int index = 0; index < count; ++index) {
        const uint16_t value = message.getU16();
        const uint8_t byte = message.getU8();
        entries.emplace_back(value, byte);
    }
    GameCallbacks::raise("onWeaponProficiencyReshape", id, first, second, entries);
}

void parseDestinyWheel(ProtocolGame&, InputMessage& message)
{
    const uint32_t playerId = message.getU32();
    const uint8_t presence = message.getU8();
    // With presence 0 nothing more is read, and the defaults keep the callback's argument list the
    // same. Any other value means that data follows, and the byte is passed on as it came, so
    // scripts can tell an absent wheel from one full of zeros.
    const DestinyWheelData wheel = presence != 0 ? readDestinyWheel(message) : DestinyWheelData();
    // The closing 0 is a constant argument; no field of the message stands behind it.
    GameCallbacks::raise("onDestinyWheel", playerId, presence, wheel.firstByte, wheel.secondByte, wheel.firstWord, wheel.secondWord,
        wheel.slots, wheel.promotionScrolls, wheel.activeGems, wheel.revealedGems, wheel.basicGrades, wheel.supremeGrades, 0);
}

}
