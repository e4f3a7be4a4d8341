#pragma once

// Outfits and lights in Lua. An outfit is a table whose keys follow the game
// features switched on at the moment of the conversion (see g_game):
//   "type", "auxType", "category", "addons" (feature 44), "head", "body",
//   "legs", "feet", "mount" (feature 12), "familiar" (feature 138), and
//   "wings", "effects", "auras", "shaders" (feature 118);
// a light is a table of "color" and "intensity".
// Read back, a value that is no table fails; missing or non-numeric fields
// read as 0, a shader that is no text as the empty one.

class Outfit;
struct Light;

int luavalue_push(const Outfit& outfit);
// An outfit without a "category" below 4 takes the category its ids imply:
// creature when it has a look type or no aux type, else item.
bool luavalue_cast(int index, Outfit& outfit);

int luavalue_push(const Light& light);
bool luavalue_cast(int index, Light& light);
