#pragma once

#include "clientservices.h"

// The game session as the client's hooks and draw events see it: g_game,
// which the start and stop hooks reset, and whose protocol the stop hook
// lets go of.
class ClientSession : public GameSession
{
public:
    bool isOnline() const override;
    void resetGameStates() override;
    void releaseProtocol() override;
};
