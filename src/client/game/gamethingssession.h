#pragma once

#include <client/things/thingssession.h>

// The game session as the game objects reach it (setThingsSession): the
// protocol and the attacked and followed creatures of g_game, which a
// creature that disappears stops; the local player's auto-walk paths and
// stops, which g_game sends; and the local player's moves, which the
// positional sound ambience follows. The local player is the session
// values' own, which the interface reads already.
class GameThingsSession : public ThingsSession
{
public:
    bool isProtocolConnected() const override;
    void send(const OutputMessagePtr& message) override;

    CreaturePtr getAttackingCreature() const override;
    CreaturePtr getFollowingCreature() const override;
    void attack(const CreaturePtr& creature) override;
    void follow(const CreaturePtr& creature) override;

    void autoWalk(const std::vector<Zmb::Direction>& directions, const Position& start) override;
    void stop() override;

    void onLocalPlayerMoved(const Position& newPosition, const Position& oldPosition) override;
};
