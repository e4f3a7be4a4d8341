/*
 * Looks up and replaces the open containers by id. Lookups go through find, so asking for an
 * unknown id adds no empty entry to the map.
 */
#include "sessionstate.h"

#include "container.h"

ContainerPtr SessionState::getContainer(int id) const
{
    const auto found = m_containers.find(id);
    return found == m_containers.end() ? nullptr : found->second;
}

void SessionState::setContainer(int id, const ContainerPtr& container)
{
    if (container)
        m_containers[id] = container;
    else
        m_containers.erase(id);
}

void SessionState::openContainer(const ContainerPtr& container, const std::vector<ItemPtr>& items)
{
    // Fetched before the entry is overwritten; this pointer keeps the old container alive for the
    // callback and onClose.
    const ContainerPtr previous = getContainer(container->getId());
    m_containers[container->getId()] = container;
    container->appendItems(items);
    container->callLuaField("onOpen", previous);
    if (previous)
        previous->onClose();
}
