#pragma once

// The creatures of the protocol's tests and fuzz targets, on the map of
// the synthetic world (SyntheticGameWorld::buildMap): each known to the map
// by its id and standing on the 3 x 3 square of ground around the centre,
// where the local player is (by its position: it is not on the tiles).
//
//   wolf (monster)        .                   .
//   .                     player (the centre) rat (monster, attacked)
//   guide (NPC)           knight (player)     .

#include <client/things/declarations.h>
#include <framework/core/position.h>

#include <cstdint>

namespace SyntheticCreatures {

// What the thing types need for the mark effects, whose ids reach 309.
constexpr uint16_t kEffectTypes = 309;

constexpr uint32_t kPlayerId = 0x10000001;
constexpr uint32_t kKnightId = 0x10000002;
constexpr uint32_t kRatId = 0x40000001;
constexpr uint32_t kWolfId = 0x40000002;
constexpr uint32_t kGuideId = 0x80000001;
inline const Position kRatPosition{101, 100, 7};
inline const Position kWolfPosition{99, 99, 7};
inline const Position kGuidePosition{99, 101, 7};
inline const Position kKnightPosition{100, 101, 7};

struct Creatures
{
    CreaturePtr rat;
    CreaturePtr wolf;
    CreaturePtr guide;
    CreaturePtr knight;
};

// The player takes its id and the centre, the others their places (look
// type 1, full health, speed 220), and the session attacks the rat.
Creatures place(const LocalPlayerPtr& player);
// Their steps stop (no step of theirs outlives the caller's map) and the
// session attacks nothing.
void stop(const Creatures& creatures);

}
