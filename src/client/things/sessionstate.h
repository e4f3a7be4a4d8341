#pragma once

// The values of the game session that the game objects and the map read:
// the open containers, the local player, the server beat, the online and
// dead flags, the switch of the tiles' thing callbacks and the scripts'
// answer on loot highlights. The session
// controller (g_game, a layer up) holds them and the protocol sets them;
// tests and the map set them directly. Everything runs on the logic thread.

#include "declarations.h"

#include <cstdint>
#include <map>
#include <vector>

class SessionState
{
public:
    // The server opened a container: it replaces what was open under its id
    // and gets the items in the server's order; "onOpen"(previous) is raised
    // on it, then the previous one is closed.
    void openContainer(const ContainerPtr& container, const std::vector<ItemPtr>& items);

    // Null when no container of that id is open.
    ContainerPtr getContainer(int id) const;
    // Null closes the id.
    void setContainer(int id, const ContainerPtr& container);
    const std::map<int, ContainerPtr>& getContainers() const { return m_containers; }
    // Forgets them without closing them.
    void clearContainers() { m_containers.clear(); }

    // Milliseconds between the server's game ticks.
    uint16_t getServerBeat() const { return m_serverBeat; }
    void setServerBeat(uint16_t beat) { m_serverBeat = beat; }

    // The coefficients of the logarithmic speed formula that the login
    // message carries; the formula applies only when all three are non-zero.
    void setSpeedCoefficients(double a, double b, double c)
    {
        m_speedA = a;
        m_speedB = b;
        m_speedC = c;
    }
    double getSpeedA() const { return m_speedA; }
    double getSpeedB() const { return m_speedB; }
    double getSpeedC() const { return m_speedC; }
    bool hasSpeedCoefficients() const { return m_speedA != 0 && m_speedB != 0 && m_speedC != 0; }

    bool isOnline() const { return m_online; }
    void setOnline(bool online) { m_online = online; }
    bool isDead() const { return m_dead; }
    void setDead(bool dead) { m_dead = dead; }

    // The player of the session, a creature (a LocalPlayer in the program;
    // tests of the map use stand-ins); null while there is none.
    const ThingPtr& getLocalPlayer() const { return m_localPlayer; }
    void setLocalPlayer(const ThingPtr& player) { m_localPlayer = player; }

    // While on, tiles raise "onAddThing" and "onRemoveThing" on their Lua
    // fields; off at start.
    bool isTileThingLuaCallbackEnabled() const { return m_tileThingLuaCallback; }
    void enableTileThingLuaCallback(bool enabled) { m_tileThingLuaCallback = enabled; }

    // The scripts' last answer to whether loot highlights show
    // (g_game.shouldShowLootHighlightEffect), and the clock millisecond it
    // was asked at; an ask time of 0 makes the next drawing ask again.
    int64_t getLootHighlightAskTime() const { return m_lootHighlightAskTime; }
    bool isLootHighlightShown() const { return m_lootHighlightShown; }
    void setLootHighlightAnswer(int64_t askTime, bool shown)
    {
        m_lootHighlightAskTime = askTime;
        m_lootHighlightShown = shown;
    }
    void resetLootHighlightVisibilityCache() { m_lootHighlightAskTime = 0; }

protected:
    SessionState() = default;
    ~SessionState() = default;
    SessionState(const SessionState&) = default;
    SessionState& operator=(const SessionState&) = default;

private:
    std::map<int, ContainerPtr> m_containers;
    ThingPtr m_localPlayer;
    uint16_t m_serverBeat = 50;
    double m_speedA = 0;
    double m_speedB = 0;
    double m_speedC = 0;
    bool m_online = false;
    bool m_dead = false;
    bool m_tileThingLuaCallback = false;
    int64_t m_lootHighlightAskTime = 0;
    bool m_lootHighlightShown = true;
};

extern SessionState& g_sessionState;
