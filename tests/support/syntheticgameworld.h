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
// (as the appearances give it), and a plain one. One creature look, one
// effect and one missile, each id 1.
constexpr uint16_t kGround = 100;
constexpr uint16_t kClassifiedItem = 101;
constexpr uint16_t kPlainItem = 102;
constexpr uint16_t kLastItem = kPlainItem;
inline const Position kCentre{100, 100, 7};

// Reads the types in the dat layout of client version 860, whatever
// version is spoken (the version goes back to what it was, and with it the
// features are cleared). With more effects, ids 1 to effectTypes.
void loadThingTypes(uint16_t effectTypes = 1);
// g_map with the centre and a 3 x 3 square of ground around it.
void buildMap();
// The map's tiles and the thing types go.
void clear();

}
