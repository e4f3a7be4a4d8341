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

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

    // Creatures: the outfit, the three forms of a creature in a thing's
    // place, and the messages that move or change one, each in the fields
    // of the profile's version and features.
    struct OutfitFields
    {
        // 0 for an item look, whose id 0 is the effect outfit.
        uint16_t lookType = 1;
        uint8_t head = 0;
        uint8_t body = 0;
        uint8_t legs = 0;
        uint8_t feet = 0;
        uint8_t addons = 0;
        uint16_t itemLook = 0;
        uint16_t mount = 0;
        std::array<uint8_t, 4> mountColours{};
        uint16_t wings = 0;
        uint16_t aura = 0;
        uint16_t effect = 0;
        std::string shader;
    };
    struct CreatureIcon
    {
        uint8_t icon = 0;
        uint8_t group = 0;
        uint16_t number = 0;
    };
    struct PaperdollFields
    {
        uint16_t id = 0;
        uint8_t slot = 255;
        // All four, then head, body, legs and feet.
        std::array<uint8_t, 5> colours{};
        std::string shader;
    };
    struct CreatureFields
    {
        uint32_t id = 0;
        // The new form only: the id whose creature it replaces.
        uint32_t removeId = 0;
        // 0 player, 1 monster, 2 NPC, 3 and 4 summons, 5 another monster.
        uint8_t kind = 1;
        // Of a summon (kind 3), from client version 1281.
        uint32_t master = 0;
        std::string name = "rat";
        uint8_t health = 100;
        uint8_t direction = 2;
        OutfitFields outfit;
        uint8_t lightIntensity = 0;
        uint8_t lightColour = 215;
        uint16_t speed = 220;
        std::vector<CreatureIcon> icons;
        uint8_t skull = 0;
        uint8_t shield = 0;
        uint8_t emblem = 0;
        // Of a player (kind 0), from client version 1281.
        uint8_t vocation = 0;
        uint8_t icon = 0;
        // 255 hides the static square.
        uint8_t mark = 255;
        bool unpassable = true;
        std::vector<PaperdollFields> paperdolls;
        std::string shader;
        std::vector<uint16_t> attachedEffects;
    };
    // Without the mount part: the mount (feature 12) and the looks of
    // feature 118 are written only with it.
    ServerMessageWriter& outfit(const OutfitFields& outfit, bool withMount = true);
    // 0x61, 0x62 and 0x63, each behind its uint16 form.
    ServerMessageWriter& newCreature(const CreatureFields& creature);
    ServerMessageWriter& knownCreature(const CreatureFields& creature);
    ServerMessageWriter& creatureTurn(uint32_t id, uint8_t direction, bool unpassable = true);
    ServerMessageWriter& creatureIcons(const std::vector<CreatureIcon>& icons);
    ServerMessageWriter& paperdoll(const PaperdollFields& paperdoll);

    // 0x6D, the creature by its place or by its id.
    ServerMessageWriter& creatureMove(const Position& from, uint8_t stackPos, const Position& to);
    ServerMessageWriter& creatureMove(uint32_t id, const Position& to);
    // 0x8B: the id and the kind, then what a kind carries.
    ServerMessageWriter& creatureData(uint32_t id, uint8_t kind);
    ServerMessageWriter& creatureDescription(uint32_t id, const CreatureFields& creature);
    ServerMessageWriter& creatureVocation(uint32_t id, uint8_t vocation, uint8_t kind = 12);
    ServerMessageWriter& creatureIconList(uint32_t id, const std::vector<CreatureIcon>& icons);
    // 0x8F; the base speed from client version 1059.
    ServerMessageWriter& creatureSpeed(uint32_t id, uint16_t baseSpeed, uint16_t speed);
    // 0x87 and 0x86, below client version 1281 (from it the opcodes are
    // another message's: std::logic_error).
    ServerMessageWriter& trappers(const std::vector<uint32_t>& ids);
    ServerMessageWriter& creatureMark(uint32_t id, uint8_t colour);
    ServerMessageWriter& detachEffect(uint32_t id, uint16_t effectId);
    ServerMessageWriter& creatureTyping(uint32_t id, uint8_t typing);
    ServerMessageWriter& creatureHealth(uint32_t id, uint8_t percent);
    ServerMessageWriter& creatureLight(uint32_t id, uint8_t intensity, uint8_t colour);
    ServerMessageWriter& creatureOutfit(uint32_t id, const OutfitFields& outfit);
    ServerMessageWriter& creatureSkull(uint32_t id, uint8_t skull);
    ServerMessageWriter& creatureShield(uint32_t id, uint8_t shield);
    ServerMessageWriter& creatureUnpassable(uint32_t id, uint8_t unpassable);
    ServerMessageWriter& playerHelpers(uint32_t id, uint16_t helpers);
    ServerMessageWriter& creatureType(uint32_t id, uint8_t type);
    // 0x93: the value goes for types 1 and 3, and for every type from client
    // version 1076.
    ServerMessageWriter& creaturesMark(uint32_t id, uint8_t type, uint8_t value);

    std::string take();
    // The buffer as the connection's first message: before client version
    // 1405, with feature 61, behind the word of its size (or of the size
    // given, to write a wrong one). From 1405 the byte that leads it is the
    // padding count of its frame, which the framing writes: the first
    // message comes before XTEA is on, and only deciphering takes the count
    // off.
    std::string takeFirstMessage(std::optional<uint16_t> sizeWord = std::nullopt);

private:
    ServerMessageWriter& creatureCommonPart(const CreatureFields& creature, bool isNew);

    const GameProfile& m_profile;
    std::string m_buffer;
};
