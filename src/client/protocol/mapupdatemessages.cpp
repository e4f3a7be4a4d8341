#include "mapupdatemessages.h"

#include "gamecallbacks.h"
#include "mapdescriptionmessages.h"
#include "opcodetable.h"
#include "thingreader.h"

#include <client/assets/light.h>
#include <client/assets/outfitlightcasts.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/map/tile.h>
#include <client/map/view/mapviewgeometry.h>
#include <client/things/thing.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/core/position.h>
#include <framework/net/inputmessage.h>

#include <fmt/format.h>

namespace {

// The map's own placement rule.
constexpr int kPlacedByTheMap = -1;

// A map view draws its tiles at full size up to MapViewGeometry's
// kFullScaleLimit tiles a side, and for the widest such view (99 visible,
// 102 drawn) reads 102 columns and rows of the aware area. A wider range
// only makes every map description clean more tiles on every floor than a
// full-size view shows: 255 x 255 x 8 for 4 KB of message.
constexpr int kWidestAwareSide = MapViewGeometry::kFullScaleLimit + 2;

}

namespace MapUpdateMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0x33, parseMapChangeAwareRange);
    table.set(0x69, parseUpdateTile);
    table.set(0x6A, parseTileAddThing);
    table.set(0x6B, parseTileTransformThing);
    table.set(0x6C, parseTileRemoveThing);
    table.set(0x82, parseWorldLight);
}

void parseMapChangeAwareRange(ProtocolGame&, InputMessage& message)
{
    const uint8_t width = message.getU8();
    const uint8_t height = message.getU8();
    // In 8 bits a side of 0 would reach 255 tiles to the left or top.
    if (width == 0 || height == 0 || width > kWidestAwareSide || height > kWidestAwareSide)
        throw stdext::exception(fmt::format("ProtocolGame::parseMapChangeAwareRange: invalid aware range {}x{}", width, height));
    g_map.setAwareRange({.left = static_cast<uint8_t>((width - 1) / 2),
        .top = static_cast<uint8_t>((height - 1) / 2),
        .right = static_cast<uint8_t>(width / 2),
        .bottom = static_cast<uint8_t>(height / 2)});
    GameCallbacks::raise("onMapChangeAwareRange", width, height);
}

void parseUpdateTile(ProtocolGame& protocol, InputMessage& message)
{
    const Position position = ThingReader::getPosition(message);
    MapDescriptionMessages::setTileDescription(protocol, message, position);
}

void parseTileAddThing(ProtocolGame& protocol, InputMessage& message)
{
    const Position position = ThingReader::getPosition(message);
    const int stackPos = g_game.getFeature(Zmb::GameAddThingStackPos) ? message.getU8() : kPlacedByTheMap;
    g_map.addThing(ThingReader::getThing(protocol, message), position, stackPos);
}

void parseTileTransformThing(ProtocolGame& protocol, InputMessage& message)
{
    const ThingPtr old = ThingReader::getMappedThing(message);
    const ThingPtr thing = ThingReader::getThing(protocol, message);
    if (!old) {
        g_logger.traceError("ProtocolGame::parseTileTransformThing: no thing");
        return;
    }
    const Position position = old->getPosition();
    const int stackPos = old->getStackPos();
    if (!g_map.removeThing(old)) {
        g_logger.traceError("ProtocolGame::parseTileTransformThing: unable to remove thing");
        return;
    }
    g_map.addThing(thing, position, stackPos);
}

void parseTileRemoveThing(ProtocolGame&, InputMessage& message)
{
    const ThingPtr thing = ThingReader::getMappedThing(message);
    if (!thing) {
        g_logger.traceError("ProtocolGame::parseTileRemoveThing: no thing");
        return;
    }
    const Position position = thing->getPosition();
    if (!g_map.removeThing(thing)) {
        g_logger.traceError("ProtocolGame::parseTileRemoveThing: unable to remove thing");
        return;
    }
    if (const TilePtr tile = g_map.getTile(position))
        tile->updateLootHighlight();
}

void parseWorldLight(ProtocolGame&, InputMessage& message)
{
    const Light old = g_map.getLight();
    const uint8_t intensity = message.getU8();
    const uint8_t color = message.getU8();
    const Light light{.intensity = intensity, .color = color};
    g_map.setLight(light);
    g_map.notifyWorldLightChange();
    if (light != old)
        GameCallbacks::raise("onWorldLightChange", light, old);
}

}
