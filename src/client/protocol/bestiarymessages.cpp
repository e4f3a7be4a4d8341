/*
 * Decodes the four bestiary messages into the structs of bestiarydata.h and hands each result to
 * the Lua scripts through GameCallbacks::raise, where the luavalue_push overloads turn the structs
 * into tables. Every read moves the message on, so fields must be read in wire order, and values
 * the client drops must still be read. Two things decide which fields are present: the client
 * version, and for a creature's page its unlock level. The handlers keep no state between
 * messages, so they may run in any order.
 */
#include "bestiarymessages.h"

#include "bestiarydata.h"
#include "bestiaryrecordpushes.h"
#include "gamecallbacks.h"
#include "opcodetable.h"

#include <client/game/game.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/net/inputmessage.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Both versions are inclusive lower bounds: 1340 itself already carries the mastery words, 1339
// does not.
constexpr uint16_t kAnimusMasteryVersion = 1340;
constexpr uint16_t kCharmTiersVersion = 1410;

// How far the player has unlocked a creature's page decides what it shows.
constexpr uint8_t kPageLevelWithDetails = 2;
constexpr uint8_t kPageLevelWithCombat = 3;
constexpr uint8_t kPageLevelWithTail = 4;

// Any other value, 2 for instance, is read as locked, which also chooses the bytes that follow in
// the charm.
constexpr uint8_t kUnlockedCharm = 1;

bool bestiaryFromVersion(uint16_t version)
{
    return g_game.getClientVersion() >= version;
}

// Below the given version this returns 0 without touching the message, so the call has to stand
// exactly where the word would be.
uint16_t readBestiaryWordFrom(InputMessage& message, uint16_t version)
{
    return bestiaryFromVersion(version) ? message.getU16() : 0;
}

BestiaryLootItem readLootItem(InputMessage& message)
{
    BestiaryLootItem loot;
    loot.itemId = message.getU16();
    loot.diffculty = message.getU8();
    loot.specialEvent = message.getU8();
    // An entry with id 0 ends after four bytes; reading a name here would eat into the next entry.
    // Its name stays empty and its amount 0.
    if (loot.itemId != 0) {
        loot.name = message.getString();
        loot.amount = message.getU8();
    }
    return loot;
}

// The caller checks the level first, because these bytes are absent below level 2.
void readMonsterDetails(InputMessage& message, BestiaryMonsterData& data)
{
    data.charmValue = message.getU16();
    data.attackMode = message.getU8();
    // Dropped, but without this read maxHealth would start one byte early.
    message.getU8();
    data.maxHealth = static_cast<int32_t>(message.getU32());
    data.experience = static_cast<int32_t>(message.getU32());
    data.speed = message.getU16();
    data.armor = message.getU16();
    data.mitigation = message.getDouble();
}

// Follows the details block, so it may only run once readMonsterDetails has consumed its bytes.
// The map orders the values by element, not by their place in the message.
void readMonsterCombat(InputMessage& message, BestiaryMonsterData& data)
{
    const uint8_t count = message.getU8();
    for (int entry = 0; entry < count; ++entry) {
        const uint8_t element = message.getU8();
        // A later value of the same element replaces the earlier.
        data.combat[element] = message.getU16();
    }
    message.getU16();
    data.location = message.getString();
}

// What older servers send after the location; the client keeps none of it.
void skipMonsterTail(InputMessage& message)
{
    // The flag sets the length: 1 takes six bytes in all (flag, byte, double word), 0 takes two.
    if (message.getU8() != 0) {
        message.getU8();
        message.getU32();
    } else {
        message.getU8();
    }
}

CharmData readOlderCharm(InputMessage& message)
{
    CharmData charm;
    charm.id = message.getU8();
    charm.name = message.getString();
    charm.description = message.getString();
    message.getU8();
    charm.unlockPrice = message.getU16();
    charm.unlocked = message.getU8() == kUnlockedCharm;
    // This layout has no tier byte, so the tier is derived to give the scripts a value in both
    // layouts.
    charm.tier = charm.unlocked ? 1 : 0;
    if (!charm.unlocked) {
        message.getU8();
        return charm;
    }
    // An unlocked charm without a creature ends here, with raceId and removeRuneCost left at 0.
    if (message.getU8() == 0)
        return charm;
    charm.asignedStatus = true;
    charm.raceId = message.getU16();
    charm.removeRuneCost = static_cast<int32_t>(message.getU32());
    return charm;
}

// This layout carries no name, description or price, so those keep their defaults. It has no
// assigned byte either, so asignedStatus follows the unlocked flag.
CharmData readTieredCharm(InputMessage& message)
{
    CharmData charm;
    charm.id = message.getU8();
    charm.tier = message.getU8();
    charm.unlocked = message.getU8() == kUnlockedCharm;
    if (charm.unlocked) {
        charm.asignedStatus = true;
        charm.raceId = message.getU16();
        charm.removeRuneCost = static_cast<int32_t>(message.getU32());
    }
    return charm;
}

}

namespace BestiaryMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0xD5, parseBestiaryRaces);
    table.set(0xD6, parseBestiaryOverview);
    table.set(0xD7, parseBestiaryMonsterData);
    table.set(0xD8, parseBestiaryCharmsData);
}

void parseBestiaryRaces(ProtocolGame&, InputMessage& message)
{
    const uint16_t count = message.getU16();
    // Grown as read: a count the message cannot hold reserves nothing.
    std::vector<BestiaryRace> races;
    for (int entry = 0; entry < count; ++entry) {
        BestiaryRace race;
        // The place in the message, kept in a byte as the scripts know it.
        race.race = static_cast<uint8_t>(entry);
        race.bestClass = message.getString();
        race.count = message.getU16();
        race.unlockedCount = message.getU16();
        races.push_back(std::move(race));
    }
    GameCallbacks::raise("onParseBestiaryRaces", races);
}

void parseBestiaryOverview(ProtocolGame&, InputMessage& message)
{
    const std::string raceName = message.getString();
    const uint16_t count = message.getU16();
    std::vector<BestiaryOverviewMonster> creatures;
    for (int entry = 0; entry < count; ++entry) {
        BestiaryOverviewMonster creature;
        creature.id = message.getU16();
        creature.currentLevel = message.getU8();
        // A creature at level 0 has no occurrence byte: from 1340 on its entry takes five bytes,
        // any other six.
        if (creature.currentLevel != 0)
            creature.occurrence = message.getU8();
        creature.creatureAnimusMasteryBonus = readBestiaryWordFrom(message, kAnimusMasteryVersion);
        creatures.push_back(creature);
    }
    const uint16_t trailingValue = readBestiaryWordFrom(message, kAnimusMasteryVersion);
    GameCallbacks::raise("onParseBestiaryOverview", raceName, creatures, trailingValue);
}

void parseBestiaryMonsterData(ProtocolGame&, InputMessage& message)
{
    BestiaryMonsterData data;
    data.id = message.getU16();
    data.className = message.getString();
    data.currentLevel = message.getU8();
    data.AnimusMasteryBonus = readBestiaryWordFrom(message, kAnimusMasteryVersion);
    data.AnimusMasteryPoints = readBestiaryWordFrom(message, kAnimusMasteryVersion);
    data.killCounter = static_cast<int32_t>(message.getU32());
    data.thirdDifficulty = message.getU16();
    data.secondUnlock = message.getU16();
    data.lastProgressKillCount = message.getU16();
    data.difficulty = message.getU8();
    data.ocorrence = message.getU8();
    // The loot list is sent at every level, ahead of the blocks that depend on the level.
    const uint8_t lootCount = message.getU8();
    for (int entry = 0; entry < lootCount; ++entry)
        data.loot.push_back(readLootItem(message));
    // The blocks build on each other and must stay in this order: level 1 stops after the loot,
    // level 2 adds the details, level 3 also the combat values and location. Level 4 adds the tail
    // only below 1410.
    if (data.currentLevel >= kPageLevelWithDetails)
        readMonsterDetails(message, data);
    if (data.currentLevel >= kPageLevelWithCombat)
        readMonsterCombat(message, data);
    if (data.currentLevel >= kPageLevelWithTail && !bestiaryFromVersion(kCharmTiersVersion))
        skipMonsterTail(message);
    GameCallbacks::raise("onUpdateBestiaryMonsterData", data);
}

void parseBestiaryCharmsData(ProtocolGame&, InputMessage& message)
{
    // Taken once, so the head, the charms, the slot byte and the creature ids all follow the same
    // layout.
    const bool tiered = bestiaryFromVersion(kCharmTiersVersion);
    BestiaryCharmsData data;
    // Only one of the two is sent; the other stays 0 but still reaches the scripts.
    if (tiered)
        data.resetAllCharmsCost = message.getU64();
    else
        data.points = message.getU32();
    const uint8_t charmCount = message.getU8();
    for (int entry = 0; entry < charmCount; ++entry)
        data.charms.push_back(tiered ? readTieredCharm(message) : readOlderCharm(message));
    // Both layouts have this byte, so it is read in either case and kept only from 1410 on.
    const uint8_t slots = message.getU8();
    if (tiered)
        data.availableCharmSlots = slots;
    const uint16_t finishedCount = message.getU16();
    // The ids are four bytes wide from 1410 on, and the cast keeps the low half: 0x00010005
    // becomes 5.
    for (int entry = 0; entry < finishedCount; ++entry)
        data.finishedMonsters.push_back(tiered ? static_cast<uint16_t>(message.getU32()) : message.getU16());
    GameCallbacks::raise("onUpdateBestiaryCharmsData", data);
}

}
