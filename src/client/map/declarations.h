#pragma once

#include <memory>

class Minimap;
class MinimapBlock;
class SatelliteMap;
struct SatelliteChunk;

using MinimapBlockPtr = std::shared_ptr<MinimapBlock>;
