#pragma once

// A tiny game world for the protocol's tests and its fuzz target: thing
// types read from a written dat file, and a square of ground around the
// map's centre, so that a parser that looks things up, or puts them on the
// map, has some to find.

#include <client/things/declarations.h>
#include <framework/core/position.h>

#include <cstdint>

namespace SyntheticGameWorld {

// Items from 100: a ground, one whose type has an upgrade classification
// (as the appearances give it), a plain one, a stackable one and a
// container. One creature look, id 1; effects and missiles from id 1, one
// of each unless more are asked for.
constexpr uint16_t kGround = 100;
constexpr uint16_t kClassifiedItem = 101;
constexpr uint16_t kPlainItem = 102;
constexpr uint16_t kStackableItem = 103;
constexpr uint16_t kContainerItem = 104;
constexpr uint16_t kLastItem = kContainerItem;
inline const Position kCentre{100, 100, 7};

// Reads the types in the dat layout of client version 860, whatever
// version is spoken (the version goes back to what it was, and with it the
// features are cleared).
void loadThingTypes(uint16_t effects = 1, uint16_t missiles = 1);
// g_map with the centre and a 3 x 3 square of ground around it.
void buildMap();
// The map's tiles and the thing types go.
void clear();

}
