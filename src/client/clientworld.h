#pragma once

#include "clientservices.h"

// The world as the client's start and stop hooks see it: the map store,
// which the start hook sizes, and the minimap and the satellite map, which
// the stop hook empties with it.
// FIXME: the widget lookup joins it when the map widgets exist.
class ClientWorld : public GameWorld
{
public:
    void init() override;
    void clean() override;
};
