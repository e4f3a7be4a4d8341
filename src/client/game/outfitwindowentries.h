#pragma once

// The entries of the outfit window's lists, as the server sends them.

#include <cstdint>
#include <string>
#include <tuple>

// Look type, name, addons, then a mode byte and a 32-bit value.
using OutfitWindowOutfit = std::tuple<uint16_t, std::string, uint8_t, uint8_t, uint32_t>;
// Mount id, name and a mode byte.
using OutfitWindowMount = std::tuple<uint16_t, std::string, uint8_t>;
// Id and name: a familiar, a wing, an aura, an effect or a shader.
using OutfitWindowEntry = std::tuple<uint16_t, std::string>;
