/*
 * Forward-declares Tile and its shared pointer, so headers can hold tiles without including the
 * full class.
 */
#pragma once

#include <memory>

class Tile;

using TilePtr = std::shared_ptr<Tile>;
