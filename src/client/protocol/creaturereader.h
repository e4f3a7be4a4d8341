#pragma once

// Reads creatures as server messages carry them, and registers the new
// ones with the map. The thing id picks the form:
//   0x61 new:   uint32 id to drop, uint32 id; the kind (uint8 from client
//               version 910, else from the id's range); from 1281 a master
//               id after kind 3; the name; then the common part;
//   0x62 known: uint32 id, then the common part;
//   0x63 turn:  uint32 id, uint8 direction, from 953 the unpassable byte.
// The common part: health, direction, the outfit with its mount, light
// intensity and colour, speed; from 1281 the icon list; skull, shield;
// feature 14 (new only) the emblem; feature 41 the kind, and from 1281 a
// master id after kind 3 or a vocation after kind 0; feature 54 the icon;
// feature 41 the mark (before 1281 two bytes more); from 1281 one byte;
// from 854 the unpassable byte; feature 128 the paperdolls; feature 102
// the shader; feature 103 the attached effects.
//
// Every field is read whether or not the creature is found, so the message
// goes on at the right place, and before anything changes: a form cut
// short makes, registers and updates no creature. A missing creature is
// logged and comes back null. The local player is never made anew: a new-creature form with its
// id (or with its name while its id is still 0) describes it.

#include <client/things/declarations.h>

#include <cstdint>

class InputMessage;
class ProtocolGame;

namespace CreatureReader {

constexpr uint16_t kNewCreature = 0x61;
constexpr uint16_t kKnownCreature = 0x62;
constexpr uint16_t kCreatureTurn = 0x63;

// With thingId 0 it reads the id first; a value other than the three forms
// throws.
CreaturePtr getCreature(ProtocolGame& protocol, InputMessage& message, uint16_t thingId = 0);
// A uint8 count of (uint8 icon, uint8 group, uint16 number), given to the
// creature of that id when the map knows it.
void addCreatureIcon(InputMessage& message, uint32_t creatureId);
// A uint16 id, uint8 slot (255 keeps the definition's), five colour bytes
// and a shader name; a copy of the registered paperdoll with them, or null
// for an id none is registered under.
PaperdollPtr readPaperdoll(InputMessage& message);
// What the server's attached effects are drawn with on the creature: the
// own, the other players' or the creatures' spell-effect alpha.
float attachedEffectOpacity(const Creature& creature);

}
