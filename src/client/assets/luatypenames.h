#pragma once

// The names of the asset layer's enumerations in Lua conversion errors.

#include "const.h"

#include <framework/lua/typenames.h>

ZB_TYPE_NAME(ThingCategory, "enum ThingCategory");
