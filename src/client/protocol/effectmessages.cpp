#include "effectmessages.h"

#include "opcodetable.h"
#include "serversoundtarget.h"
#include "thingreader.h"

#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/map/tile.h>
#include <client/things/animatedtext.h>
#include <client/things/effect.h>
#include <client/things/missile.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/core/position.h>
#include <framework/net/inputmessage.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr uint16_t kEffectListVersion = 1203;
// Up to this client version the single effect's id is one less.
constexpr uint16_t kLastShiftedEffectIdVersion = 750;
constexpr uint32_t kLootHighlightEffect = 252;

enum EffectListEntry : uint8_t {
    EndOfList = 0,
    MagicEffectEntry = 3,
    MissileFromPosition = 4,
    MissileToPosition = 5,
    SoundEntry = 6,
    SecondarySoundEntry = 7,
};
// What a secondary sound of the list plays with, whatever its first byte.
constexpr uint8_t kSecondarySoundVolume = 2;

bool isTypeId(uint32_t id, ThingCategory category)
{
    return id > 0 && id < g_things.getThingTypes(category).size();
}

uint16_t readEffectId(InputMessage& message)
{
    return g_game.getFeature(Zmb::GameWideEffectIds) ? message.getU16() : message.getU8();
}

uint8_t readSourceKind(InputMessage& message)
{
    return g_game.getFeature(Zmb::GameEffectSource) ? message.getU8() : 0;
}

void showMagicEffect(uint32_t id, uint8_t sourceKind, const Position& position)
{
    if (id == kLootHighlightEffect) {
        g_map.addMagicEffectAt(position);
        return;
    }
    if (!isTypeId(id, ThingCategoryEffect)) {
        g_logger.traceError(fmt::format("invalid effect id {}", id));
        return;
    }
    const auto effect = std::make_shared<Effect>();
    effect->setId(id);
    effect->setSourceKind(sourceKind);
    g_map.addThing(effect, position, -1);
}

// Filed at its start, whichever end the message names: a missile is drawn
// from its position along its path.
void launchMissile(uint16_t id, uint8_t sourceKind, const Position& from, const Position& to)
{
    const auto missile = std::make_shared<Missile>();
    missile->setId(id);
    missile->setSourceKind(sourceKind);
    missile->setPath(from, to);
    g_map.addThing(missile, from, -1);
}

void readListedMissile(InputMessage& message, uint8_t kind, const Position& position)
{
    const uint16_t id = readEffectId(message);
    const auto dx = static_cast<int8_t>(message.getU8());
    const auto dy = static_cast<int8_t>(message.getU8());
    const uint8_t sourceKind = readSourceKind(message);
    if (!isTypeId(id, ThingCategoryMissile))
        throw stdext::exception("invalid missile id {}", id);
    const Position offset(position.x + dx, position.y + dy, position.z);
    if (kind == MissileFromPosition)
        launchMissile(id, sourceKind, position, offset);
    else
        launchMissile(id, sourceKind, offset, position);
}

void readListEntry(InputMessage& message, uint8_t kind, const Position& position)
{
    switch (kind) {
    case MagicEffectEntry: {
        const uint16_t id = readEffectId(message);
        showMagicEffect(id, readSourceKind(message), position);
        break;
    }
    case MissileFromPosition:
    case MissileToPosition: readListedMissile(message, kind, position); break;
    case SoundEntry: {
        const uint8_t source = message.getU8();
        serverSoundTarget().playSoundEffect(source, message.getU16(), position);
        break;
    }
    case SecondarySoundEntry: {
        message.getU8();
        const uint8_t source = message.getU8();
        serverSoundTarget().playSoundEffectWithVolume(kSecondarySoundVolume, source, message.getU16(), position);
        break;
    }
    default: message.getU8(); break;
    }
}

void readEffectList(InputMessage& message)
{
    const Position position = ThingReader::getPosition(message);
    for (uint8_t kind = message.getU8(); kind != EndOfList; kind = message.getU8())
        readListEntry(message, kind, position);
}

void readSingleEffect(InputMessage& message)
{
    const Position position = ThingReader::getPosition(message);
    uint32_t id = g_game.getFeature(Zmb::GameWideMagicEffectIds) ? message.getU16() : message.getU8();
    if (g_game.getClientVersion() <= kLastShiftedEffectIdVersion)
        ++id;
    showMagicEffect(id, 0, position);
}

void removeFirstEffect(const Position& position, uint16_t id)
{
    const TilePtr tile = g_map.getTile(position);
    if (!tile)
        return;
    const std::vector<EffectPtr>& effects = tile->getEffects();
    const auto found = std::find_if(effects.begin(), effects.end(), [id](const EffectPtr& effect) { return effect->getId() == id; });
    if (found == effects.end())
        return;
    // Held here: the removal changes the list it lies in.
    const EffectPtr effect = *found;
    g_map.removeThing(effect);
}

}

namespace EffectMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0x83, parseMagicEffect);
    table.set(0x84, OpcodeTable::Form::WhenTested, parseRemoveMagicEffect);
    table.set(0x84, OpcodeTable::Form::Otherwise, parseAnimatedText);
    table.set(0x85, OpcodeTable::Form::Otherwise, parseDistanceMissile);
}

void parseMagicEffect(ProtocolGame&, InputMessage& message)
{
    if (g_game.getProtocolVersion() >= kEffectListVersion)
        readEffectList(message);
    else
        readSingleEffect(message);
}

void parseRemoveMagicEffect(ProtocolGame&, InputMessage& message)
{
    const Position position = ThingReader::getPosition(message);
    const uint16_t id = readEffectId(message);
    if (id == kLootHighlightEffect)
        g_map.removeMagicEffectAt(position);
    else if (isTypeId(id, ThingCategoryEffect))
        removeFirstEffect(position, id);
    else
        g_logger.warning("[ProtocolGame::parseRemoveMagicEffect] - Invalid effectId type {}", id);
}

void parseAnimatedText(ProtocolGame&, InputMessage& message)
{
    const Position position = ThingReader::getPosition(message);
    const uint8_t colour = message.getU8();
    const std::string text = message.getString();
    g_map.addAnimatedText(std::make_shared<AnimatedText>(text, colour), position);
}

void parseDistanceMissile(ProtocolGame&, InputMessage& message)
{
    const Position from = ThingReader::getPosition(message);
    const Position to = ThingReader::getPosition(message);
    const uint16_t id = g_game.getFeature(Zmb::GameWideMissileIds) ? message.getU16() : message.getU8();
    if (!isTypeId(id, ThingCategoryMissile)) {
        g_logger.traceError(fmt::format("invalid missile id {}", id));
        return;
    }
    launchMissile(id, 0, from, to);
}

}
