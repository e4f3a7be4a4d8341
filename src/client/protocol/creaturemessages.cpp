/*
 * Applies the server's creature updates to creatures already on the map. registerIn binds the
 * parsers to their opcodes; most parsers read an id and the new values, find the creature through
 * messageCreature and call one setter. Moves start from a mapped reference instead, and full
 * creature data goes to CreatureReader, which may also create a creature. The two mark parsers ask
 * the scripts through shouldShowFrames before they draw a square, while mark effects go through
 * addCreatureMarkEffect.
 */
#include "creaturemessages.h"

#include "creaturereader.h"
#include "gamecallbacks.h"
#include "opcodetable.h"
#include "outfitreader.h"
#include "thingreader.h"

#include <client/assets/light.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/things/creature.h>
#include <client/things/effect.h>
#include <client/things/localplayer.h>
#include <framework/core/color.h>
#include <framework/core/direction.h>
#include <framework/core/logger.h>
#include <framework/core/position.h>
#include <framework/lua/luainterface.h>
#include <framework/net/inputmessage.h>

#include <array>
#include <vector>

namespace {

// 0x8B's kinds.
constexpr uint8_t kFullCreatureData = 0;
constexpr uint8_t kFirstVocationData = 11;
constexpr uint8_t kLastVocationData = 13;
constexpr uint8_t kIconListData = 14;

constexpr uint16_t kBaseSpeedVersion = 1059;
constexpr int kMostTrappers = 8;

// 0x93's types, and the version from which every type carries its value.
constexpr uint8_t kHideSquaresMark = 0;
constexpr uint8_t kTimedSquareMark = 1;
constexpr uint8_t kStaticSquareMark = 2;
constexpr uint8_t kMarkEffectType = 3;
constexpr uint16_t kMarkValueVersion = 1076;

// The magic effects of the mark types 1 to 6.
constexpr std::array<uint16_t, 7> kMarkEffects = {0, 304, 305, 306, 309, 307, 308};

// The map returns a plain ThingPtr, so the isCreature test must come before the static cast. Null
// stands both for an unknown id and for a thing that is no creature.
CreaturePtr mapCreature(uint32_t id)
{
    const ThingPtr thing = g_map.getCreatureById(id);
    return thing && thing->isCreature() ? std::static_pointer_cast<Creature>(thing) : nullptr;
}

// The creature a message names, or none, traced under the parser's name.
CreaturePtr messageCreature(uint32_t id, const char* parser)
{
    CreaturePtr creature = mapCreature(id);
    if (!creature)
        g_logger.debug("ProtocolGame::{}: could not get creature with id {}", parser, id);
    return creature;
}

Color staticSquareColor(uint8_t value)
{
    return value == 0 ? Color::black : Color::from8bit(value, 1.0f);
}

}

namespace CreatureMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0x35, parseDetachEffect);
    table.set(0x38, parseCreatureTyping);
    table.set(0x6D, parseCreatureMove);
    // This opcode and the next have a second meaning from client version 1281, so they are set for
    // the other form only.
    table.set(0x86, OpcodeTable::Form::Otherwise, parseCreatureMark);
    table.set(0x87, OpcodeTable::Form::Otherwise, parseTrappers);
    table.set(0x8B, parseCreatureData);
    table.set(0x8C, parseCreatureHealth);
    table.set(0x8D, parseCreatureLight);
    table.set(0x8E, parseCreatureOutfit);
    table.set(0x8F, parseCreatureSpeed);
    table.set(0x90, parseCreatureSkulls);
    table.set(0x91, parseCreatureShields);
    table.set(0x92, parseCreatureUnpass);
    table.set(0x93, parseCreaturesMark);
    table.set(0x94, parsePlayerHelpers);
    table.set(0x95, parseCreatureType);
}

void parseCreatureMove(ProtocolGame& /*protocol*/, InputMessage& message)
{
    const ThingPtr thing = ThingReader::getMappedThing(message);
    // The position is read before the thing is tested, so a failed lookup still uses up the whole
    // message.
    const Position newPosition = ThingReader::getPosition(message);
    if (!thing || !thing->isCreature()) {
        g_logger.traceError("ProtocolGame::parseCreatureMove: no creature found to move");
        return;
    }
    // The creature has to leave its old tile before it is added to the new one. If the removal
    // fails the move stops here, as adding it anyway could leave it in two places.
    if (!g_map.removeThing(thing)) {
        g_logger.traceError("ProtocolGame::parseCreatureMove: unable to remove creature");
        return;
    }
    // The appear hook reads it: a step to a neighbour walks.
    static_cast<Creature&>(*thing).setAllowAppearWalk(true);
    g_map.addThing(thing, newPosition, -1);
}

void parseCreatureData(ProtocolGame& protocol, InputMessage& message)
{
    const uint32_t id = message.getU32();
    const uint8_t kind = message.getU8();
    // The result is dropped: this call is made only for its debug line. Kind 0 finds or makes its
    // creature in the reader, and kinds 11 to 13 look it up again below.
    messageCreature(id, "parseCreatureData");
    if (kind == kFullCreatureData) {
        // What the reader makes or updates stays on the map.
        CreatureReader::getCreature(protocol, message);
    } else if (kind >= kFirstVocationData && kind <= kLastVocationData) {
        // The three vocation kinds are handled alike. The byte is taken before the lookup, so an
        // unknown creature does not leave it in the stream.
        const uint8_t vocation = message.getU8();
        if (const CreaturePtr creature = mapCreature(id))
            creature->setVocation(vocation);
    } else if (kind == kIconListData) {
        CreatureReader::addCreatureIcon(message, id);
    }
}

void parseCreatureSpeed(ProtocolGame& /*protocol*/, InputMessage& message)
{
    const uint32_t id = message.getU32();
    // At client version 1058 one uint16 follows the id, at 1059 two, with the base speed first.
    // The 0 used for a missing base speed makes the last test below skip the setter.
    const uint16_t baseSpeed = g_game.getClientVersion() >= kBaseSpeedVersion ? message.getU16() : 0;
    const uint16_t speed = message.getU16();
    const CreaturePtr creature = messageCreature(id, "parseCreatureSpeed");
    if (!creature)
        return;
    creature->setSpeed(speed);
    if (baseSpeed != 0)
        creature->setBaseSpeed(baseSpeed);
}

void parseTrappers(ProtocolGame& /*protocol*/, InputMessage& message)
{
    // The count byte sizes the vector, and the loop then reads one id for each element: a count of
    // 3 takes 12 more bytes, a count of 0 none.
    std::vector<uint32_t> ids(message.getU8());
    for (uint32_t& id : ids)
        id = message.getU32();
    if (ids.size() > kMostTrappers)
        g_logger.traceError("ProtocolGame::parseTrappers: too many trappers");
    for (const uint32_t id : ids)
        messageCreature(id, "parseTrappers");
}

void parseDetachEffect(ProtocolGame& /*protocol*/, InputMessage& message)
{
    const uint32_t id = message.getU32();
    const uint16_t effectId = message.getU16();
    if (const CreaturePtr creature = messageCreature(id, "parseDetachEffect"))
        creature->detachEffectById(effectId);
}

void parseCreatureTyping(ProtocolGame& /*protocol*/, InputMessage& message)
{
    const uint32_t id = message.getU32();
    const bool typing = message.getU8() != 0;
    if (const CreaturePtr creature = messageCreature(id, "parseCreatureTyping"))
        creature->setTyping(typing);
}

void parseCreatureHealth(ProtocolGame& /*protocol*/, InputMessage& message)
{
    const uint32_t id = message.getU32();
    const uint8_t percent = message.getU8();
    if (const CreaturePtr creature = messageCreature(id, "parseCreatureHealth"))
        creature->setHealthPercent(percent);
}

void parseCreatureLight(ProtocolGame& /*protocol*/, InputMessage& message)
{
    const uint32_t id = message.getU32();
    Light light;
    light.intensity = message.getU8();
    light.color = message.getU8();
    if (const CreaturePtr creature = messageCreature(id, "parseCreatureLight"))
        creature->setLight(light);
}

void parseCreatureOutfit(ProtocolGame& /*protocol*/, InputMessage& message)
{
    const uint32_t id = message.getU32();
    // The second argument asks for the mount part too, which this message carries; without it
    // those bytes would stay unread.
    const Outfit outfit = OutfitReader::getOutfit(message, true);
    if (const CreaturePtr creature = messageCreature(id, "parseCreatureOutfit"))
        creature->setOutfit(outfit);
}

void parseCreatureSkulls(ProtocolGame& /*protocol*/, InputMessage& message)
{
    const uint32_t id = message.getU32();
    const uint8_t skull = message.getU8();
    if (const CreaturePtr creature = messageCreature(id, "parseCreatureSkulls"))
        creature->setSkull(skull);
}

void parseCreatureShields(ProtocolGame& /*protocol*/, InputMessage& message)
{
    const uint32_t id = message.getU32();
    const uint8_t shield = message.getU8();
    if (const CreaturePtr creature = messageCreature(id, "parseCreatureShields"))
        creature->setShield(shield);
}

void parseCreatureUnpass(ProtocolGame& /*protocol*/, InputMessage& message)
{
    const uint32_t id = message.getU32();
    // The wire byte says that the creature blocks the way, so it is inverted: 0 gives passable
    // true, 1 gives false.
    const bool passable = message.getU8() == 0;
    if (const CreaturePtr creature = messageCreature(id, "parseCreatureUnpass"))
        creature->setPassable(passable);
}

void parsePlayerHelpers(ProtocolGame& /*protocol*/, InputMessage& message)
{
    const uint32_t id = message.getU32();
    const uint16_t helpers = message.getU16();
    // The creature serves only as a condition. The callback receives the helper count but not
    // whose it is.
    if (messageCreature(id, "parsePlayerHelpers"))
        GameCallbacks::raise("onPlayerHelpersUpdate", helpers);
}

void parseCreatureType(ProtocolGame& /*protocol*/, InputMessage& message)
{
    const uint32_t id = message.getU32();
    const uint8_t type = message.getU8();
    if (const CreaturePtr creature = messageCreature(id, "parseCreatureType"))
        creature->setType(type);
}

void parseCreatureMark(ProtocolGame& /*protocol*/, InputMessage& message)
{
    const uint32_t id = message.getU32();
    const uint8_t colour = message.getU8();
    const CreaturePtr creature = messageCreature(id, "parseCreatureMark");
    // The null test comes first, so no script is called for an unknown creature.
    if (creature && shouldShowFrames(creature))
        creature->addTimedSquare(colour);
}

void parseCreaturesMark(ProtocolGame& /*protocol*/, InputMessage& message)
{
    const uint32_t id = message.getU32();
    const uint8_t type = message.getU8();
    const bool everyValue = g_game.getClientVersion() >= kMarkValueVersion;
    const bool hasValue = everyValue || type == kTimedSquareMark || type == kMarkEffectType;
    // Below version 1076, type 5 has no value byte and gives value 5, while type 1 followed by 200
    // gives 200. From 1076 on, type 5 followed by 200 gives 200 as well.
    const uint8_t value = hasValue ? message.getU8() : type;
    const CreaturePtr creature = messageCreature(id, "parseCreaturesMark");
    if (!creature)
        return;
    // Tested before the version split because type 3 means the same in both layouts. It does not
    // depend on shouldShowFrames.
    if (type == kMarkEffectType) {
        addCreatureMarkEffect(creature, value);
    } else if (!everyValue) {
        // In this layout types 0 and 2 have no special meaning: they draw timed squares with the
        // values 0 and 2.
        if (shouldShowFrames(creature))
            creature->addTimedSquare(value);
    } else if (type == kHideSquaresMark) {
        // Hiding does not ask the scripts, so squares drawn earlier can still be cleared after
        // frames have been turned off.
        creature->hideTimedSquare();
        creature->hideStaticSquare();
    } else if (shouldShowFrames(creature)) {
        if (type == kStaticSquareMark)
            creature->showStaticSquare(staticSquareColor(value));
        else
            creature->addTimedSquare(value);
    }
}

bool shouldShowFrames(const CreaturePtr& creature)
{
    if (!creature)
        return false;
    // The script is not told which creature is meant; only whether it is a player decides which
    // function is called. The results stay on the Lua stack and their number is returned.
    const int results = g_lua.luaCallGlobalField("g_game", creature->isPlayer() ? "shouldShowPvpFrames" : "shouldShowCombatFrames");
    // No result counts as yes, and there is nothing to pop.
    if (results == 0)
        return true;
    // Only the top result is looked at, and it must be read before the pop. A nil or a number
    // shows the frames; only an explicit false hides them.
    const bool show = !g_lua.isBoolean(-1) || g_lua.toBoolean(-1);
    // Pops every result, not just the one tested, or each call would leave values behind on the
    // stack.
    g_lua.pop(results);
    return show;
}

void addCreatureMarkEffect(const CreaturePtr& creature, uint8_t markType)
{
    // Entry 0 of the table is a filler that lets the mark type serve as the index. With seven
    // entries the highest type let through is 6.
    if (!creature || markType == 0 || markType >= kMarkEffects.size())
        return;
    const LocalPlayerPtr player = g_game.getLocalPlayer();
    // The creature is not null here, so the comparison also fails when there is no attacked
    // creature.
    if (!player || creature != g_game.getAttackingCreature())
        return;
    const uint16_t effectId = kMarkEffects[markType];
    // An effect id must lie below the number of effect types: 309 needs at least 310 of them.
    if (effectId >= g_things.getThingTypes(ThingCategoryEffect).size())
        return;
    const auto effect = std::make_shared<Effect>();
    effect->setId(effectId);
    // Drawn toward the side of the creature that faces the player.
    uint8_t column = 0;
    uint8_t row = 0;
    // Fills column and row, which then select the fixed pattern. The player's position goes first;
    // swapping the two would turn the direction round.
    getDirectionOffset(getDirectionFromPos(player->getPosition(), creature->getPosition()), column, row);
    effect->setFixedPattern(column, row);
    g_map.addThing(effect, creature->getPosition(), -1);
}

}
