/*
 * Decodes the references to things that server messages have in common. getThing reads an id and
 * lets the creature or item reader consume the rest, while getMappedThing creates nothing and
 * looks up what g_map already holds. A bad id throws in the first; a failed lookup in the second
 * is logged and gives null.
 */
#include "thingreader.h"

#include "creaturereader.h"
#include "itemreader.h"

#include <client/map/map.h>
#include <client/map/tile.h>
#include <client/things/creature.h>
#include <client/things/item.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/core/position.h>
#include <framework/net/inputmessage.h>

namespace {

constexpr uint16_t kCreatureReference = 0xFFFF;

bool isCreatureThingId(uint16_t id)
{
    return id >= CreatureReader::kNewCreature && id <= CreatureReader::kCreatureTurn;
}

}

namespace ThingReader {

Position getPosition(InputMessage& message)
{
    const uint16_t x = message.getU16();
    const uint16_t y = message.getU16();
    const uint8_t z = message.getU8();
    return {x, y, z};
}

ThingPtr getThing(ProtocolGame& protocol, InputMessage& message)
{
    const uint16_t id = message.getU16();
    // Caught before the dispatch, since 0 is outside the creature range and would otherwise be
    // read as an item.
    if (id == 0)
        throw stdext::exception("ProtocolGame::getThing: invalid thing id");
    if (isCreatureThingId(id))
        return CreatureReader::getCreature(protocol, message, id);
    return ItemReader::getItem(message, id);
}

ThingPtr getMappedThing(InputMessage& message)
{
    const uint16_t x = message.getU16();
    if (x == kCreatureReference) {
        const uint32_t id = message.getU32();
        ThingPtr creature = g_map.getCreatureById(id);
        if (!creature)
            g_logger.error("ProtocolGame::getMappedThing: no creature with id {}", id);
        return creature;
    }
    const uint16_t y = message.getU16();
    const uint8_t z = message.getU8();
    const uint8_t stackPos = message.getU8();
    // The whole reference has been read by now, so even a failed lookup leaves the message at the
    // next field.
    const Position position(x, y, z);
    const TilePtr& tile = g_map.getTile(position);
    // A tile with 3 things accepts stack positions 0 to 2.
    if (tile && stackPos < tile->getThingCount())
        return tile->getThing(stackPos);
    g_logger.error("no thing at pos:{}, stackpos:{}", position.toString(), stackPos);
    return nullptr;
}

}
