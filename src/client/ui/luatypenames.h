#pragma once

// The names of the enumerations that the game widgets take from scripts, as
// Lua conversion errors show them.

#include <client/map/view/mapviewgeometry.h>
#include <client/map/view/visiblefloors.h>
#include <framework/graphics/drawpool/drawpooltype.h>
#include <framework/lua/typenames.h>

ZB_TYPE_NAME(DrawPoolType, "enum DrawPoolType");
ZB_TYPE_NAME(FloorViewMode, "enum FloorViewMode");
ZB_TYPE_NAME(AntialiasingMode, "enum AntialiasingMode");
