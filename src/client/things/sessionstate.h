#pragma once

// The values of the game session that the game objects read: the local
// player, the open containers, the server beat, and the online and dead
// flags. The session
// controller (g_game, a layer up) holds them and the protocol sets them;
// tests and the map set them directly. Everything runs on the logic thread.

#include "declarations.h"

#include <cstdint>
#include <map>
#include <vector>

class SessionState
{
public:
    // Null outside a session.
    const LocalPlayerPtr& getLocalPlayer() const { return m_localPlayer; }
    void setLocalPlayer(const LocalPlayerPtr& player) { m_localPlayer = player; }

    // The server opened a container: it replaces what was open under its id
    // and gets the items in the server's order; "onOpen"(previous) is raised
    // on it, then the previous one is closed.
    void openContainer(const ContainerPtr& container, const std::vector<ItemPtr>& items);

    // Null when no container of that id is open.
    ContainerPtr getContainer(int id) const;
    // Null closes the id.
    void setContainer(int id, const ContainerPtr& container);
    const std::map<int, ContainerPtr>& getContainers() const { return m_containers; }

    // Milliseconds between the server's game ticks.
    uint16_t getServerBeat() const { return m_serverBeat; }
    void setServerBeat(uint16_t beat) { m_serverBeat = beat; }

    bool isOnline() const { return m_online; }
    void setOnline(bool online) { m_online = online; }
    bool isDead() const { return m_dead; }
    void setDead(bool dead) { m_dead = dead; }

protected:
    SessionState() = default;
    ~SessionState() = default;
    SessionState(const SessionState&) = default;
    SessionState& operator=(const SessionState&) = default;

private:
    LocalPlayerPtr m_localPlayer;
    std::map<int, ContainerPtr> m_containers;
    uint16_t m_serverBeat = 50;
    bool m_online = false;
    bool m_dead = false;
};

extern SessionState& g_sessionState;
