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

    // Talk, channels, text messages, fight modes and the VIP list. A mode
    // is the client's: the writer sends the server's byte for it from its
    // own copy of the bands of message modes, by the profile's protocol
    // version, with the fields of the mode from its own copy of their
    // layouts. A mode the version lacks throws std::invalid_argument.
    struct MapPosition
    {
        uint16_t x = 100;
        uint16_t y = 100;
        uint8_t z = 7;
    };
    // The server's byte of a mode in the version; none where it lacks it.
    static std::optional<uint8_t> serverModeByte(uint16_t protocolVersion, uint8_t mode);
    bool hasMode(uint8_t mode) const { return serverModeByte(m_profile.protocolVersion, mode).has_value(); }
    // 0xAA: the statement id with feature 45 (and from client version 1281
    // a byte after the name when it is not 0), the level with feature 46.
    struct Talk
    {
        uint32_t statementId = 0;
        std::string name = "Aldric";
        uint16_t level = 0;
        uint8_t mode = 1;
        // Sent in place of the mode's byte, with no fields after it.
        std::optional<uint8_t> serverByte;
        MapPosition position;
        uint16_t channelId = 0;
        std::string text = "hello";
    };
    ServerMessageWriter& talk(const Talk& talk);
    // 0xAB.
    ServerMessageWriter& channelList(const std::vector<std::pair<uint16_t, std::string>>& channels);
    // 0xAC: the lists with feature 11.
    ServerMessageWriter& openChannel(
        uint16_t id, std::string_view name, const std::vector<std::string>& players = {}, const std::vector<std::string>& invited = {});
    // 0xAD.
    ServerMessageWriter& openPrivateChannel(std::string_view name);
    // 0xF3.
    ServerMessageWriter& channelEvent(uint16_t id, std::string_view name, uint8_t kind);
    // 0xB4: the values the mode carries (the second only where it has two),
    // the first 64-bit where the mode's value is wide from client version
    // 1332.
    struct TextMessage
    {
        uint8_t mode = 17;
        std::optional<uint8_t> serverByte;
        uint16_t channelId = 0;
        MapPosition position;
        uint64_t value = 0;
        uint8_t colour = 0;
        uint32_t secondValue = 0;
        uint8_t secondColour = 0;
        std::string text = "You see a rat.";
    };
    ServerMessageWriter& textMessage(const TextMessage& message);
    // 0xA7: the PvP mode with feature 50.
    ServerMessageWriter& fightModes(uint8_t fightMode, uint8_t chaseMode, uint8_t safeFight, uint8_t pvpMode);
    // 0xD2 and 0xD3: the details with feature 52, the groups with feature
    // 96; a state has no name, and its status only with feature 35.
    struct Vip
    {
        uint32_t playerId = 0x10000002;
        std::string name = "Brenna";
        std::string description;
        uint32_t iconId = 0;
        bool notifyLogin = false;
        uint8_t status = 1;
        std::vector<uint8_t> groupIds;
    };
    ServerMessageWriter& vipAdd(const Vip& vip);
    ServerMessageWriter& vipState(const Vip& vip);
    // 0xD4 with feature 96.
    struct VipGroup
    {
        uint8_t id = 0;
        std::string name;
        bool editable = false;
    };
    ServerMessageWriter& vipGroups(const std::vector<VipGroup>& groups, uint8_t groupsLeft);
    // 0xD4 without feature 96.
    ServerMessageWriter& vipLogout(uint32_t playerId);
    // Effects, missiles, animated texts, and the decorations of creatures
    // and of the map view. An effect or missile id of the effect list and
    // of the removal is 16-bit with feature 105. A form the profile does
    // not speak throws std::logic_error.
    ServerMessageWriter& position(const Position& position);
    // 0x83 before protocol version 1203: the id as the wire carries it
    // (16-bit with feature 16).
    ServerMessageWriter& magicEffect(const Position& position, uint16_t id);
    // 0x83 from 1203: the position, then the entries, then the end.
    ServerMessageWriter& effectList(const Position& position);
    // Kind 3; the source kind goes with feature 133.
    ServerMessageWriter& listedEffect(uint16_t id, uint8_t sourceKind = 0);
    // Kind 4, from the position to its offset, and kind 5, to the position.
    ServerMessageWriter& listedMissileFrom(uint16_t id, int8_t dx, int8_t dy, uint8_t sourceKind = 0);
    ServerMessageWriter& listedMissileTo(uint16_t id, int8_t dx, int8_t dy, uint8_t sourceKind = 0);
    // Kinds 6 and 7.
    ServerMessageWriter& listedSound(uint8_t source, uint16_t soundId);
    ServerMessageWriter& listedSecondarySound(uint8_t first, uint8_t source, uint16_t soundId);
    // Any other kind, with its one byte.
    ServerMessageWriter& listedOther(uint8_t kind, uint8_t byte);
    ServerMessageWriter& effectListEnd();
    // 0x84 from client version 1320, and before it.
    ServerMessageWriter& removeMagicEffect(const Position& position, uint16_t id);
    ServerMessageWriter& animatedText(const Position& position, uint8_t colour, std::string_view text);
    // 0x85 without feature 95; the id 16-bit with feature 77.
    ServerMessageWriter& distanceMissile(const Position& from, const Position& to, uint16_t id);
    // 0x34, 0x36, 0x37.
    ServerMessageWriter& attachedEffect(uint32_t creatureId, uint16_t effectId);
    ServerMessageWriter& creatureShader(uint32_t creatureId, std::string_view shader);
    ServerMessageWriter& mapShader(std::string_view shader);
    // 0x3C; a slot of 255 keeps the registered one's, a colour of 0 its own.
    struct PaperdollReference
    {
        uint16_t id = 0;
        uint8_t slot = 255;
        uint8_t colour = 0;
        uint8_t head = 0;
        uint8_t body = 0;
        uint8_t legs = 0;
        uint8_t feet = 0;
        std::string shader;
    };
    ServerMessageWriter& attachPaperdoll(uint32_t creatureId, const PaperdollReference& paperdoll);
    // 0x3D in its paperdoll form: by slot (the value's low byte) when bySlot
    // is not 0, else by paperdoll id.
    ServerMessageWriter& detachPaperdoll(uint32_t creatureId, uint8_t bySlot, uint16_t value);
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
    // Prey, the imbuing window, weapon proficiency and the destiny wheel,
    // each in the fields that the profile's version and features give it.
    //
    // 0xE8: the slot, the state and the state's fields, then the tail (from
    // client version 1150 the reroll time as a double word and the
    // wildcards, else as a word). A state of 7 or more has no fields and no
    // tail.
    struct PreyCreature
    {
        std::string name = "rat";
        // Without its mount part.
        OutfitFields outfit;
    };
    struct PreySlot
    {
        uint8_t slot = 0;
        uint8_t state = 1;
        // State 0.
        uint8_t lock = 0;
        // State 2.
        PreyCreature creature;
        uint16_t timeLeft = 0;
        // States 2, 4 and 6: a byte, a word, a byte.
        uint8_t bonusType = 0;
        uint16_t bonusValue = 0;
        uint8_t bonusGrade = 0;
        // States 3 and 4.
        std::vector<PreyCreature> choices;
        // States 5 and 6.
        std::vector<uint16_t> raceIds;
        uint32_t rerollTime = 0;
        uint8_t wildcards = 0;
    };
    ServerMessageWriter& preySlot(const PreySlot& slot);
    // An imbuement in its current form when the protocol or the client
    // version is 860 or more (the tier), else in its old form (the group,
    // the premium flag, the success rate and the protection cost).
    struct ImbuementSourceFields
    {
        uint16_t itemId = 0;
        std::string description;
        uint16_t count = 0;
    };
    struct ImbuementFields
    {
        uint32_t id = 1;
        std::string name = "Basic Void";
        std::string description = "mana leech";
        uint8_t tier = 0;
        std::string group = "Void";
        uint16_t imageId = 0;
        uint32_t duration = 0;
        bool premiumOnly = false;
        std::vector<ImbuementSourceFields> sources;
        uint32_t cost = 0;
        uint8_t successRate = 0;
        uint32_t protectionCost = 0;
    };
    ServerMessageWriter& imbuement(const ImbuementFields& imbuement);
    struct ImbuingSlot
    {
        // 1 holds the imbuement and its two values; any other byte nothing.
        uint8_t presence = 1;
        ImbuementFields imbuement;
        uint32_t first = 0;
        uint32_t second = 0;
    };
    struct ImbuingNeededItem
    {
        uint16_t id = 0;
        uint16_t count = 0;
    };
    struct ImbuingItemWindow
    {
        uint16_t itemId = 0;
        std::string text;
        uint8_t value = 0;
        std::vector<ImbuingSlot> slots;
        std::vector<ImbuementFields> imbuements;
        std::vector<ImbuingNeededItem> neededItems;
    };
    // 0xEB: from version 860 (protocol or client) the kind and a byte
    // before the window; below it only the item window, without a kind (the
    // other kinds throw std::logic_error there). A kind the client does not
    // know comes with its byte and nothing more.
    ServerMessageWriter& openImbuingWindow(uint16_t itemId);
    ServerMessageWriter& imbuingItemWindow(const ImbuingItemWindow& window);
    ServerMessageWriter& imbuingScrollWindow(
        const std::vector<ImbuementFields>& imbuements, const std::vector<ImbuingNeededItem>& neededItems);
    ServerMessageWriter& imbuingWindowOfKind(uint8_t kind);
    // 0x5A: the third value with feature 132.
    struct ProficiencyCatalogEntry
    {
        uint16_t first = 0;
        uint16_t second = 0;
        uint16_t third = 0;
        std::string text;
    };
    ServerMessageWriter& weaponProficiencyCatalog(const std::vector<ProficiencyCatalogEntry>& entries);
    // 0xC4, and each of 0x5B: the perks with feature 132.
    struct ProficiencyPerk
    {
        uint8_t grade = 0;
        uint8_t slot = 0;
        uint16_t modifier = 0;
        uint8_t refineLevel = 0;
    };
    struct WeaponProficiency
    {
        uint16_t id = 0;
        uint32_t amount = 0;
        std::vector<std::pair<uint8_t, uint8_t>> pairs;
        std::vector<ProficiencyPerk> perks;
        uint16_t value = 0;
    };
    ServerMessageWriter& weaponProficiency(const WeaponProficiency& proficiency);
    ServerMessageWriter& weaponProficiencies(const std::vector<WeaponProficiency>& proficiencies);
    // 0x3D in its reshape form.
    ServerMessageWriter& weaponProficiencyReshape(
        uint16_t id, uint8_t first, uint8_t second, const std::vector<std::pair<uint16_t, uint8_t>>& entries);
    // 0x5F: a presence of 0 has nothing after it. A gem's regular bonus goes
    // from quality 1, its supreme bonus from quality 2.
    struct WheelGem
    {
        uint16_t id = 0;
        uint8_t locked = 0;
        uint8_t domain = 0;
        uint8_t quality = 0;
        uint8_t lesserBonus = 0;
        uint8_t regularBonus = 0;
        uint8_t supremeBonus = 0;
    };
    struct DestinyWheel
    {
        uint32_t playerId = 0x10000001;
        uint8_t presence = 1;
        uint8_t firstByte = 0;
        uint8_t secondByte = 0;
        uint16_t firstWord = 0;
        uint16_t secondWord = 0;
        std::array<uint16_t, 36> slots{};
        std::vector<uint16_t> promotionScrolls;
        std::vector<uint16_t> activeGems;
        std::vector<WheelGem> revealedGems;
        std::vector<std::pair<uint8_t, uint8_t>> basicGrades;
        std::vector<std::pair<uint8_t, uint8_t>> supremeGrades;
    };
    ServerMessageWriter& destinyWheel(const DestinyWheel& wheel);
    // The player's state and character sheet, its cooldowns and the window
    // signals: each message in the fields that the profile's version and
    // features give it.
    //
    // 0x9F.
    struct PlayerBasicData
    {
        bool premium = true;
        uint8_t vocation = 4;
        // One byte each without feature 91.
        std::vector<uint16_t> spells = {1, 23, 120};
    };
    ServerMessageWriter& playerBasicData(const PlayerBasicData& data);
    // 0xA0. Capacities as the server keeps them, in hundredths; a percent
    // whole.
    struct PlayerStats
    {
        uint32_t health = 450;
        uint32_t maxHealth = 500;
        uint32_t freeCapacity = 15000;
        uint32_t totalCapacity = 200000;
        uint64_t experience = 4200;
        uint16_t level = 12;
        uint8_t levelPercent = 40;
        // Rates 0 to 4, and rate 0 as the decimal of the versions that send
        // one.
        std::array<uint16_t, 5> experienceRates = {100, 50, 150, 0, 75};
        double decimalRate = 1.5;
        uint32_t mana = 90;
        uint32_t maxMana = 120;
        uint8_t magicLevel = 5;
        uint8_t baseMagicLevel = 4;
        uint8_t magicLevelPercent = 30;
        uint8_t soul = 100;
        uint16_t stamina = 2520;
        uint16_t baseSpeed = 220;
        uint16_t regenerationTime = 300;
        uint16_t offlineTrainingTime = 720;
        uint16_t experienceBoostTime = 3600;
        bool canBuyExperienceBoost = false;
        uint32_t manaShield = 10;
        uint32_t maxManaShield = 20;
    };
    ServerMessageWriter& playerStats(const PlayerStats& stats);
    // 0xA1. Percents whole (the newer sheet sends hundredths).
    struct PlayerSkill
    {
        uint16_t level = 0;
        uint16_t baseLevel = 0;
        uint8_t percent = 0;
    };
    struct PlayerSkills
    {
        uint16_t magicLevel = 70;
        uint16_t baseMagicLevel = 65;
        uint8_t magicLevelPercent = 45;
        // Skills 0 to 16: the first seven with a percent, the others without.
        std::array<PlayerSkill, 17> skills = {{{10, 9, 1}, {11, 10, 2}, {12, 11, 3}, {13, 12, 4}, {14, 13, 5}, {15, 14, 6}, {16, 15, 7},
            {107, 7}, {108, 8}, {109, 9}, {110, 10}, {111, 11}, {112, 12}, {113, 13}, {114, 14}, {115, 15}, {116, 16}}};
        uint32_t totalCapacity = 400000;
        uint32_t baseCapacity = 390000;
        // With feature 127 the capacities come once more.
        uint32_t combatTotalCapacity = 410000;
        uint32_t combatBaseCapacity = 395000;
        uint16_t flatDamageHealing = 33;
        uint16_t attackValue = 48;
        uint8_t attackElement = 2;
        double convertedDamage = 0.25;
        uint8_t convertedDamageElement = 3;
        std::array<double, 5> imbuements = {0.1, 0.2, 0.3, 0.4, 0.5};
        // The defense's words in the message's order (the third only from
        // client version 1500) and its two decimals.
        std::array<uint16_t, 4> defenseWords = {20, 21, 22, 23};
        std::array<double, 2> defenseDecimals = {0.05, 0.06};
        // Element and value, as many pairs as there are.
        std::vector<std::pair<uint8_t, double>> absorbValues = {{1, 0.1}, {4, 0.25}};
        std::array<double, 3> forgeBonuses = {0.01, 0.02, 0.03};
    };
    ServerMessageWriter& playerSkills(const PlayerSkills& skills);
    // 0x28: the type with feature 70; the penalty with feature 4, of a
    // death of type 0.
    ServerMessageWriter& death(uint8_t type, uint8_t penalty);
    // 0x2A.
    ServerMessageWriter& supplyStashAvailability(bool available);
    // 0x5E: a and b and the flag only for kind 0; kind 1 has two bytes.
    ServerMessageWriter& passiveData(uint8_t kind, uint32_t a = 0, uint32_t b = 0, bool flag = false);
    // 0x75.
    ServerMessageWriter& takeScreenshot(uint8_t type);
    // 0x9C: the status from client version 860.
    ServerMessageWriter& blessings(uint16_t blessings, uint8_t status);
    // 0xA2: as wide as the version has them.
    ServerMessageWriter& playerStates(uint64_t states);
    // 0xA3: the sequence with feature 32.
    ServerMessageWriter& cancelAttack(uint32_t sequence);
    // 0xB5, 0xB6, 0xB8.
    ServerMessageWriter& cancelWalk(uint8_t direction);
    ServerMessageWriter& walkWait(uint16_t milliseconds);
    ServerMessageWriter& openPvpSituations(uint8_t count);
    // 0xEE: four bytes of value for types 30 to 33, else eight.
    ServerMessageWriter& resourceBalance(uint8_t type, uint64_t value);
    // 0xF2: from client version 1291 the flag, and the coins unless it is 0.
    ServerMessageWriter& storeCoins(bool flag, uint32_t coins, uint32_t transferableCoins);
    // The messages the scripts hear of and nothing else keeps.
    ServerMessageWriter& weaponProficiencyExperience(uint16_t itemId, uint32_t experience, bool flag);
    ServerMessageWriter& inspectionState(uint32_t a, uint8_t b);
    ServerMessageWriter& closeNpcTrade();
    ServerMessageWriter& closeTrade();
    ServerMessageWriter& closeForgeWindows();
    // One byte of id without feature 91.
    ServerMessageWriter& spellCooldown(uint16_t spellId, uint32_t milliseconds);
    ServerMessageWriter& spellGroupCooldown(uint8_t group, uint32_t milliseconds);
    ServerMessageWriter& multiUseCooldown(uint32_t milliseconds);
    ServerMessageWriter& ruleViolationChannel(uint16_t channelId);
    // From client version 1200 the message holds two positions, no name.
    ServerMessageWriter& ruleViolationRemove(std::string_view name);
    ServerMessageWriter& ruleViolationCancel(std::string_view name);
    ServerMessageWriter& openOwnPrivateChannel(uint16_t channelId, std::string_view name);
    ServerMessageWriter& closeChannel(uint16_t channelId);
    ServerMessageWriter& supplyTracker(uint16_t itemId);
    ServerMessageWriter& tutorialHint(uint8_t hintId);
    ServerMessageWriter& dailyRewardCollectionState(uint8_t state);
    ServerMessageWriter& storeError(uint8_t errorType, std::string_view message);
    // With feature 97 the message is one double word.
    ServerMessageWriter& preyFreeRerolls(uint8_t slot, uint16_t value);
    ServerMessageWriter& preyTimeLeft(uint8_t slot, uint16_t timeLeft);
    // From protocol version 1230 a and b, and four fields more.
    ServerMessageWriter& preyRerollPrice(uint32_t price, uint8_t a, uint8_t b);
    ServerMessageWriter& storeOfferDescription(uint32_t offerId, std::string_view description);
    ServerMessageWriter& closeImbuementWindow();
    ServerMessageWriter& worldTime(uint8_t hour, uint8_t minute);

    std::string take();
    // The buffer as the connection's first message: before client version
    // 1405, with feature 61, behind the word of its size (or of the size
    // given, to write a wrong one). From 1405 the byte that leads it is the
    // padding count of its frame, which the framing writes: the first
    // message comes before XTEA is on, and only deciphering takes the count
    // off.
    std::string takeFirstMessage(std::optional<uint16_t> sizeWord = std::nullopt);

private:
    // The talk and VIP block's own fields.
    uint8_t modeByte(uint8_t mode) const;
    ServerMessageWriter& mapPosition(const MapPosition& at);
    ServerMessageWriter& vipDetails(const Vip& vip);
    ServerMessageWriter& vipGroupIds(const Vip& vip);
    ServerMessageWriter& effectId(uint16_t id);
    ServerMessageWriter& listedMissile(uint8_t kind, uint16_t id, int8_t dx, int8_t dy, uint8_t sourceKind);
    // A field of 16 bits where wide, else of 8 (the item messages).
    ServerMessageWriter& narrowOrWide(uint16_t value, bool wide);

    ServerMessageWriter& creatureCommonPart(const CreatureFields& creature, bool isNew);
    // A proficiency's fields after its opcode.
    ServerMessageWriter& proficiencyFields(const WeaponProficiency& proficiency);

    const GameProfile& m_profile;
    std::string m_buffer;
};
