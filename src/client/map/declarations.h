#pragma once

#include <memory>

class Minimap;
class MinimapBlock;
class SatelliteMap;
struct SatelliteChunk;
class Tile;

using MinimapBlockPtr = std::shared_ptr<MinimapBlock>;
using TilePtr = std::shared_ptr<Tile>;
