/*
 * Applies visual decorations sent by the server: attached effects, shaders and paperdolls on
 * creatures, and a shader on the map view. A handler reads its fields first and looks up the
 * target afterwards, so the message is consumed even when the target is gone. An unknown creature
 * is logged and otherwise ignored.
 */
#include "decorationmessages.h"

#include "creaturereader.h"
#include "opcodetable.h"

#include <client/map/map.h>
#include <client/map/view/mapview.h>
#include <client/things/attachedeffect.h>
#include <client/things/attachedeffectmanager.h>
#include <client/things/creature.h>
#include <client/things/paperdoll.h>
#include <framework/core/logger.h>
#include <framework/net/inputmessage.h>

#include <memory>
#include <string>

namespace {

// Gives null both for an unknown id and for a thing that is not a creature; the isCreature test is
// what makes the static cast valid.
CreaturePtr decoratedCreature(uint32_t id)
{
    const ThingPtr thing = g_map.getCreatureById(id);
    return thing && thing->isCreature() ? std::static_pointer_cast<Creature>(thing) : nullptr;
}

// The first of the map's views in the order they were added.
MapView* firstMapView()
{
    for (MapListener* listener : g_map.getMapViews()) {
        // The map's list holds listeners of the base type, so the cast yields null for one that is
        // not a MapView and the search goes on.
        if (auto* view = dynamic_cast<MapView*>(listener))
            return view;
    }
    return nullptr;
}

void logUnknownPaperdollOwner(uint32_t creatureId)
{
    g_logger.traceError(fmt::format("could not get creature with id {}", creatureId));
}

}

namespace DecorationMessages {

// The handlers leave the protocol argument unnamed because they work only on the message and on
// global managers.
void registerIn(OpcodeTable& table)
{
    table.set(0x34, parseAttachedEffect);
    table.set(0x36, parseCreatureShader);
    table.set(0x37, parseMapShader);
    table.set(0x3C, parseAttachPaperdoll);
    table.set(0x3D, OpcodeTable::Form::Otherwise, parseDetachPaperdoll);
}

void parseAttachedEffect(ProtocolGame&, InputMessage& message)
{
    const uint32_t creatureId = message.getU32();
    const uint16_t effectId = message.getU16();
    const CreaturePtr creature = decoratedCreature(creatureId);
    if (!creature) {
        g_logger.debug("ProtocolGame::parseAttachedEffect: could not get creature with id {}", creatureId);
        return;
    }
    // A fresh copy of the template.
    const AttachedEffectPtr effect = g_attachedEffects.getById(effectId);
    // An effect id without a template ends here, without a log entry.
    if (!effect)
        return;
    // Set before attaching, so the effect already has the creature's opacity when it is added.
    effect->setOpacity(CreatureReader::attachedEffectOpacity(*creature));
    creature->attachEffect(effect);
}

void parseCreatureShader(ProtocolGame&, InputMessage& message)
{
    const uint32_t creatureId = message.getU32();
    const std::string shader = message.getString();
    if (const CreaturePtr creature = decoratedCreature(creatureId))
        creature->setShader(shader);
    else
        g_logger.debug("ProtocolGame::parseCreatureShader: could not get creature with id {}", creatureId);
}

void parseMapShader(ProtocolGame&, InputMessage& message)
{
    const std::string shader = message.getString();
    // Without a map view the shader name is read and dropped.
    if (MapView* view = firstMapView())
        view->setShader(shader, 0, 0);
}

void parseAttachPaperdoll(ProtocolGame&, InputMessage& message)
{
    const uint32_t creatureId = message.getU32();
    // Read ahead of the creature check because the paperdoll's bytes have to leave the message in
    // either case.
    const PaperdollPtr paperdoll = CreatureReader::readPaperdoll(message);
    const CreaturePtr creature = decoratedCreature(creatureId);
    if (!creature) {
        logUnknownPaperdollOwner(creatureId);
        return;
    }
    // A paperdoll whose id the creature already wears is ignored, so the earlier one stays and is
    // not replaced.
    if (paperdoll && !creature->getPaperdollById(paperdoll->getId()))
        creature->attachPaperdoll(paperdoll);
}

void parseDetachPaperdoll(ProtocolGame&, InputMessage& message)
{
    const uint32_t creatureId = message.getU32();
    const bool bySlot = message.getU8() != 0;
    const uint16_t value = message.getU16();
    const CreaturePtr creature = decoratedCreature(creatureId);
    if (!creature) {
        logUnknownPaperdollOwner(creatureId);
        return;
    }
    // The word means a slot or an id depending on the flag. A slot uses only the low byte, so
    // 0x0103 selects slot 3, while an id uses all sixteen bits.
    if (bySlot)
        creature->detachPaperdollsBySlot(static_cast<uint8_t>(value & 0xFF));
    else
        creature->detachPaperdollById(value);
}

}
