// The player's fight, chase, safe-fight and PvP modes, and the names of the
// server as the version shows them.

#include "game.h"

#include "gamecallbacks.h"

void Game::sendFightModes()
{
    m_protocol->sendChangeFightModes(m_fightMode, m_chaseMode, m_safeFight, m_pvpMode);
}

void Game::setChaseMode(uint8_t mode)
{
    if (!canPerformGameAction() || mode == m_chaseMode)
        return;
    m_chaseMode = mode;
    sendFightModes();
    raiseGameCallback("onChaseModeChange", mode);
}

void Game::setFightMode(uint8_t mode)
{
    if (!canPerformGameAction() || mode == m_fightMode)
        return;
    m_fightMode = mode;
    sendFightModes();
    raiseGameCallback("onFightModeChange", mode);
}

void Game::setSafeFight(bool on)
{
    if (!canPerformGameAction() || on == m_safeFight)
        return;
    m_safeFight = on;
    sendFightModes();
    raiseGameCallback("onSafeFightChange", on);
}

void Game::setPVPMode(uint8_t mode)
{
    if (!canPerformGameAction() || !getFeature(Zmb::GamePVPMode) || mode == m_pvpMode)
        return;
    m_pvpMode = mode;
    sendFightModes();
    raiseGameCallback("onPVPModeChange", mode);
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
