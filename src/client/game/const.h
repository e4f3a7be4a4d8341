#pragma once

#include <cstdint>

// Game enumerations shared by several subsystems.
namespace Zmb {

// A game feature is one bit of the session's feature set; scripts switch the
// features on that the chosen protocol version speaks. The numbers are what
// scripts pass, so they never change.
enum GameFeature : uint8_t {
    GameMounts = 12,
    GameOutfitAddons = 44,
    GameWingsAurasEffectsShader = 118,
    GameFamiliars = 138,
    LastGameFeature = 145,
};

}
