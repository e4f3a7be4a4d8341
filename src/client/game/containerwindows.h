#pragma once

#include <client/things/declarations.h>

#include <cstdint>
#include <vector>

// The session's container windows as the session works on them: the table
// itself belongs to the session's values (SessionState), which the game
// objects read; this finds free ids and items in it, and opens and closes
// the windows as the server says.
//
// Logic thread only.
class ContainerWindows
{
public:
    // Window ids are one byte on the wire.
    static constexpr int kIdCount = 256;

    explicit ContainerWindows(SessionState& state) : m_state(state) {}
    ContainerWindows(const ContainerWindows&) = delete;
    ContainerWindows& operator=(const ContainerWindows&) = delete;

    // The smallest id with no open window; -1 when every id is taken.
    int findFreeId() const;
    // The first item of that id, sub-type (-1 for any) and tier, in the
    // windows by id and their items by slot; windows marked closed count.
    ItemPtr findItem(uint32_t itemId, int subType, uint8_t tier) const;

    // The new window replaces the one open under its id, gets the items in
    // order, hears "onOpen"(previous), and the previous one is closed.
    void open(const ContainerPtr& container, const std::vector<ItemPtr>& items);
    // The window leaves the table before it hears "onClose", so that a
    // script that asks for it finds it gone.
    void close(uint8_t id);
    // Every window closed ("onClose", a script may open or close others
    // meanwhile), then the table emptied.
    void closeAll();

private:
    SessionState& m_state;
};
