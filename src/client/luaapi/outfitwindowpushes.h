#pragma once

// The outfit window's lists in Lua: eight values, the outfits (arrays of
// {look type, name, addons, mode, value}), the mount's preview creature (or
// nil), the mounts ({id, name, mode}), then the familiars, wings, auras,
// effects and shaders ({id, name} each).

struct OutfitWindowLists;

// Pushes eight values.
int luavalue_push(const OutfitWindowLists& lists);
