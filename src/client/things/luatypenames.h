#pragma once

// The names of the enumerations that the game objects take from scripts, as
// Lua conversion errors show them.

#include "playerconst.h"

#include <framework/core/direction.h>
#include <framework/graphics/drawpool/drawpooltype.h>
#include <framework/lua/typenames.h>

ZB_TYPE_NAME(Zmb::Direction, "enum Zmb::Direction");
ZB_TYPE_NAME(DrawOrder, "enum DrawOrder");
ZB_TYPE_NAME(Zmb::Skill, "enum Zmb::Skill");
ZB_TYPE_NAME(Zmb::InventorySlot, "enum Zmb::InventorySlot");
ZB_TYPE_NAME(Zmb::ResourceTypes_t, "enum Zmb::ResourceTypes_t");
