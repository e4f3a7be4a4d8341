/*
 * Applies server changes to a container page and passes their effects on. The handlers turn an
 * absolute slot into a page index by subtracting the first index, change the list, set the item
 * positions, correct the local player's item counts and then call the scripts. Adding and removing
 * lean on each other: a full page pushes its last item out before an insertion, and a removal may
 * pull an item in at the end.
 */
#include "container.h"

#include "item.h"
#include "localplayer.h"
#include "sessionstate.h"

#include <framework/core/logger.h>

namespace {

constexpr int32_t kContainerX = 65535;
constexpr int kContainerBit = 0x40;

}

Container::Container(Description description)
    : m_id(description.id), m_capacity(description.capacity), m_containerItem(std::move(description.containerItem)),
      m_name(std::move(description.name)), m_hasParent(description.hasParent), m_unlocked(description.unlocked),
      m_hasPages(description.hasPages), m_size(description.size), m_firstIndex(description.firstIndex)
{}

Container::~Container() = default;

void Container::appendItems(const std::vector<ItemPtr>& items)
{
    for (const ItemPtr& item : items) {
        if (item)
            m_items.push_back(item);
    }
    updateItemsPositions();
}

void Container::onAddItem(const ItemPtr& item, int slot)
{
    addItem(item, slot);
}

void Container::onUpdateItem(int slot, const ItemPtr& item)
{
    const int relative = slot - m_firstIndex;
    if (!item || relative < 0 || relative >= getItemsCount()) {
        g_logger.traceError("slot not found");
        return;
    }

    // The old item is held past its replacement because its count must still come off the player's
    // cache and the script receives it.
    const ItemPtr old = m_items[relative];
    m_items[relative] = item;
    item->setPosition(getSlotPosition(relative));
    if (old && old->getCount() != 0)
        adjustInventoryCacheForItem(old, -old->getCount());
    adjustInventoryCacheForItem(item, item->getCount());
    callLuaField("onUpdateItem", relative, item, old);
}

void Container::onRemoveItem(int slot, const ItemPtr& lastItem)
{
    removeItem(slot, lastItem);
}

void Container::onClose()
{
    // Set before the script runs, so a handler that asks isClosed already gets true.
    m_closed = true;
    callLuaField("onClose");
}

void Container::updateItemsPositions()
{
    for (int index = 0; index < getItemsCount(); ++index)
        m_items[index]->setPosition(getSlotPosition(index));
}

ItemPtr Container::getItem(int slot) const
{
    if (slot < 0 || slot >= getItemsCount())
        return nullptr;
    return m_items[slot];
}

Position Container::getSlotPosition(int slot) const
{
    // Id 3 gives 0x40 | 3 = 67, so index 5 of that page sits at (65535, 67, 5).
    return Position(kContainerX, kContainerBit | m_id, static_cast<uint8_t>(slot));
}

bool Container::addItem(const ItemPtr& item, int slot)
{
    const int relative = slot - m_firstIndex;
    // A slot past the shown page changes only the total: with first index 20 and capacity 20, slot
    // 45 has relative index 25 and no held item moves.
    if (m_hasPages && relative >= m_capacity) {
        ++m_size;
        callLuaField("onSizeChange", m_size);
        return true;
    }

    // A full page first lets its last item go, so the new one must land
    // within what is left.
    const bool full = isFullPage();
    const int lastInsertable = getItemsCount() - (full ? 1 : 0);
    if (!item || relative < 0 || relative > lastInsertable) {
        g_logger.traceError("slot not found");
        return false;
    }

    // The pushed-out item still counts, so the decrease made by removeItem is undone before the
    // new item adds one: 20 goes to 19, back to 20, then to 21.
    if (full && removeItem(m_firstIndex + m_capacity - 1, nullptr))
        ++m_size;
    m_items.insert(m_items.begin() + relative, item);
    ++m_size;
    updateItemsPositions();
    adjustInventoryCacheForItem(item, item->getCount());
    callLuaField("onSizeChange", m_size);
    callLuaField("onAddItem", relative, item);
    return true;
}

bool Container::removeItem(int slot, const ItemPtr& lastItem)
{
    const int relative = slot - m_firstIndex;
    if (m_hasPages && relative >= getItemsCount()) {
        shrinkSize();
        callLuaField("onSizeChange", m_size);
        return true;
    }
    if (relative < 0 || relative >= getItemsCount()) {
        g_logger.traceError("slot not found");
        return false;
    }

    const ItemPtr item = m_items[relative];
    m_items.erase(m_items.begin() + relative);
    adjustInventoryCacheForItem(item, -item->getCount());
    // The pulled-in item was counted already, so the increase made by addItem is taken back: 25
    // goes to 26, 25, then 24 for the removal itself. Its onAddItem call therefore comes before
    // onRemoveItem.
    if (lastItem && addItem(lastItem, m_firstIndex + m_capacity - 1))
        shrinkSize();
    shrinkSize();
    updateItemsPositions();
    callLuaField("onSizeChange", m_size);
    callLuaField("onRemoveItem", relative, item);
    return true;
}

bool Container::isFullPage() const
{
    return !m_items.empty() && m_items.size() == m_capacity;
}

void Container::shrinkSize()
{
    if (m_size > 0)
        --m_size;
}

void Container::adjustInventoryCacheForItem(const ItemPtr& item, int delta)
{
    if (!item || delta == 0)
        return;
    if (const auto player = std::dynamic_pointer_cast<LocalPlayer>(g_sessionState.getLocalPlayer()))
        player->adjustInventoryCountCache(static_cast<uint16_t>(item->getId()), item->getTier(), delta);
}
