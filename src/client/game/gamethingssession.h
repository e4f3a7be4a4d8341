#pragma once

#include <client/things/thingssession.h>

// The game session as the game objects reach it (setThingsSession): the
// protocol and the attacked and followed creatures of g_game, and the local
// player's moves, which the positional sound ambience follows. The local
// player is the session values' own, which the interface reads already.
// What the player's walk and actions hand to the session stays at the
// interface's defaults until the session walks and acts.
class GameThingsSession : public ThingsSession
{
public:
    bool isProtocolConnected() const override;
    void send(const OutputMessagePtr& message) override;

    CreaturePtr getAttackingCreature() const override;
    CreaturePtr getFollowingCreature() const override;

    void onLocalPlayerMoved(const Position& newPosition, const Position& oldPosition) override;
};
