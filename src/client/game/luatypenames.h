#pragma once

// The names of the enumerations that the session takes from scripts, as Lua
// conversion errors show them.

#include "const.h"

#include <framework/lua/typenames.h>

ZB_TYPE_NAME(Zmb::OperatingSystem_t, "enum Zmb::OperatingSystem_t");
