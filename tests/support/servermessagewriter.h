#pragma once

// Writes what a game server sends, message by message from the layouts of
// the server messages, in the form that the profile's versions and
// features give each one. It is written apart from the client's readers
// and shares no header with them, so that a field the client misreads is
// not written the same wrong way here.
//
// A server packs messages back to back: each call appends one to the
// buffer, and take() hands the buffer over (to GamePeer::send, a script
// step or a fuzz seed) and starts the next.

#include "gameprofiles.h"

#include <framework/core/position.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ServerMessageWriter
{
public:
    explicit ServerMessageWriter(const GameProfile& profile) : m_profile(profile) {}

    const GameProfile& profile() const { return m_profile; }

    // Fields, little-endian; a string is a 16-bit length and the bytes.
    ServerMessageWriter& u8(uint8_t value);
    ServerMessageWriter& u16(uint16_t value);
    ServerMessageWriter& u32(uint32_t value);
    ServerMessageWriter& u64(uint64_t value);
    ServerMessageWriter& string(std::string_view text);
    ServerMessageWriter& raw(std::string_view bytes);
    // The protocol's decimal number: the precision byte, then the value
    // times 10^precision biased by 0x7FFFFFFF.
    ServerMessageWriter& decimal(double value, uint8_t precision);

    // The login phase.
    // 0x1F: the timestamp and the random byte that the login echoes; from
    // client version 1405 one more byte follows.
    ServerMessageWriter& challenge(uint32_t timestamp, uint8_t random);
    // 0x17: what the login answer carries, in the fields that the profile's
    // version and features give it (36: the speed coefficients, 111: no
    // bug-report byte, 73: the store, 92: a byte after the Exiva flag).
    struct LoginAnswer
    {
        uint32_t playerId = 0x10000001;
        uint16_t serverBeat = 50;
        double speedA = 857.36;
        double speedB = 261.29;
        double speedC = -4795.01;
        bool canReportBugs = true;
        std::string storeText = "store.morvane.test";
        uint16_t storeNumber = 25;
        bool exivaOptions = true;
    };
    ServerMessageWriter& loginAnswer(const LoginAnswer& answer);
    // 0x0F.
    ServerMessageWriter& enterGame();

    // The map: a position, and the end marker of a tile with the number of
    // empty tiles after it.
    ServerMessageWriter& position(uint16_t x, uint16_t y, uint8_t z);
    ServerMessageWriter& tileEnd(uint8_t emptyAfter = 0);
    // So many tiles in a row empty, from a tile's start, in as few markers
    // as they take.
    ServerMessageWriter& emptyTiles(int count);

    // Items, tiles, containers, the inventory, the world light and the
    // item lists.
    //
    // An item as the messages carry it: its id, then the fields that the
    // profile's version and features give it. The writer knows no thing
    // types, so the item says what its type is.
    struct ItemFields
    {
        struct Clock
        {
            uint32_t seconds = 0;
            bool paused = false;
        };
        struct Charges
        {
            uint32_t count = 0;
            // 0: unknown, 1: the count is the maximum, else the maximum.
            uint8_t maximum = 0;
        };

        uint16_t id = 0;
        // The count or sub-type of a stackable, fluid, splash or chargeable
        // type, or of a quiver.
        std::optional<uint16_t> count;
        bool quiver = false;
        // With feature 131 every item has a tier, with feature 86 one of a
        // classified type.
        bool classified = false;
        uint8_t tier = 0;
        // Feature 129: the clock, when the server sends one.
        std::optional<Clock> clock;
        // Feature 139: the charges, when the server sends them; feature 87
        // without 139: the charges of a type that wears out.
        std::optional<Charges> charges;
        bool wearsOut = false;
        // Feature 15: a type of several phases sends its phase.
        bool animated = false;
        // A container's loot: with feature 106 the loot type and its values,
        // else with features 83 and 84 one byte each (a word follows one
        // that is not 0).
        bool container = false;
        uint8_t lootType = 0;
        // Feature 85: a podium that shows no outfit and no mount.
        bool podium = false;
        // Feature 88 without 129: an expiring type's duration.
        bool expires = false;
        uint32_t duration = 0;
        // Feature 112: a type with flag 45 sends one more word.
        bool extraWord = false;
        std::string shader;
        std::string tooltip;
    };
    ServerMessageWriter& item(const ItemFields& item);

    // 0x33.
    ServerMessageWriter& mapAwareRange(uint8_t width, uint8_t height);
    // 0x69: the tile's things and its end follow.
    ServerMessageWriter& updateTile(const Position& position);
    // 0x6A, the stack position with feature 124: the thing follows.
    ServerMessageWriter& addThing(const Position& position, uint8_t stackPos);
    // 0x6B by the old thing's place or by its creature id: the new thing
    // follows.
    ServerMessageWriter& transformThing(const Position& position, uint8_t stackPos);
    ServerMessageWriter& transformCreature(uint32_t creatureId);
    // 0x6C.
    ServerMessageWriter& removeThing(const Position& position, uint8_t stackPos);
    ServerMessageWriter& removeCreature(uint32_t creatureId);
    // 0x82.
    ServerMessageWriter& worldLight(uint8_t intensity, uint8_t color);

    // 0x6E.
    struct OpenContainer
    {
        uint8_t id = 0;
        ItemFields item;
        std::string name;
        uint8_t capacity = 0;
        bool hasParent = false;
        // Feature 40.
        bool unlocked = true;
        bool hasPages = false;
        uint16_t size = 0;
        uint16_t firstIndex = 0;
        std::vector<ItemFields> items;
        // Feature 113.
        std::vector<std::pair<uint8_t, std::string>> extraList;
    };
    ServerMessageWriter& openContainer(const OpenContainer& container);
    // 0x6F.
    ServerMessageWriter& closeContainer(uint8_t id);
    // 0x70, the slot with feature 40.
    ServerMessageWriter& containerAddItem(uint8_t id, uint16_t slot, const ItemFields& item);
    // 0x71, the slot 16-bit with feature 40.
    ServerMessageWriter& containerUpdateItem(uint8_t id, uint16_t slot, const ItemFields& item);
    // 0x72; with feature 40 the item that moves into the last slot (an id
    // of 0 without one).
    ServerMessageWriter& containerRemoveItem(uint8_t id, uint16_t slot, const std::optional<ItemFields>& lastItem = std::nullopt);
    // 0x78 and 0x79.
    ServerMessageWriter& inventoryItem(uint8_t slot, const ItemFields& item);
    ServerMessageWriter& clearInventorySlot(uint8_t slot);

    // 0xF5: counts 16-bit, or with feature 140 or from protocol version
    // 1500 in their shortest variable-length form.
    struct InventoryEntry
    {
        uint16_t id = 0;
        uint8_t tier = 0;
        uint32_t count = 0;
    };
    ServerMessageWriter& playerInventory(const std::vector<InventoryEntry>& entries);
    // 0xF4: the count or sub-type 16-bit with feature 104.
    struct ItemInfoEntry
    {
        uint16_t id = 0;
        uint16_t countOrSubType = 0;
        std::string text;
    };
    ServerMessageWriter& itemInfo(const std::vector<ItemInfoEntry>& entries);
    // 0xCF: a count for the types that carry one, 16-bit with feature 104.
    ServerMessageWriter& lootStats(uint16_t id, std::optional<uint16_t> count, std::string_view name);
    // 0x53.
    struct PriceEntry
    {
        uint16_t id = 0;
        std::string name;
        uint16_t value = 0;
        uint8_t flag = 0;
    };
    ServerMessageWriter& itemsPriceList(const std::vector<PriceEntry>& entries);
    // 0x29, below protocol version 1410 with a trailing word.
    struct StashEntry
    {
        uint16_t id = 0;
        uint32_t count = 0;
        uint8_t tier = 0;
    };
    ServerMessageWriter& supplyStash(const std::vector<StashEntry>& entries);

    std::string take();
    // The buffer as the connection's first message: before client version
    // 1405, with feature 61, behind the word of its size (or of the size
    // given, to write a wrong one). From 1405 the byte that leads it is the
    // padding count of its frame, which the framing writes: the first
    // message comes before XTEA is on, and only deciphering takes the count
    // off.
    std::string takeFirstMessage(std::optional<uint16_t> sizeWord = std::nullopt);

private:
    // A field of 16 bits where wide, else of 8 (the item messages).
    ServerMessageWriter& narrowOrWide(uint16_t value, bool wide);

    const GameProfile& m_profile;
    std::string m_buffer;
};
