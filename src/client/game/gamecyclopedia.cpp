// The cyclopedia's character pages that reach the scripts through the
// session.

#include "game.h"

#include "gamecallbacks.h"

void Game::processCyclopediaCharacterRecentDeaths(const std::vector<RecentDeath>& deaths)
{
    raiseGameCallback("onCyclopediaCharacterRecentDeaths", deaths);
}

void Game::processCyclopediaCharacterRecentKills(const std::vector<RecentKill>& kills)
{
    raiseGameCallback("onCyclopediaCharacterRecentKills", kills);
}
