// The player's fight, chase, safe-fight and PvP modes, and the names of the
// server as the version shows them.

#include "game.h"

#include "gamecallbacks.h"

template<typename T>
void Game::changeMode(T& stored, T mode, const char* callback)
{
    if (mode == stored)
        return;
    stored = mode;
    // The server hears of all four at once.
    m_protocol->sendChangeFightModes(m_fightMode, m_chaseMode, m_safeFight, m_pvpMode);
    raiseGameCallback(callback, mode);
}

void Game::setChaseMode(uint8_t mode)
{
    if (canPerformGameAction())
        changeMode(m_chaseMode, mode, "onChaseModeChange");
}

void Game::setFightMode(uint8_t mode)
{
    if (canPerformGameAction())
        changeMode(m_fightMode, mode, "onFightModeChange");
}

void Game::setSafeFight(bool on)
{
    if (canPerformGameAction())
        changeMode(m_safeFight, on, "onSafeFightChange");
}

void Game::setPVPMode(uint8_t mode)
{
    if (canPerformGameAction() && getFeature(Zmb::GamePVPMode))
        changeMode(m_pvpMode, mode, "onPVPModeChange");
}

std::string Game::formatCreatureName(const std::string& name) const
{
    std::string formatted = name;
    if (!getFeature(Zmb::GameFormatCreatureName))
        return formatted;
    // Bytes, not characters: only a to z change, so a UTF-8 name keeps its
    // other letters as they are.
    for (size_t i = 0; i < formatted.size(); ++i) {
        const bool startsWord = i == 0 || formatted[i - 1] == ' ';
        if (startsWord && formatted[i] >= 'a' && formatted[i] <= 'z')
            formatted[i] = static_cast<char>(formatted[i] - 'a' + 'A');
    }
    return formatted;
}

void Game::processFightModes(uint8_t fightMode, uint8_t chaseMode, bool safeFight, uint8_t pvpMode)
{
    m_fightMode = fightMode;
    m_chaseMode = chaseMode;
    m_safeFight = safeFight;
    m_pvpMode = pvpMode;
    // The values received: a handler may end the session, and the reset
    // with it, before the last of the four is told.
    raiseGameCallback("onFightModeChange", fightMode);
    raiseGameCallback("onChaseModeChange", chaseMode);
    raiseGameCallback("onSafeFightChange", safeFight);
    raiseGameCallback("onPVPModeChange", pvpMode);
}
