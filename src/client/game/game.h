#pragma once

#include <client/game/const.h>
#include <client/things/sessionstate.h>
#include <client/version/gameversion.h>

// The game session controller. So far it holds the game version the session
// speaks (its client and protocol versions and the feature set that scripts
// switch on for them, which the protocol, the game objects, the assets and
// the value conversions ask for) and the session values the game objects
// read. They are read and written on the Lua thread.
class Game : public GameVersion, public SessionState
{
public:
    bool isOnline() const override { return SessionState::isOnline(); }
};

extern Game g_game;
