/*
 * Searches and changes the container table that SessionState owns, keeping no copy between calls.
 * Closing raises "onClose", which may run scripts that change the table, so both close paths hold
 * their containers themselves first.
 */
#include "containerwindows.h"

#include <client/things/container.h>
#include <client/things/item.h>
#include <client/things/sessionstate.h>

#include <map>

int ContainerWindows::findFreeId() const
{
    // The table is ordered by id: the first gap from 0 is the smallest free
    // id.
    const std::map<int, ContainerPtr>& open = m_state.getContainers();
    int id = 0;
    // With ids 0, 1 and 3 open, id stops at 2, because the next key is 3. With 0 to 255 all open
    // it reaches 256, and the result is -1.
    for (auto entry = open.lower_bound(0); entry != open.end() && entry->first == id && id < kIdCount; ++entry)
        ++id;
    return id < kIdCount ? id : -1;
}

ItemPtr ContainerWindows::findItem(uint32_t itemId, int subType, uint8_t tier) const
{
    for (const auto& [id, container] : m_state.getContainers()) {
        for (const ItemPtr& item : container->getItems()) {
            if (item && item->getId() == itemId && (subType == -1 || item->getSubType() == subType) && item->getTier() == tier)
                return item;
        }
    }
    return nullptr;
}

void ContainerWindows::open(const ContainerPtr& container, const std::vector<ItemPtr>& items)
{
    m_state.openContainer(container, items);
}

void ContainerWindows::close(uint8_t id)
{
    // Held here because the table may own the last reference, and onClose still needs the
    // container after its removal.
    const ContainerPtr container = m_state.getContainer(id);
    if (!container)
        return;
    m_state.setContainer(id, nullptr);
    container->onClose();
}

void ContainerWindows::closeAll()
{
    // A copy: the scripts' "onClose" may open or close windows.
    const std::map<int, ContainerPtr> open = m_state.getContainers();
    for (const auto& [id, container] : open)
        container->onClose();
    m_state.clearContainers();
}
