// What the protocol asks of the game session.

#include "protocolgame.h"

// FIXME: the session controller's getOs, current protocol and game end.
uint16_t ProtocolGame::sessionOs() const
{
    return 10;
}

bool ProtocolGame::isSessionProtocol() const
{
    return true;
}

void ProtocolGame::endGame() const {}
