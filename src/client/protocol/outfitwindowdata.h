#pragma once

// The lists the outfit window opens with, as the server sends them.

#include <client/game/outfitwindowentries.h>

#include <memory>
#include <vector>

class LuaObject;

// What scripts receive after the creature that previews the outfit, one
// argument a member: the preview of the mount is a creature too, empty when
// mounts are not shown.
struct OutfitWindowLists
{
    std::vector<OutfitWindowOutfit> outfits;
    std::shared_ptr<LuaObject> mountCreature;
    std::vector<OutfitWindowMount> mounts;
    std::vector<OutfitWindowEntry> familiars;
    std::vector<OutfitWindowEntry> wings;
    std::vector<OutfitWindowEntry> auras;
    std::vector<OutfitWindowEntry> effects;
    std::vector<OutfitWindowEntry> shaders;
};
