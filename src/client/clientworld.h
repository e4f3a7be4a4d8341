#pragma once

#include "clientservices.h"

// The world as the client's start and stop hooks see it: the minimap and the
// satellite map, which the stop hook empties.
// FIXME: the map store and its widget lookup join it when they exist.
class ClientWorld : public GameWorld
{
public:
    void clean() override;
};
