/*
 * Decodes the bosstiary slots, the boss list, the boss cooldowns and the highscores, and consumes
 * one block that is dropped without a callback. Each parser fills local records in wire order and
 * raises its Lua callback last, so the scripts see nothing of a message until it has been read to
 * the end. The prey feature and the client version decide which optional bytes are present. A slot
 * is read in three steps that must keep their order: its header, the boss the header announces,
 * then the flagged extra block.
 */
#include "bosstiarymessages.h"

#include "bosstiarydata.h"
#include "bosstiaryrecordpushes.h"
#include "gamecallbacks.h"
#include "highscoredata.h"
#include "opcodetable.h"

#include <client/game/game.h>
#include <framework/core/exception.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/net/inputmessage.h>

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int kDroppedWordCount = 18;
// Inclusive: 1320 itself has the tracker byte.
constexpr uint16_t kTrackerByteVersion = 1320;
// A slot's boss id that means no boss, beside 0; today's slot knows only 0.
constexpr uint32_t kNoSlotBoss = 1500;
constexpr int kDroppedHighscoreTailBytes = 3;
constexpr int kExtraBlockTailBytes = 5;

// The prey-era servers (feature 97) add a block after each bosstiary entry
// and, behind a flag, after each slot.
bool bosstiaryExtras()
{
    return g_game.getFeature(Zmb::GameWidePreyFields);
}

// The string varies in length, so the block has to be read field by field and cannot be skipped as
// a fixed number of bytes.
void skipBosstiaryExtraBlock(InputMessage& message)
{
    message.getString();
    message.getU16();
    for (int byte = 0; byte < kExtraBlockTailBytes; ++byte)
        message.getU8();
}

void skipFlaggedBosstiaryExtraBlock(InputMessage& message)
{
    // The feature test must come first: without the feature there is no flag byte, and reading one
    // would take the first byte of whatever follows the slot.
    if (bosstiaryExtras() && message.getU8() != 0)
        skipBosstiaryExtraBlock(message);
}

BosstiarySlotData readBosstiarySlot(InputMessage& message)
{
    BosstiarySlotData slot;
    slot.bossRace = message.getU8();
    slot.killCount = static_cast<int32_t>(message.getU32());
    slot.lootBonus = message.getU16();
    slot.killBonus = message.getU8();
    slot.bossRaceRepeat = message.getU8();
    slot.removePrice = static_cast<int32_t>(message.getU32());
    slot.inactive = message.getU8();
    return slot;
}

// Read apart from the boss, because these two values decide whether any boss bytes follow.
struct SlotHeader
{
    bool unlocked = false;
    uint32_t bossId = 0;
};

// The id is present even for a locked slot, so it is read whatever the flag says.
SlotHeader readSlotHeader(InputMessage& message)
{
    SlotHeader header;
    header.unlocked = message.getU8() != 0;
    header.bossId = message.getU32();
    return header;
}

// Returns nullopt without reading anything when the slot has no boss. With an unlocked slot and id
// 1500, slots one and two read no further, while today's slot goes on to read the 14 bytes of a
// boss.
std::optional<BosstiarySlotData> readSlotBoss(InputMessage& message, const SlotHeader& header, bool noBossAt1500)
{
    if (!header.unlocked || header.bossId == 0 || (noBossAt1500 && header.bossId == kNoSlotBoss))
        return std::nullopt;
    return readBosstiarySlot(message);
}

// The width of Id selects the read at compile time: one byte for uint8_t, four bytes for any wider
// type.
template<typename Id>
std::vector<std::tuple<Id, std::string>> readHighscoreList(InputMessage& message, bool dropFirst)
{
    const uint8_t count = message.getU8();
    std::vector<std::tuple<Id, std::string>> list;
    for (int entry = 0; entry < count; ++entry) {
        Id id = 0;
        if constexpr (sizeof(Id) == 1)
            id = message.getU8();
        else
            id = message.getU32();
        std::string text = message.getString();
        // The dropped entry has been read in full by now, so the next one starts at the right
        // place. With dropFirst a count of 3 yields two pairs, and a count of 1 an empty list.
        if (!(dropFirst && entry == 0))
            list.emplace_back(id, std::move(text));
    }
    return list;
}

HighscoreEntry readHighscoreEntry(InputMessage& message)
{
    const uint32_t first = message.getU32();
    std::string second = message.getString();
    std::string third = message.getString();
    const uint8_t fourth = message.getU8();
    std::string fifth = message.getString();
    const uint16_t sixth = message.getU16();
    const uint8_t seventh = message.getU8();
    const uint64_t eighth = message.getU64();
    // The values are passed by position, so swapping two of the strings would still compile and
    // mix up the columns.
    return {first, std::move(second), std::move(third), fourth, std::move(fifth), sixth, seventh, eighth};
}

}

namespace BosstiaryMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0x61, skipWordBlock);
    table.set(0x62, parseBosstiarySlots);
    table.set(0x73, parseSendBosstiary);
    // This opcode is shared with another message, so unlike the others it is registered in the
    // tested form.
    table.set(0xB1, OpcodeTable::Form::WhenTested, parseHighscores);
    table.set(0xBD, parseBossCooldown);
}

void skipWordBlock(ProtocolGame&, InputMessage& message)
{
    for (int word = 0; word < kDroppedWordCount; ++word)
        message.getU16();
}

void parseBosstiarySlots(ProtocolGame&, InputMessage& message)
{
    BosstiarySlots slots;
    slots.playerPoints = static_cast<int32_t>(message.getU32());
    slots.totalPointsNextBonus = static_cast<int32_t>(message.getU32());
    slots.currentBonus = message.getU16();
    slots.nextBonus = message.getU16();

    const SlotHeader one = readSlotHeader(message);
    slots.isSlotOneUnlocked = one.unlocked;
    // The signed cast is for the record only; the checks for a missing boss use the unsigned id in
    // the header.
    slots.bossIdSlotOne = static_cast<int32_t>(one.bossId);
    slots.slotOneData = readSlotBoss(message, one, true);
    // Runs for an empty slot too, since the flag byte does not depend on there being a boss.
    skipFlaggedBosstiaryExtraBlock(message);

    const SlotHeader two = readSlotHeader(message);
    slots.isSlotTwoUnlocked = two.unlocked;
    slots.bossIdSlotTwo = static_cast<int32_t>(two.bossId);
    slots.slotTwoData = readSlotBoss(message, two, true);
    skipFlaggedBosstiaryExtraBlock(message);

    const SlotHeader today = readSlotHeader(message);
    slots.isTodaySlotUnlocked = today.unlocked;
    slots.boostedBossId = static_cast<int32_t>(today.bossId);
    // Here 1500 is an ordinary boss id, hence false.
    slots.todaySlotData = readSlotBoss(message, today, false);
    skipFlaggedBosstiaryExtraBlock(message);

    slots.bossesUnlocked = message.getU8() != 0;
    // Without the flag there is no count either, and the list stays empty.
    if (slots.bossesUnlocked) {
        const uint16_t count = message.getU16();
        for (int entry = 0; entry < count; ++entry) {
            UnlockedBoss boss;
            boss.bossId = static_cast<int32_t>(message.getU32());
            boss.bossRace = message.getU8();
            slots.bossesUnlockedData.push_back(boss);
        }
    }
    GameCallbacks::raise("onParseBosstiarySlots", slots);
}

void parseSendBosstiary(ProtocolGame&, InputMessage& message)
{
    // The feature brings the tracker byte even to clients below 1320. Without it and below that
    // version, an entry is ten bytes long and isTrackerActived stays 0.
    const bool trackerByte = bosstiaryExtras() || g_game.getClientVersion() >= kTrackerByteVersion;
    const uint16_t count = message.getU16();
    std::vector<BosstiaryEntry> entries;
    for (int line = 0; line < count; ++line) {
        BosstiaryEntry entry;
        entry.raceId = message.getU32();
        entry.category = message.getU8();
        entry.kills = message.getU32();
        message.getU8();
        if (trackerByte)
            entry.isTrackerActived = message.getU8();
        // Depends on the feature alone: a client at 1320 without it reads the tracker byte but no
        // block.
        if (bosstiaryExtras())
            skipBosstiaryExtraBlock(message);
        entries.push_back(entry);
    }
    GameCallbacks::raise("onParseSendBosstiary", entries);
}

void parseBossCooldown(ProtocolGame&, InputMessage& message)
{
    const uint16_t count = message.getU16();
    std::vector<BossCooldown> cooldowns;
    for (int entry = 0; entry < count; ++entry) {
        BossCooldown cooldown;
        cooldown.bossRaceId = message.getU32();
        // Passed on as received, with no conversion to a remaining time.
        cooldown.cooldownTime = message.getU64();
        cooldowns.push_back(cooldown);
    }
    GameCallbacks::raise("onBossCooldown", cooldowns);
}

void parseHighscores(ProtocolGame&, InputMessage& message)
{
    const uint8_t flag = message.getU8();
    // Thrown before anything else is read, so no callback is raised for such a message.
    if (flag != 0)
        throw stdext::exception(fmt::format("highscores flag {}", flag));
    message.getU8();
    const std::string firstText = message.getString();
    const std::string secondText = message.getString();
    const uint8_t firstByte = message.getU8();
    const uint8_t secondByte = message.getU8();
    // Only this list loses its first entry; the second one is kept whole.
    const auto firstList = readHighscoreList<uint32_t>(message, true);
    message.getU32();
    const auto secondList = readHighscoreList<uint8_t>(message, false);
    message.getU8();
    const uint16_t firstWord = message.getU16();
    const uint16_t secondWord = message.getU16();
    const uint8_t entryCount = message.getU8();
    std::vector<HighscoreEntry> entries;
    for (int entry = 0; entry < entryCount; ++entry)
        entries.push_back(readHighscoreEntry(message));
    // These bytes lie between the entries and the last value, so they must be consumed before it
    // is read.
    for (int byte = 0; byte < kDroppedHighscoreTailBytes; ++byte)
        message.getU8();
    const uint32_t lastValue = message.getU32();
    // The scripts receive these by position, so the order here is part of the callback's contract.
    GameCallbacks::raise("onProcessHighscores", firstText, secondText, firstByte, secondByte, firstList, secondList, firstWord, secondWord,
        entries, lastValue);
}

}
