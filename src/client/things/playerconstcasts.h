#pragma once

// Skill and slot numbers from scripts, read whole before they become a
// byte: a script's 256 is refused as out of range, not taken for 0. A number
// outside the tables arrives as the first invalid one (LastSkill,
// LastInventorySlot), which the local player logs.

#include "playerconst.h"

namespace Zmb {

bool luavalue_cast(int index, Skill& skill);
bool luavalue_cast(int index, InventorySlot& slot);

}
