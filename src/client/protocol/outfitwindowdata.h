#pragma once

// The lists the outfit window opens with, as the server sends them.

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class LuaObject;

// Look type, name, addons, then a mode byte and a 32-bit value.
using OutfitWindowOutfit = std::tuple<uint16_t, std::string, uint8_t, uint8_t, uint32_t>;
// Mount id, name and a mode byte.
using OutfitWindowMount = std::tuple<uint16_t, std::string, uint8_t>;
// Id and name: a familiar, a wing, an aura, an effect or a shader.
using OutfitWindowEntry = std::tuple<uint16_t, std::string>;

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
