// The cyclopedia's character pages that reach the scripts through the
// session.

#include "game.h"

#include "cyclopediacharacterstats.h"
#include "gamecallbacks.h"
#include "inspectiondata.h"
#include "inspectionrecordpushes.h"
#include "sessionrecordpushes.h"

// Nothing is kept in the session: the list goes straight to the callback, so a handler that needs
// it later must hold on to it. An empty list raises the callback too.
void Game::processCyclopediaCharacterRecentDeaths(const std::vector<RecentDeath>& deaths)
{
    raiseGameCallback("onCyclopediaCharacterRecentDeaths", deaths);
}

void Game::processCyclopediaCharacterRecentKills(const std::vector<RecentKill>& kills)
{
    raiseGameCallback("onCyclopediaCharacterRecentKills", kills);
}

void Game::processCyclopediaCharacterInspection(const CharacterInspection& inspection)
{
    // This event name begins with onParse, unlike the other four here, and a handler has to carry
    // exactly that name.
    raiseGameCallback("onParseCyclopediaCharacterInspection", inspection);
}

void Game::processCyclopediaCharacterDefenceStats(const CyclopediaCharacterDefenceStats& stats)
{
    raiseGameCallback("onCyclopediaCharacterDefenceStats", stats);
}

void Game::processCyclopediaCharacterMiscStats(const CyclopediaCharacterMiscStats& stats)
{
    raiseGameCallback("onCyclopediaCharacterMiscStats", stats);
}
