#pragma once

#include <client/game/const.h>

#include <bitset>

// The game session controller. So far it holds the session's feature set:
// the protocol features that scripts switch on for the chosen game version,
// and that the protocol, the game objects and the value conversions ask for.
// The feature set is read and written on the Lua thread only.
class Game
{
public:
    // A feature number of LastGameFeature or more throws std::out_of_range
    // ("invalid bitset position") and changes nothing.
    bool getFeature(Zmb::GameFeature feature) const;
    void setFeature(Zmb::GameFeature feature, bool enabled);
    void enableFeature(Zmb::GameFeature feature) { setFeature(feature, true); }
    void disableFeature(Zmb::GameFeature feature) { setFeature(feature, false); }

private:
    std::bitset<Zmb::LastGameFeature> m_features;
};

extern Game g_game;
