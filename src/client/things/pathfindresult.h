#pragma once

// The record of a path search that the local player's auto-walk asks of the
// map (ThingsWorld::findPathAsync); the map's searches produce it.

#include <framework/core/direction.h>
#include <framework/core/position.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Zmb {

enum PathFindResult : uint8_t {
    PathFindResultOk = 0,
    PathFindResultSamePosition = 1,
    PathFindResultImpossible = 2,
    PathFindResultTooFar = 3,
    PathFindResultNoWay = 4,
};

}

struct PathFindResult
{
    Zmb::PathFindResult status = Zmb::PathFindResultNoWay;
    std::vector<Zmb::Direction> path;
    // The search rounds used; 0 when none ran.
    int complexity = 0;
    Position start;
    Position destination;
};

using PathFindResultPtr = std::shared_ptr<PathFindResult>;
