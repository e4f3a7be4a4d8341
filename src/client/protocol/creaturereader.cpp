/*
 * Reads creatures from the message stream in their three forms: new, known and turn. getCreature
 * picks the form; new and known ones share readCommonPart, which collects the version- and
 * feature-dependent fields into a CommonPart, and applyCommonPart, which then calls the setters.
 * Keeping the two apart lets a message be read to its end even when there is no creature to apply
 * it to. The order of the reads is the wire layout and must not change. Icon lists and paperdolls
 * can also be read on their own.
 */
#include "creaturereader.h"

#include "outfitreader.h"
#include "protocolgame.h"

#include <client/assets/light.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/things/attachedeffect.h>
#include <client/things/attachedeffectmanager.h>
#include <client/things/effectalphasource.h>
#include <client/things/localplayer.h>
#include <client/things/monster.h>
#include <client/things/npc.h>
#include <client/things/paperdoll.h>
#include <client/things/paperdollmanager.h>
#include <client/things/player.h>
#include <framework/core/color.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/net/inputmessage.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace {

// The creature kinds of the wire.
enum CreatureKind : uint8_t {
    KindPlayer = 0,
    KindMonster = 1,
    KindNpc = 2,
    // On the wire this is a summon of any player; readMaster turns it into kind 4 when its master
    // is not the local player.
    KindOwnSummon = 3,
    KindOtherSummon = 4,
    // The highest kind accepted. It is built as a monster, while anything above it yields no
    // creature.
    KindLastValid = 5,
};

// Only this value hides the static square; any other mark, 0 included, is shown as a colour.
constexpr uint8_t kHiddenSquareMark = 255;
// A paperdoll's slot byte that keeps the slot of its definition.
constexpr uint8_t kDefinitionSlot = 255;
// The attached-effect transparency kinds of the effect alpha source.
constexpr uint8_t kOwnAlphaKind = 1;
constexpr uint8_t kOtherPlayerAlphaKind = 2;
constexpr uint8_t kCreatureAlphaKind = 3;

bool creatureFeature(Zmb::GameFeature feature)
{
    return g_game.getFeature(feature);
}

uint16_t creatureClientVersion()
{
    return g_game.getClientVersion();
}

CreaturePtr knownCreature(uint32_t id)
{
    const ThingPtr thing = g_map.getCreatureById(id);
    return thing && thing->isCreature() ? std::static_pointer_cast<Creature>(thing) : nullptr;
}

// Gives 0 while there is no local player, so a summon with a nonzero master then counts as
// somebody else's.
uint32_t localPlayerId(ProtocolGame& protocol)
{
    const LocalPlayerPtr& player = protocol.getLocalPlayer();
    return player ? player->getId() : 0;
}

// Before client version 910 the id's range tells the kind.
uint8_t kindOfId(uint32_t id)
{
    // Players lie from 2^28 up to 2^30, monsters from there up to 2^31, upper ends excluded. So
    // 0x10000001 is a player, 0x40000001 a monster and 0x80000001 an NPC, as is any id below 2^28.
    constexpr uint32_t kFirstPlayerId = 1u << 28;
    constexpr uint32_t kFirstMonsterId = 1u << 30;
    constexpr uint32_t kPastMonsterIds = 1u << 31;
    if (id >= kFirstPlayerId && id < kFirstMonsterId)
        return KindPlayer;
    if (id >= kFirstMonsterId && id < kPastMonsterIds)
        return KindMonster;
    return KindNpc;
}

// Kind 3 is followed by its master; another player's summon becomes kind 4.
uint32_t readMaster(ProtocolGame& protocol, InputMessage& message, uint8_t& kind)
{
    const uint32_t master = message.getU32();
    if (master != localPlayerId(protocol))
        kind = KindOtherSummon;
    return master;
}

// Only a space starts a new word: "orc-king of doom" becomes "Orc-king Of Doom". The cast to
// unsigned char is needed because std::toupper is undefined for most negative values, which a
// plain char may hold.
std::string capitaliseWords(std::string name)
{
    bool startOfWord = true;
    for (char& letter : name) {
        if (startOfWord)
            letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        startOfWord = letter == ' ';
    }
    return name;
}

CreaturePtr makeCreatureOfKind(uint8_t kind)
{
    CreaturePtr creature;
    switch (kind) {
    case KindPlayer: creature = Player::create(); break;
    case KindNpc: creature = Npc::create(); break;
    case KindMonster:
    case KindOwnSummon:
    case KindOtherSummon:
    case KindLastValid: creature = Monster::create(); break;
    default: g_logger.error("ProtocolGame::getCreature: creature type is invalid"); return nullptr;
    }
    // Runs before readNew sets the id and name, so a script handler cannot rely on either yet.
    creature->callLuaField("onCreate");
    return creature;
}

// Matches by id or, while the player's own id is still 0, by the name of a player-kind creature.
// The name arrives here already capitalised when that feature is on.
bool describesLocalPlayer(const LocalPlayerPtr& player, uint32_t id, uint8_t kind, const std::string& name)
{
    if (!player)
        return false;
    return id == player->getId() || (kind == KindPlayer && player->getId() == 0 && name == player->getName());
}

// The fields of the common part, read before any is applied.
struct CommonPart
{
    uint8_t health = 0;
    uint8_t direction = 0;
    Outfit outfit;
    Light light;
    uint16_t speed = 0;
    // An empty optional means the message has no such field and the creature keeps what it has. A
    // list that was sent but is empty replaces the old one.
    std::optional<std::vector<Creature::Icon>> icons;
    uint8_t skull = 0;
    uint8_t shield = 0;
    uint8_t emblem = 0;
    uint8_t kind = 0;
    std::optional<uint32_t> master;
    std::optional<uint8_t> vocation;
    uint8_t icon = 0;
    std::optional<uint8_t> mark;
    bool passable = false;
    std::vector<PaperdollPtr> paperdolls;
    std::string shader;
    std::optional<std::vector<uint16_t>> attachedEffects;
};

// Each icon takes four bytes, so a count of 2 is followed by 8 bytes.
std::vector<Creature::Icon> readIconList(InputMessage& message)
{
    std::vector<Creature::Icon> icons(message.getU8());
    for (Creature::Icon& icon : icons) {
        const uint8_t iconByte = message.getU8();
        const uint8_t group = message.getU8();
        const uint16_t number = message.getU16();
        icon = {iconByte, group, number};
    }
    return icons;
}

// Each condition must match what the server writes, since a single field read too many or too few
// garbles everything after it. isNew matters only for the emblem.
CommonPart readCommonPart(ProtocolGame& protocol, InputMessage& message, bool isNew)
{
    const uint16_t clientVersion = creatureClientVersion();
    CommonPart part;
    part.health = message.getU8();
    part.direction = message.getU8();
    part.outfit = OutfitReader::getOutfit(message, true);
    part.light.intensity = message.getU8();
    part.light.color = message.getU8();
    part.speed = message.getU16();
    if (clientVersion >= 1281)
        part.icons = readIconList(message);
    part.skull = message.getU8();
    part.shield = message.getU8();
    if (isNew && creatureFeature(Zmb::GameCreatureEmblems))
        part.emblem = message.getU8();
    if (creatureFeature(Zmb::GameThingMarks))
        part.kind = message.getU8();
    if (clientVersion >= 1281) {
        // The kind read just above decides what follows: a master for kind 3, a vocation for kind
        // 0, nothing for the others. readMaster may change part.kind to 4, and that is the type
        // applied later.
        if (part.kind == KindOwnSummon)
            part.master = readMaster(protocol, message, part.kind);
        else if (part.kind == KindPlayer)
            part.vocation = message.getU8();
    }
    if (creatureFeature(Zmb::GameCreatureIcons))
        part.icon = message.getU8();
    if (creatureFeature(Zmb::GameThingMarks)) {
        part.mark = message.getU8();
        // These two bytes are read only to get past them.
        if (clientVersion < 1281)
            message.getU16();
    }
    if (clientVersion >= 1281)
        message.getU8();
    // Inverted, as the byte says that the creature blocks. Below version 854 there is no byte and
    // passable stays false.
    if (clientVersion >= 854)
        part.passable = message.getU8() == 0;
    if (creatureFeature(Zmb::GamePaperdolls)) {
        // An entry without a registered definition is still read in full and comes back as null,
        // which applyCommonPart skips.
        const uint8_t count = message.getU8();
        for (int i = 0; i < count; ++i)
            part.paperdolls.push_back(CreatureReader::readPaperdoll(message));
    }
    if (creatureFeature(Zmb::GameCreatureShaders))
        part.shader = message.getString();
    if (creatureFeature(Zmb::GameCreatureAttachedEffects)) {
        std::vector<uint16_t> ids(message.getU8());
        for (uint16_t& effectId : ids)
            effectId = message.getU16();
        part.attachedEffects = std::move(ids);
    }
    return part;
}

// The server's list replaces the effects it sent before; those that
// scripts attached for good stay.
void replaceAttachedEffects(Creature& creature, const std::vector<uint16_t>& ids)
{
    // A copy, not a reference, because detachEffect changes the creature's own list while this
    // loop walks it.
    const AttachedEffectList before = creature.getAttachedEffects();
    for (const AttachedEffectPtr& effect : before) {
        if (!effect->isPermanent())
            creature.detachEffect(effect);
    }
    const float opacity = CreatureReader::attachedEffectOpacity(creature);
    for (const uint16_t id : ids) {
        // Fetched anew for each id, so effects attached earlier in the loop count too: the ids 7,
        // 7 attach one effect. A permanent effect with the same id also keeps the server's from
        // being added.
        const AttachedEffectList& held = creature.getAttachedEffects();
        if (std::any_of(held.begin(), held.end(), [id](const AttachedEffectPtr& effect) { return effect->getId() == id; }))
            continue;
        const AttachedEffectPtr effect = g_attachedEffects.getById(id);
        if (!effect)
            continue;
        // Marks the effect as the server's, so that the next list can remove it.
        effect->setPermanent(false);
        effect->setOpacity(opacity);
        creature.attachEffect(effect);
    }
}

void applyCommonPart(ProtocolGame& protocol, const CreaturePtr& creature, const CommonPart& part)
{
    // The icon list comes first on the wire.
    if (part.icons)
        creature->setIcons(*part.icons);
    creature->setHealthPercent(part.health);
    creature->turnTo(static_cast<Zmb::Direction>(part.direction));
    creature->setOutfit(part.outfit);
    creature->setSpeed(part.speed);
    creature->setSkull(part.skull);
    creature->setShield(part.shield);
    creature->setPassable(part.passable);
    creature->setLight(part.light);
    if (part.master)
        creature->setMasterId(*part.master);
    if (part.vocation)
        creature->setVocation(*part.vocation);
    // Without the marks feature there is no mark, and the square stays as it is.
    if (part.mark) {
        if (*part.mark == kHiddenSquareMark)
            creature->hideStaticSquare();
        else
            creature->showStaticSquare(Color::from8bit(*part.mark));
    }
    for (const PaperdollPtr& paperdoll : part.paperdolls) {
        if (paperdoll)
            creature->attachPaperdoll(paperdoll);
    }
    creature->setShader(part.shader);
    if (part.attachedEffects)
        replaceAttachedEffects(*creature, *part.attachedEffects);
    // For emblem, kind and icon, 0 also stands for a field that was not sent, so it leaves the
    // stored value alone.
    if (part.emblem != 0)
        creature->setEmblem(part.emblem);
    if (part.kind != 0)
        creature->setType(part.kind);
    if (part.icon != 0)
        creature->setIcon(part.icon);
    // Done last, so the local player counts as known only once it holds the state from this
    // message.
    if (creature == protocol.getLocalPlayer() && !protocol.getLocalPlayer()->isKnown())
        protocol.getLocalPlayer()->setKnown(true);
}

CreaturePtr readTurn(InputMessage& message)
{
    const uint32_t id = message.getU32();
    const CreaturePtr creature = knownCreature(id);
    if (!creature)
        g_logger.error("ProtocolGame::getCreature: invalid creature");
    const uint8_t direction = message.getU8();
    // Kept apart from the value: below version 953 passable is false merely because nothing was
    // read, and applying it would block every creature that turns.
    const bool readsPassable = creatureClientVersion() >= 953;
    const bool passable = readsPassable && message.getU8() == 0;
    if (creature) {
        creature->turnTo(static_cast<Zmb::Direction>(direction));
        if (readsPassable)
            creature->setPassable(passable);
    }
    return creature;
}

CreaturePtr readKnown(ProtocolGame& protocol, InputMessage& message)
{
    const uint32_t id = message.getU32();
    const CreaturePtr creature = knownCreature(id);
    if (!creature)
        g_logger.error("ProtocolGame::getCreature: server said that a creature is known, but it's not");
    // Read even for an unknown creature, because only reading finds where the part ends. The
    // caller then gets null, with the stream in step.
    const CommonPart part = readCommonPart(protocol, message, false);
    if (creature)
        applyCommonPart(protocol, creature, part);
    return creature;
}

CreaturePtr readNew(ProtocolGame& protocol, InputMessage& message)
{
    const uint32_t removeId = message.getU32();
    const uint32_t id = message.getU32();
    const uint16_t clientVersion = creatureClientVersion();
    // The kind is needed before the name, as kind 3 puts a master id between them from version
    // 1281 on.
    uint8_t kind = clientVersion >= 910 ? message.getU8() : kindOfId(id);
    uint32_t master = 0;
    if (clientVersion >= 1281 && kind == KindOwnSummon)
        master = readMaster(protocol, message, kind);
    std::string name = message.getString();
    if (creatureFeature(Zmb::GameFormatCreatureName) && !name.empty())
        name = capitaliseWords(std::move(name));
    // Everything is read before the map is touched, so the removal and the creation below see the
    // complete message.
    const CommonPart part = readCommonPart(protocol, message, true);

    CreaturePtr creature;
    // Equal ids refresh the creature already held under that id, if there is one. Different ids
    // mean that the creature under removeId leaves the map to make room.
    if (removeId == id)
        creature = knownCreature(id);
    else
        g_map.removeCreatureById(removeId);
    if (!creature) {
        const LocalPlayerPtr& player = protocol.getLocalPlayer();
        // The existing local player object is reused, so that the protocol and the map share one
        // object. An invalid kind gives null, and nothing is added.
        creature = describesLocalPlayer(player, id, kind, name) ? player : makeCreatureOfKind(kind);
    }
    if (creature) {
        // The id has to be set before addCreature because the map finds creatures by id. The
        // master is set even when it is 0, which clears one left on a reused creature.
        creature->setId(id);
        creature->setName(name);
        creature->setMasterId(master);
        g_map.addCreature(creature);
        applyCommonPart(protocol, creature, part);
    }
    return creature;
}

}

namespace CreatureReader {

CreaturePtr getCreature(ProtocolGame& protocol, InputMessage& message, uint16_t thingId)
{
    // A caller that has already read the form passes it in, so it is not read twice; 0 means it is
    // still in the message.
    if (thingId == 0)
        thingId = message.getU16();
    switch (thingId) {
    case kNewCreature: return readNew(protocol, message);
    case kKnownCreature: return readKnown(protocol, message);
    case kCreatureTurn: return readTurn(message);
    // The length of an unknown form cannot be known, so reading cannot go on. That is why this
    // throws, while an unknown creature id only gives null.
    default: throw stdext::exception("ProtocolGame::getCreature: invalid creature opcode");
    }
}

void addCreatureIcon(InputMessage& message, uint32_t creatureId)
{
    // Read before the lookup, so an unknown creature leaves no icon bytes behind.
    const std::vector<Creature::Icon> icons = readIconList(message);
    if (const CreaturePtr creature = knownCreature(creatureId))
        creature->setIcons(icons);
    else
        g_logger.debug("ProtocolGame::addCreatureIcon: could not get creature with id {}", creatureId);
}

float attachedEffectOpacity(const Creature& creature)
{
    uint8_t kind = kCreatureAlphaKind;
    // The local player is tested first, so that it gets its own alpha kind and not the one for
    // other players.
    if (creature.isLocalPlayer())
        kind = kOwnAlphaKind;
    else if (creature.isPlayer())
        kind = kOtherPlayerAlphaKind;
    return effectAlphaSource().getEffectAlpha(kind);
}

PaperdollPtr readPaperdoll(InputMessage& message)
{
    const uint16_t id = message.getU16();
    const uint8_t slot = message.getU8();
    uint8_t colours[5];
    for (uint8_t& colour : colours)
        colour = message.getU8();
    const std::string shader = message.getString();

    // Looked up only after all fields are read, so an unknown id does not upset the entries that
    // follow.
    const PaperdollPtr registered = g_paperdolls.getById(id);
    if (!registered)
        return nullptr;
    // The changes below go to a clone, so one creature's colours do not alter the registered
    // definition that others are copied from.
    PaperdollPtr copy = registered->clone();
    if (slot != kDefinitionSlot)
        copy->setSlot(slot);
    // Colour 0 keeps the definition's own. The bytes stand for the whole doll, head, body, legs
    // and feet in that order, so 0, 94, 0, 0, 0 recolours only the head.
    if (colours[0] != 0)
        copy->setColor(colours[0]);
    if (colours[1] != 0)
        copy->setHeadColor(colours[1]);
    if (colours[2] != 0)
        copy->setBodyColor(colours[2]);
    if (colours[3] != 0)
        copy->setLegsColor(colours[3]);
    if (colours[4] != 0)
        copy->setFeetColor(colours[4]);
    if (!shader.empty())
        copy->setShader(shader);
    return copy;
}

}
