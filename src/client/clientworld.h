#pragma once

#include "clientservices.h"

// The world as the client's start and stop hooks and its draw events see
// it: the map store, which the start hook sizes, the minimap and the
// satellite map, which the stop hook empties with it, and the game map
// widget, a UIMap under the interface's root.
class ClientWorld : public GameWorld
{
public:
    void init() override;
    void clean() override;
    MapWidgetPtr findMapWidget(std::string_view id) const override;
};
