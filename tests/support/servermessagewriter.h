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
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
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
    // The windows the server opens (trade, inspection, the text and list
    // editors, the outfit window, dialogs) and the small flag and state
    // messages, each in the fields that the profile's version and features
    // give it.
    //
    // 0x7A: the text with feature 5 and the header from client version
    // 1281, which the client drops; the count 16-bit from client version
    // 900.
    struct NpcTradeEntry
    {
        uint16_t id = 0;
        uint8_t countOrSubType = 0;
        std::string name;
        std::array<uint32_t, 3> values{};
    };
    ServerMessageWriter& npcTrade(const std::vector<NpcTradeEntry>& entries);
    // 0x7B: the money below client version 1281 (64-bit with feature 98),
    // the count 16-bit from client version 1334, each amount 16-bit with
    // feature 39.
    struct GoodsEntry
    {
        uint16_t id = 0;
        uint16_t amount = 0;
    };
    ServerMessageWriter& playerGoods(uint64_t money, const std::vector<GoodsEntry>& goods);
    // 0x7D and 0x7E.
    ServerMessageWriter& ownTrade(std::string_view name, const std::vector<ItemFields>& items);
    ServerMessageWriter& counterTrade(std::string_view name, const std::vector<ItemFields>& items);
    // 0x76 of kind 1, the outfit without its mount part and with feature
    // 118 its wings, aura, effect and shader after it; and of any other
    // kind.
    using Descriptions = std::vector<std::pair<std::string, std::string>>;
    struct InspectedItem
    {
        uint8_t slot = 0;
        std::string name;
        ItemFields item;
        std::vector<uint16_t> imbuements;
        Descriptions descriptions;
    };
    struct CharacterInspection
    {
        uint8_t windowByte = 0;
        uint32_t id = 0;
        std::vector<InspectedItem> items;
        std::string playerName;
        OutfitFields outfit;
        Descriptions descriptions;
    };
    ServerMessageWriter& characterInspection(const CharacterInspection& inspection);
    struct ItemInspection
    {
        uint8_t kind = 0;
        uint8_t windowByte = 0;
        uint32_t id = 0;
        std::string name;
        ItemFields item;
        std::vector<uint16_t> imbuements;
        Descriptions descriptions;
    };
    ServerMessageWriter& itemInspection(const ItemInspection& inspection);
    // 0x96: the whole item from client version 1010 or with feature 101,
    // else its id; a byte from client version 1281; the date with feature
    // 51.
    struct EditText
    {
        uint32_t windowId = 0;
        ItemFields item;
        uint16_t maxLength = 0;
        std::string text;
        std::string writer;
        std::string date;
    };
    ServerMessageWriter& editText(const EditText& edit);
    // 0x97.
    ServerMessageWriter& editList(uint8_t doorId, uint32_t windowId, std::string_view text);
    // 0xC8. With feature 49 the outfits by name (each with a mode from
    // client version 1281 or with feature 142, and the value for mode 1),
    // else the range from the first to the last look type; the counts
    // 16-bit from client version 1281.
    struct WindowOutfit
    {
        uint16_t lookType = 0;
        std::string name;
        uint8_t addons = 0;
        uint8_t mode = 0;
        uint32_t value = 0;
    };
    // A mount or a familiar: the value goes for mode 1 (a mount's mode from
    // client version 1281).
    struct WindowMount
    {
        uint16_t id = 0;
        std::string name;
        uint8_t mode = 0;
        uint32_t value = 0;
    };
    using WindowEntries = std::vector<std::pair<uint16_t, std::string>>;
    struct OutfitWindow
    {
        OutfitFields current;
        uint16_t familiar = 0;
        std::vector<WindowOutfit> outfits;
        uint16_t firstLookType = 0;
        uint16_t lastLookType = 0;
        std::vector<WindowMount> mounts;
        std::vector<WindowMount> familiars;
        WindowEntries wings;
        WindowEntries auras;
        WindowEntries effects;
        WindowEntries shaders;
    };
    ServerMessageWriter& outfitWindow(const OutfitWindow& window);
    // 0xFA: the button bytes in the wire's order.
    using DialogOptions = std::vector<std::pair<uint8_t, std::string>>;
    struct ModalDialog
    {
        uint32_t id = 0;
        std::string title;
        std::string message;
        DialogOptions buttons;
        DialogOptions choices;
        uint8_t firstByte = 0;
        uint8_t secondByte = 0;
        uint8_t priority = 0;
    };
    ServerMessageWriter& modalDialog(const ModalDialog& dialog);
    // 0xCA.
    ServerMessageWriter& exivaOptions(const std::array<uint8_t, 6>& flags, const std::array<std::vector<std::string>, 4>& lists);
    // 0x9B: the nine bytes from premium to the amulet, in the wire's order.
    struct Blessing
    {
        uint16_t bit = 0;
        uint8_t held = 0;
        uint8_t store = 0;
    };
    struct BlessLog
    {
        uint32_t time = 0;
        uint8_t colour = 0;
        std::string text;
    };
    struct BlessDialog
    {
        std::vector<Blessing> blessings;
        std::array<uint8_t, 9> bytes{};
        std::vector<BlessLog> logs;
    };
    ServerMessageWriter& blessDialog(const BlessDialog& dialog);
    // 0xC1: the value only for kinds 0 to 2.
    ServerMessageWriter& harmonyAndSerene(uint8_t kind, uint8_t value);
    // 0xDD: the remove byte with feature 38.
    ServerMessageWriter& automapFlag(const Position& position, uint8_t icon, std::string_view description, bool remove);
    // 0xC0: from client version 1332 both ids of an entry; below it the
    // second alone, then the assignments when there are any to send.
    struct QuickLootEntry
    {
        uint8_t category = 0;
        uint16_t firstId = 0;
        uint16_t secondId = 0;
    };
    using QuickLootAssignments = std::vector<std::pair<uint8_t, uint16_t>>;
    ServerMessageWriter& quickLootContainers(
        bool flag, const std::vector<QuickLootEntry>& entries, const std::optional<QuickLootAssignments>& assignments = std::nullopt);
    // 0xA9.
    ServerMessageWriter& restingAreaState(uint8_t a, uint8_t b, std::string_view message);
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
    // The store and the market, in the forms of the profile's version: the
    // store's split at client version 1291, the market's at 1281. The writer
    // knows no thing types, so a market item says whether its type is
    // classified.
    //
    // 0xDF: a zero flag without balances; else the balances of resource
    // types 90 and 91, from 1281 of 92, with feature 92 of 93.
    using StoreBalances = std::array<uint32_t, 4>;
    ServerMessageWriter& storeCoinBalance(const std::optional<StoreBalances>& balances);
    struct StoreCategoryFields
    {
        std::string name;
        uint8_t state = 0;
        std::vector<std::string> icons;
        std::string parent;
    };
    // 0xFB: up to 1100 the balance body first; the state with feature 74.
    ServerMessageWriter& storeCategories(
        const std::vector<StoreCategoryFields>& categories, const std::optional<StoreBalances>& balances = std::nullopt);
    // 0xFC. From 1291 an offer's purchases; below, its products (the texts).
    struct StoreSubOfferFields
    {
        uint32_t id = 0;
        uint16_t count = 0;
        uint32_t price = 0;
        uint8_t coinType = 0;
        // 1 is disabled, with its reasons: texts below 1300, else ids.
        uint8_t disabled = 0;
        std::vector<uint16_t> reasonIds;
        uint8_t state = 0;
        uint32_t validUntil = 0;
        uint32_t basePrice = 0;
        std::string name;
        std::string description;
        std::vector<std::string> icons;
        std::string parent;
    };
    struct StoreOfferFields
    {
        std::string name;
        std::vector<StoreSubOfferFields> subOffers;
        // 0 icon, 1 mount, 2 outfit, 3 item, 4 outfit by sex; from 1291.
        uint8_t type = 0;
        std::string icon;
        uint16_t mountId = 0;
        uint16_t outfitId = 0;
        uint16_t itemId = 0;
        uint8_t sex = 0;
        uint16_t maleOutfitId = 0;
        uint16_t femaleOutfitId = 0;
        std::array<uint8_t, 4> colours{};
        uint8_t tryOnType = 0;
        // Below 1311 a text in its place.
        uint16_t collection = 0;
        uint16_t popularityScore = 0;
        uint32_t newUntil = 0;
        bool configurable = false;
        uint16_t products = 0;
        // Below 1291: the newer fields go, these come (the base price and
        // new-until for state 2 with feature 74 from 1097, the reason with
        // feature 74), and the icons' last is the offer's icon.
        uint32_t id = 0;
        std::string description;
        uint32_t price = 0;
        uint8_t state = 0;
        uint32_t basePrice = 0;
        uint8_t disabled = 0;
        std::string disabledReason;
        std::vector<std::string> icons;
    };
    struct StoreHomeOfferFields
    {
        std::string name;
        uint8_t unknownByte = 0;
        uint32_t id = 0;
        uint16_t unknownU16 = 0;
        uint32_t price = 0;
        uint8_t coinType = 0;
        // 1 is disabled, with a reason: a text below 1300, else an index.
        uint8_t disabled = 0;
        uint16_t disabledReasonIndex = 0;
        uint8_t unknownByte2 = 0;
        // 0 icon, 1 mount, 2 outfit by sex id, 3 item.
        uint8_t type = 0;
        std::string icon;
        uint16_t mountClientId = 0;
        uint16_t itemType = 0;
        uint16_t sexId = 0;
        std::array<uint8_t, 4> outfit{};
        uint8_t tryOnType = 0;
        uint16_t collection = 0;
        uint16_t popularityScore = 0;
        uint32_t newUntil = 0;
        uint8_t userConfiguration = 0;
        uint16_t productsCapacity = 0;
    };
    struct StoreBannerFields
    {
        std::string image;
        uint8_t bannerType = 0;
        uint32_t offerId = 0;
        uint8_t unknownByte1 = 0;
        uint8_t unknownByte2 = 0;
    };
    // From 1291 "Home" writes its home offers, banners and delay, any other
    // page its offers and "Search" its flag; below, every page its offers.
    struct StorePageFields
    {
        std::string categoryName;
        uint32_t redirectId = 0;
        std::vector<std::string> menuFilter;
        std::string skipped;
        // From 1310.
        std::vector<std::string> disableReasons;
        std::vector<StoreOfferFields> offers;
        std::vector<StoreHomeOfferFields> homeOffers;
        std::vector<StoreBannerFields> banners;
        uint8_t bannerDelay = 0;
        bool tooManyResults = false;
    };
    ServerMessageWriter& storeOffers(const StorePageFields& page);
    // 0xFD: the pages from 1097; an entry's coin kind from 1291.
    struct StoreHistoryFields
    {
        uint32_t value = 0;
        uint8_t kind = 0;
        int32_t amount = 0;
        uint8_t coinKind = 0;
        std::string text;
    };
    ServerMessageWriter& storeHistory(uint32_t page, uint32_t pageCount, const std::vector<StoreHistoryFields>& entries);
    // 0xFE: the coins below 1291.
    ServerMessageWriter& storePurchase(std::string_view message, uint32_t coins, uint32_t transferableCoins);
    // A market item; its tier goes from 1281 for a classified type.
    struct MarketItemFields
    {
        uint16_t id = 0;
        bool classified = false;
        uint8_t tier = 0;
    };
    struct MarketDepotItem
    {
        MarketItemFields item;
        uint16_t count = 0;
    };
    // 0xF6: below 1281 the balance (four bytes up to 980, else eight) and,
    // below 950, the vocation.
    ServerMessageWriter& marketEnter(uint64_t balance, uint8_t vocation, uint8_t offers, const std::vector<MarketDepotItem>& items);
    struct MarketStatisticFields
    {
        uint32_t transactions = 0;
        // Four bytes each below 1281.
        std::array<uint64_t, 3> prices{};
    };
    // 0xF8: the descriptions of the version's slots by number, a slot
    // without one empty, and slot 16 only with feature 110.
    struct MarketDetailFields
    {
        MarketItemFields item;
        std::map<int, std::string> descriptions;
        std::vector<MarketStatisticFields> purchases;
        std::vector<MarketStatisticFields> sales;
    };
    ServerMessageWriter& marketDetail(const MarketDetailFields& detail);
    // An offer's item, state and player name go by the browse id.
    struct MarketOfferFields
    {
        uint32_t timestamp = 0;
        uint16_t counter = 0;
        MarketItemFields item;
        uint16_t amount = 0;
        uint64_t price = 0;
        uint8_t state = 0;
        std::string playerName;
    };
    // 0xF9: the browse of an item (from 1281 kind 3 with the item), or of a
    // special id (from 1281 a kind byte).
    struct MarketBrowseFields
    {
        std::optional<MarketItemFields> item;
        uint16_t special = 0;
        std::vector<MarketOfferFields> buyOffers;
        std::vector<MarketOfferFields> sellOffers;
    };
    ServerMessageWriter& marketBrowse(const MarketBrowseFields& browse);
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

    // The forge, the bosstiary, the highscores, the boss cooldowns, the
    // rewards and the server's errors, each in the fields that the
    // profile's version and features give it. The forge's configuration,
    // window and result are the messages of 0x86, 0x87 and 0x8A from client
    // version 1281 only (std::logic_error before it).
    struct ForgePrice
    {
        uint8_t tier = 0;
        uint64_t price = 0;
    };
    struct ForgeClassPrices
    {
        uint8_t classId = 0;
        std::vector<ForgePrice> tiers;
    };
    // 0x86: with feature 93 the grades and the rules, without it the bytes
    // a server sends in their place (11, 13 from client version 1316, 2
    // more with 119); with 119 the convergence's prices and dust values;
    // the dust limits 16-bit from 1316 (else their low bytes).
    struct ForgeConfig
    {
        std::vector<ForgeClassPrices> classPrices = {{1, {{1, 5000000}, {2, 12000000000}}}, {2, {}}};
        // Tier and exalted cores.
        std::vector<std::pair<uint8_t, uint8_t>> fusionGrades = {{1, 1}, {2, 3}};
        std::vector<ForgePrice> convergenceFusionPrices = {{1, 20000000}};
        std::vector<ForgePrice> convergenceTransferPrices = {{2, 30000000}, {3, 40000000}};
        uint8_t dustPercent = 50;
        uint8_t dustToSliver = 3;
        uint8_t sliverToCore = 50;
        uint8_t dustPercentUpgrade = 75;
        uint16_t maxDustLevel = 100;
        uint16_t maxDustCap = 225;
        uint8_t normalDustFusion = 110;
        uint8_t convergenceDustFusion = 130;
        uint8_t normalDustTransfer = 120;
        uint8_t convergenceDustTransfer = 160;
        uint8_t fusionChanceBase = 50;
        uint8_t fusionChanceImproved = 15;
        uint8_t fusionReduceTierLoss = 45;
    };
    ServerMessageWriter& forgeData(const ForgeConfig& config);
    // 0x87: a receiver's tier is not sent; a fusion item goes behind a byte
    // of 0.
    struct ForgeItem
    {
        uint16_t id = 0;
        uint8_t tier = 0;
        uint16_t count = 0;
    };
    struct ForgeTransfer
    {
        std::vector<ForgeItem> donors;
        std::vector<ForgeItem> receivers;
    };
    struct ForgeWindow
    {
        std::vector<ForgeItem> fusionItems;
        std::vector<std::vector<ForgeItem>> convergenceFusion;
        std::vector<ForgeTransfer> transfers;
        std::vector<ForgeTransfer> convergenceTransfers;
        uint16_t dustLevel = 0;
    };
    ServerMessageWriter& openForge(const ForgeWindow& window);
    // 0x88.
    struct ForgeHistoryLine
    {
        uint32_t createdAt = 0;
        uint8_t actionType = 0;
        std::string description;
        uint8_t bonus = 0;
    };
    ServerMessageWriter& forgeHistory(uint16_t page, uint16_t lastPage, const std::vector<ForgeHistoryLine>& lines);
    // 0x8A: the byte after the right tier is `bonus` (for action 1 a byte
    // the client drops, nothing after it); the core count follows bonus 2,
    // the bonus item bonuses 4 to 8.
    struct ForgeResult
    {
        uint8_t actionType = 0;
        uint8_t convergence = 0;
        uint8_t success = 1;
        uint16_t leftItemId = 3079;
        uint8_t leftTier = 1;
        uint16_t rightItemId = 3079;
        uint8_t rightTier = 1;
        uint8_t bonus = 0;
        uint8_t coreCount = 0;
        uint16_t bonusItemId = 0;
        uint8_t bonusTier = 0;
    };
    ServerMessageWriter& forgeResult(const ForgeResult& result);
    // 0x73: the tracker byte with feature 97 or from client version 1320,
    // a block after each entry with 97.
    struct BosstiaryRace
    {
        uint32_t raceId = 0;
        uint8_t category = 0;
        uint32_t kills = 0;
        uint8_t trackerActive = 0;
    };
    ServerMessageWriter& bosstiary(const std::vector<BosstiaryRace>& races);
    // 0x62: a slot's boss goes when the slot is unlocked and its id is not
    // 0 (nor 1500, but for today's slot); the block after a slot with
    // feature 97 when its flag is not 0, its flag with 97 always.
    struct BosstiarySlotBoss
    {
        uint8_t race = 1;
        uint32_t killCount = 250;
        uint16_t lootBonus = 125;
        uint8_t killBonus = 2;
        uint8_t raceRepeat = 0;
        uint32_t removePrice = 150000;
        uint8_t inactive = 0;
    };
    struct BosstiarySlot
    {
        bool unlocked = false;
        uint32_t bossId = 0;
        BosstiarySlotBoss boss;
        uint8_t extraFlag = 0;
    };
    struct BosstiarySlots
    {
        uint32_t playerPoints = 1200;
        uint32_t totalPointsNextBonus = 1500;
        uint16_t currentBonus = 25;
        uint16_t nextBonus = 30;
        BosstiarySlot slotOne;
        BosstiarySlot slotTwo;
        BosstiarySlot todaySlot;
        bool bossesUnlocked = false;
        // Boss id and race.
        std::vector<std::pair<uint32_t, uint8_t>> unlockedBosses;
    };
    ServerMessageWriter& bosstiarySlots(const BosstiarySlots& slots);
    // 0x61: eighteen words.
    ServerMessageWriter& droppedWordBlock();
    // 0xBD: race id and time.
    ServerMessageWriter& bossCooldowns(const std::vector<std::pair<uint32_t, uint64_t>>& cooldowns);
    // 0xB1 as highscores: the first list as sent, its first element
    // included.
    struct HighscoreRow
    {
        uint32_t rank = 1;
        std::string name = "Aldric";
        std::string title;
        uint8_t vocation = 4;
        std::string world = "Morvane";
        uint16_t level = 300;
        uint8_t highlighted = 0;
        uint64_t points = 5000000000;
    };
    struct Highscores
    {
        uint8_t flag = 0;
        std::string firstText = "Morvane";
        std::string secondText = "All";
        uint8_t firstByte = 1;
        uint8_t secondByte = 2;
        std::vector<std::pair<uint32_t, std::string>> firstList = {{0, "All Worlds"}, {7, "Morvane"}};
        std::vector<std::pair<uint8_t, std::string>> secondList = {{1, "Experience"}, {6, "Magic Level"}};
        uint16_t firstWord = 3;
        uint16_t secondWord = 12;
        std::vector<HighscoreRow> entries = {{}};
        uint32_t lastValue = 1700000000;
    };
    ServerMessageWriter& highscores(const Highscores& highscores);
    // 0xE2: with d not 0 the message and the flag, x only when the flag is
    // not 0; with d 0 w, y and x.
    struct RewardWall
    {
        uint8_t a = 1;
        uint32_t b = 3600;
        uint8_t c = 2;
        uint8_t d = 0;
        std::string message;
        uint8_t flag = 0;
        uint16_t x = 0;
        uint32_t y = 0;
        uint16_t z = 7;
        uint8_t w = 0;
    };
    ServerMessageWriter& rewardWall(const RewardWall& wall);
    // 0xE4: each bundle item with the fields of its type (1: id, name and
    // count, 2: count, 3: the id's word, any other nothing).
    struct DailyRewardChoice
    {
        uint16_t itemId = 0;
        std::string name;
        uint32_t weight = 0;
    };
    struct DailyRewardBundled
    {
        uint8_t type = 1;
        uint16_t itemId = 0;
        std::string name;
        uint8_t count = 0;
    };
    // The choices with redeem mode 1, the bundle with mode 2.
    struct DailyRewardDay
    {
        uint8_t redeemMode = 0;
        uint8_t itemsToSelect = 0;
        std::vector<DailyRewardChoice> choices;
        std::vector<DailyRewardBundled> bundle;
    };
    struct DailyRewards
    {
        // Each day's free reward, then its premium one.
        std::vector<std::pair<DailyRewardDay, DailyRewardDay>> days;
        // Name and id.
        std::vector<std::pair<std::string, uint8_t>> bonuses;
        uint8_t maxUnlockableDragons = 0;
    };
    ServerMessageWriter& dailyRewards(const DailyRewards& rewards);
    // 0xE5.
    struct RewardHistoryLine
    {
        uint32_t value = 0;
        uint8_t flag = 0;
        std::string text;
        uint16_t second = 0;
    };
    ServerMessageWriter& rewardHistory(const std::vector<RewardHistoryLine>& lines);
    // 0xED.
    ServerMessageWriter& serverError(uint8_t code, std::string_view text);

    // The quest log and tracker, the trackers and analyzers, the bestiary
    // and the character cyclopedia, each in the fields that the profile's
    // version and features give it.
    //
    // 0xF0.
    struct QuestLogEntry
    {
        uint16_t id = 0;
        std::string name;
        uint8_t completed = 0;
    };
    ServerMessageWriter& questLog(const std::vector<QuestLogEntry>& quests);
    // 0xF1: each entry's id from client version 1200.
    struct QuestLineEntry
    {
        uint16_t id = 0;
        std::string name;
        std::string description;
    };
    ServerMessageWriter& questLine(uint16_t questId, const std::vector<QuestLineEntry>& entries);
    // 0xD0 of kind 1, each entry's b from client version 1410; of kind 0,
    // b and the first text from 1410; and a kind alone.
    struct QuestTrackerEntry
    {
        uint16_t a = 0;
        uint16_t b = 0;
        std::string first;
        std::string second;
        std::string third;
    };
    ServerMessageWriter& questTrackerList(uint8_t value, const std::vector<QuestTrackerEntry>& entries);
    ServerMessageWriter& questTrackerUpdate(const QuestTrackerEntry& entry);
    ServerMessageWriter& questTrackerKind(uint8_t kind);
    // 0xB9: the kind from client version 1320 or with feature 107.
    struct CyclopediaTrackerEntry
    {
        uint16_t a = 0;
        uint32_t b = 0;
        uint16_t c = 0;
        uint16_t d = 0;
        uint16_t e = 0;
        uint8_t f = 0;
    };
    ServerMessageWriter& cyclopediaTracker(uint8_t kind, const std::vector<CyclopediaTrackerEntry>& entries);
    // 0xD1: the outfit without its mount part; an item with contents is a
    // container, written as its id and the list of its contents, nested as
    // deep as the fields go; any other its id, count, a word and a text.
    struct KilledItem
    {
        uint16_t id = 0;
        uint8_t count = 0;
        std::optional<std::vector<KilledItem>> contents;
    };
    ServerMessageWriter& killTracker(std::string_view name, const OutfitFields& outfit, const std::vector<KilledItem>& items);
    // 0x5D: a slot without a value is free.
    struct TrackedImbuement
    {
        std::string name;
        uint16_t iconId = 0;
        uint32_t duration = 0;
        uint8_t state = 0;
    };
    struct TrackedItem
    {
        uint8_t slot = 0;
        ItemFields item;
        std::vector<std::optional<TrackedImbuement>> slots;
    };
    ServerMessageWriter& imbuementTracker(const std::vector<TrackedItem>& items);
    // 0xCC: the element for kinds 1 and 2, the name for kind 2.
    ServerMessageWriter& impactTracker(uint8_t kind, uint32_t amount, uint8_t element = 0, std::string_view name = {});
    // 0x2B: the names behind a byte of 1, none behind a byte of 0.
    struct PartyMember
    {
        uint32_t id = 0;
        uint8_t highlight = 0;
        uint64_t loot = 0;
        uint64_t supply = 0;
        uint64_t damage = 0;
        uint64_t healing = 0;
    };
    struct PartyAnalyzer
    {
        uint32_t a = 0;
        uint32_t b = 0;
        uint8_t type = 0;
        std::vector<PartyMember> members;
        std::optional<std::vector<std::pair<uint32_t, std::string>>> names;
    };
    ServerMessageWriter& partyAnalyzer(const PartyAnalyzer& analyzer);
    // 0xD5.
    struct BestiaryClass
    {
        std::string name;
        uint16_t count = 0;
        uint16_t unlocked = 0;
    };
    ServerMessageWriter& bestiaryRaces(const std::vector<BestiaryClass>& classes);
    // 0xD6: the occurrence of a creature whose level is not 0; its bonus,
    // and the value after the list, from client version 1340.
    struct BestiaryCreature
    {
        uint16_t id = 0;
        uint8_t level = 0;
        uint8_t occurrence = 0;
        uint16_t bonus = 0;
    };
    ServerMessageWriter& bestiaryOverview(std::string_view className, const std::vector<BestiaryCreature>& creatures, uint16_t value);
    // 0xD7: the bonus and points from client version 1340; a loot entry's
    // name and amount when its id is not 0; the details above level 1, the
    // combat and location above level 2, and below client version 1410 the
    // tail above level 3 (a byte and a double word after a flag of 1, a
    // byte after one of 0).
    struct BestiaryLoot
    {
        uint16_t itemId = 0;
        uint8_t difficulty = 0;
        uint8_t specialEvent = 0;
        std::string name;
        uint8_t amount = 0;
    };
    struct BestiaryPage
    {
        uint16_t id = 0;
        std::string className = "Mammal";
        uint8_t level = 1;
        uint16_t bonus = 0;
        uint16_t points = 0;
        uint32_t kills = 0;
        uint16_t thirdDifficulty = 0;
        uint16_t secondUnlock = 0;
        uint16_t lastProgress = 0;
        uint8_t difficulty = 0;
        uint8_t occurrence = 0;
        std::vector<BestiaryLoot> loot;
        uint16_t charmValue = 0;
        uint8_t attackMode = 0;
        uint32_t maxHealth = 0;
        uint32_t experience = 0;
        uint16_t speed = 0;
        uint16_t armor = 0;
        double mitigation = 0.0;
        std::vector<std::pair<uint8_t, uint16_t>> combat;
        std::string location;
        uint8_t tailFlag = 0;
    };
    ServerMessageWriter& bestiaryMonster(const BestiaryPage& page);
    // 0xD8: below client version 1410 the points, each charm's name,
    // description and price, its assignment byte when unlocked (the race
    // and cost after one not 0) and a byte when locked, a byte after the
    // charms and the finished races in words; from 1410 the reset cost,
    // each charm's tier, the race and cost of an unlocked one, the free
    // slots and the finished races in double words.
    struct BestiaryCharm
    {
        uint8_t id = 0;
        std::string name;
        std::string description;
        uint16_t price = 0;
        uint8_t tier = 0;
        uint8_t unlocked = 0;
        uint8_t assigned = 0;
        uint16_t raceId = 0;
        uint32_t removeCost = 0;
    };
    struct BestiaryCharms
    {
        uint32_t points = 0;
        uint64_t resetCost = 0;
        std::vector<BestiaryCharm> charms;
        uint8_t freeSlots = 0;
        std::vector<uint32_t> finished;
    };
    ServerMessageWriter& bestiaryCharms(const BestiaryCharms& charms);
    // 0xDA: the kind and an error byte; a page of its own for each kind.
    ServerMessageWriter& cyclopediaError(uint8_t kind, uint8_t error);
    // Kind 0: a second byte with feature 92.
    ServerMessageWriter& cyclopediaBaseInformation(const OutfitFields& outfit);
    // Kind 1: a double word after the base gain with feature 92.
    struct CyclopediaSkill
    {
        uint16_t level = 0;
        uint16_t base = 0;
        uint16_t percent = 0;
    };
    struct CyclopediaGeneralStats
    {
        uint64_t experience = 0;
        uint16_t level = 0;
        uint8_t levelPercent = 0;
        // The sixteen words and double words from the base gain to the free
        // capacity, in the message's order and widths.
        uint16_t baseExpGain = 0;
        std::array<uint16_t, 4> bonuses{};
        uint8_t canBuyXpBoost = 0;
        std::array<uint32_t, 4> healthAndMana{};
        uint8_t soul = 0;
        std::array<uint16_t, 5> staminaToSpeed{};
        std::array<uint32_t, 3> capacities{};
        std::array<uint16_t, 4> magicLevels{};
        std::array<CyclopediaSkill, 7> skills{};
        std::vector<std::pair<uint8_t, uint16_t>> pairs;
    };
    ServerMessageWriter& cyclopediaGeneralStats(const CyclopediaGeneralStats& stats);
    // Kind 2: of the skills 7 to 16, by index, 7 to 12 with feature 76 (10
    // and 12 with 109) and 13 to 15 with feature 126 (16 from client
    // version 1332).
    struct CyclopediaCombatStats
    {
        std::array<uint16_t, 10> skills = {107, 108, 109, 110, 111, 112, 113, 114, 115, 116};
        std::array<uint16_t, 5> listed{};
        uint8_t blessings = 0;
        uint16_t maxHitChance = 0;
        uint8_t element = 0;
        uint8_t elementDamage = 0;
        uint8_t elementType = 0;
        uint16_t armor = 0;
        uint16_t defense = 0;
        double mitigation = 0.0;
        std::vector<std::pair<uint8_t, uint16_t>> elements;
        std::vector<std::pair<uint16_t, uint16_t>> pairs;
    };
    ServerMessageWriter& cyclopediaCombatStats(const CyclopediaCombatStats& stats);
    // Kinds 3 and 4.
    ServerMessageWriter& cyclopediaRecentDeaths(const std::vector<std::pair<uint32_t, std::string>>& deaths);
    struct CyclopediaKill
    {
        uint32_t time = 0;
        std::string description;
        uint8_t status = 0;
    };
    ServerMessageWriter& cyclopediaRecentKills(const std::vector<CyclopediaKill>& kills);
    // Kind 5: the texts and grade only for kind 1.
    struct CyclopediaAchievement
    {
        uint16_t id = 0;
        uint32_t value = 0;
        uint8_t kind = 0;
        std::string name;
        std::string description;
        uint8_t grade = 0;
    };
    ServerMessageWriter& cyclopediaAchievements(uint16_t a, uint16_t b, const std::vector<CyclopediaAchievement>& achievements);
    // Kind 6: inventory, store, stash, depot and inbox.
    struct SummaryItem
    {
        uint16_t id = 0;
        uint8_t tier = 0;
        uint32_t amount = 0;
        std::string name;
    };
    ServerMessageWriter& cyclopediaItemSummary(const std::array<std::vector<SummaryItem>, 5>& lists);
    // Kind 7: the colours after a list that is not empty.
    struct OwnedLook
    {
        uint16_t id = 0;
        std::string name;
        uint8_t addons = 0;
        uint8_t type = 0;
        uint32_t current = 0;
    };
    struct CyclopediaAppearances
    {
        std::vector<OwnedLook> outfits;
        std::array<uint8_t, 4> colours{};
        std::vector<OwnedLook> mounts;
        std::array<uint8_t, 4> mountColours{};
        std::vector<OwnedLook> familiars;
    };
    ServerMessageWriter& cyclopediaAppearances(const CyclopediaAppearances& appearances);
    // Kind 8: the third flag from client version 1521.
    struct CyclopediaStoreSummary
    {
        uint32_t a = 0;
        uint32_t b = 0;
        std::vector<std::pair<std::string, uint8_t>> entries;
        uint8_t c1 = 0;
        uint8_t c2 = 0;
        uint8_t flag3 = 0;
        uint8_t c4 = 0;
        uint8_t flag5 = 0;
        uint8_t c6 = 0;
        std::vector<uint8_t> first;
        std::vector<uint8_t> second;
        std::vector<std::tuple<uint16_t, std::string, uint8_t>> third;
    };
    ServerMessageWriter& cyclopediaStoreSummary(const CyclopediaStoreSummary& summary);
    // Kind 9: a byte, then the body of a character's inspection (its window
    // byte and id are not sent).
    ServerMessageWriter& cyclopediaInspection(uint8_t byte, const CharacterInspection& inspection);
    // Kind 10.
    ServerMessageWriter& cyclopediaBadges(
        const std::array<uint8_t, 3>& bytes, std::string_view text, const std::vector<std::pair<uint32_t, std::string>>& badges);
    // Kind 11.
    struct CyclopediaTitle
    {
        uint8_t id = 0;
        std::string name;
        std::string description;
        uint8_t fourth = 0;
        uint8_t fifth = 0;
    };
    ServerMessageWriter& cyclopediaTitles(uint8_t current, const std::vector<CyclopediaTitle>& titles);
    // Kind 13: extended at client version 860 and from 1510 (the two flat
    // values, two more perfect shot words, the tail); `doubles` are the
    // others of the page's first run in order, the one dropped after the
    // onslaught's among them.
    struct CyclopediaOffenceStats
    {
        std::array<double, 25> doubles{};
        double critChanceFlat = 0.0;
        double critDamageFlat = 0.0;
        std::array<uint16_t, 7> perfectShot{};
        // Flat damage and its base, the dropped word, attack, flat
        // modifier, damage.
        std::array<uint16_t, 6> weaponWords{};
        uint8_t skillType = 0;
        uint16_t skillLevel = 0;
        uint16_t skillModifier = 0;
        uint8_t element = 0;
        double elementDamage = 0.0;
        uint8_t elementType = 0;
        std::vector<double> accuracy;
    };
    ServerMessageWriter& cyclopediaOffenceStats(const CyclopediaOffenceStats& stats);
    // Kind 14: the word after the armor at client version 860, from 1500
    // or with feature 130; a resistance's element and value for kind 4.
    struct CyclopediaResistance
    {
        uint8_t kind = 4;
        uint8_t element = 0;
        double value = 0.0;
    };
    struct CyclopediaDefenceStats
    {
        // Dodge total, base, bonus, the dropped one and the wheel.
        std::array<double, 5> dodge{};
        uint32_t shieldCapacity = 0;
        uint16_t shieldFlat = 0;
        double shieldPercent = 0.0;
        uint16_t reflect = 0;
        uint16_t armor = 0;
        uint16_t defense = 0;
        uint16_t defenseEquipment = 0;
        uint8_t skillType = 0;
        uint16_t shielding = 0;
        uint16_t wheel = 0;
        std::array<double, 6> mitigation{};
        std::vector<CyclopediaResistance> resistances;
    };
    ServerMessageWriter& cyclopediaDefenceStats(const CyclopediaDefenceStats& stats);
    // Kind 15: three more bytes when extended, as kind 13.
    struct CyclopediaMiscStats
    {
        // Momentum's four, the dropped one, dodge's four, reflection's
        // three.
        std::array<double, 12> doubles{};
        uint8_t haveBlesses = 0;
        uint8_t totalBlesses = 0;
        std::vector<std::pair<uint16_t, uint32_t>> concoctions;
    };
    ServerMessageWriter& cyclopediaMiscStats(const CyclopediaMiscStats& stats);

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
    // The parts of the forge's, the bosstiary's and the rewards' messages.
    ServerMessageWriter& forgePrices(const std::vector<ForgePrice>& prices);
    ServerMessageWriter& forgeItem(const ForgeItem& item);
    ServerMessageWriter& forgeTransfers(const std::vector<ForgeTransfer>& transfers);
    ServerMessageWriter& bosstiaryExtraBlock();
    ServerMessageWriter& bosstiarySlot(const BosstiarySlot& slot, bool noBossAt1500);
    ServerMessageWriter& dailyRewardDay(const DailyRewardDay& day);
    // The parts of the quest, tracker, bestiary and cyclopedia messages.
    ServerMessageWriter& characterInspectionBody(const CharacterInspection& inspection);
    ServerMessageWriter& killedItems(const std::vector<KilledItem>& items);
    ServerMessageWriter& cyclopediaPage(uint8_t kind);
    ServerMessageWriter& ownedLooks(const std::vector<OwnedLook>& looks, bool withAddons);

    ServerMessageWriter& creatureCommonPart(const CreatureFields& creature, bool isNew);

    // The store and market block's own fields.
    ServerMessageWriter& storeStrings(const std::vector<std::string>& texts);
    ServerMessageWriter& storeBalanceBody(const std::optional<StoreBalances>& balances);
    ServerMessageWriter& storeSubOffer(const StoreSubOfferFields& subOffer);
    ServerMessageWriter& storeOffer(const StoreOfferFields& offer);
    ServerMessageWriter& olderStoreOffer(const StoreOfferFields& offer);
    ServerMessageWriter& storeHomeOffer(const StoreHomeOfferFields& offer);
    ServerMessageWriter& marketItem(const MarketItemFields& item);
    ServerMessageWriter& marketPrice(uint64_t price);
    ServerMessageWriter& marketOffer(const MarketOfferFields& offer, uint16_t browseId);
    // A proficiency's fields after its opcode.
    ServerMessageWriter& proficiencyFields(const WeaponProficiency& proficiency);

    const GameProfile& m_profile;
    std::string m_buffer;
};
