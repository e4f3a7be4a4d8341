#pragma once

#include <memory>

class Minimap;
class MinimapBlock;
class SatelliteMap;

using MinimapBlockPtr = std::shared_ptr<MinimapBlock>;
