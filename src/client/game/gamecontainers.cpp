// The container windows of the player: the requests that open, close and
// refresh them, the protocol's entry points that open and close them, and
// the inventory slots the protocol fills.

#include "game.h"

#include <client/things/container.h>
#include <client/things/item.h>
#include <client/things/localplayer.h>
#include <framework/core/logger.h>

ItemPtr Game::findItemInContainers(uint32_t itemId, int subType, uint8_t tier) const
{
    return m_containerWindows.findItem(itemId, subType, tier);
}

int Game::open(const ItemPtr& item, const ContainerPtr& previousContainer)
{
    if (!canPerformGameAction() || !item)
        return -1;
    // The new window replaces the previous one, or takes a free id.
    const int id = previousContainer ? previousContainer->getId() : findFreeContainerId();
    if (id < 0)
        return -1;
    m_protocol->sendUseItem(
        item->getPosition(), static_cast<uint16_t>(item->getId()), static_cast<uint8_t>(item->getStackPos()), static_cast<uint8_t>(id));
    return id;
}

void Game::openParent(const ContainerPtr& container)
{
    if (!canPerformGameAction() || !container)
        return;
    m_protocol->sendUpContainer(container->getId());
}

void Game::close(const ContainerPtr& container)
{
    if (!canPerformGameAction() || !container)
        return;
    m_protocol->sendCloseContainer(container->getId());
}

void Game::refreshContainer(const ContainerPtr& container)
{
    if (!canPerformGameAction() || !container)
        return;
    m_protocol->sendRefreshContainer(container->getId());
}

void Game::processOpenContainer(uint8_t containerId, const ItemPtr& containerItem, const std::string& name, uint8_t capacity,
    bool hasParent, const std::vector<ItemPtr>& items, bool isUnlocked, bool hasPages, uint16_t containerSize, uint16_t firstIndex)
{
    const auto container = std::make_shared<Container>(Container::Description{
        .id = containerId,
        .capacity = capacity,
        .name = name,
        .containerItem = containerItem,
        .hasParent = hasParent,
        .unlocked = isUnlocked,
        .hasPages = hasPages,
        .size = containerSize,
        .firstIndex = firstIndex,
    });
    m_containerWindows.open(container, items);
}

void Game::processCloseContainer(uint8_t containerId)
{
    m_containerWindows.close(containerId);
}

void Game::processInventoryChange(uint8_t slot, const ItemPtr& item)
{
    const LocalPlayerPtr player = getLocalPlayer();
    if (!player) {
        g_logger.debug("Game::processInventoryChange: no local player");
        return;
    }
    // A slot the player has not is refused (and logged) by the player.
    if (item && slot < Zmb::LastInventorySlot)
        item->setPosition(Position(0xFFFF, slot, 0));
    player->setInventoryItem(static_cast<Zmb::InventorySlot>(slot), item);
}
