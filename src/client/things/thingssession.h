#pragma once

// The game session as the game objects reach it beyond its plain values
// (SessionState): the local player, the protocol, the attacked and followed
// creatures, and where the local player's moves go. The session controller
// sits above the things and fills this interface (setThingsSession); the
// stand-in answers as no game: the local player of the session's values
// (none until something sets one), no connection, nothing attacked or
// followed, auto-walk paths sent nowhere, and nobody hears of the local
// player's moves. Tests install a recorder.
//
// Every call comes from the logic thread.

#include "declarations.h"

#include <framework/core/position.h>
#include <framework/core/direction.h>
#include <framework/net/declarations.h>

#include <vector>

class ThingsSession
{
public:
    virtual ~ThingsSession() = default;

    // Null while there is no local player.
    virtual CreaturePtr getLocalPlayer() const;
    virtual bool isProtocolConnected() const;
    // One client message through the game protocol.
    virtual void send(const OutputMessagePtr& message);

    virtual CreaturePtr getAttackingCreature() const;
    virtual CreaturePtr getFollowingCreature() const;
    // Null stops attacking or following.
    virtual void attack(const CreaturePtr& creature);
    virtual void follow(const CreaturePtr& creature);

    // The local player's auto-walk hands its path to the session, which
    // may predict the first step and sends it (Game::autoWalk); and a
    // refused step stops the session's attack, follow and walk (Game::stop).
    virtual void autoWalk(const std::vector<Zmb::Direction>& directions, const Position& start);
    virtual void stop();

    // The local player moved: the positional sound ambience follows it.
    virtual void onLocalPlayerMoved(const Position& newPosition, const Position& oldPosition);
};

ThingsSession& thingsSession();
// Null restores the stand-in.
void setThingsSession(ThingsSession* session);
