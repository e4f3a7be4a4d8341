#pragma once

#include "declarations.h"

#include <framework/core/position.h>
#include <framework/lua/luaobject.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// An open container window's model: the items of its shown page in slot
// order. The server opens it under a small id and then adds, replaces and
// removes items by absolute slot (the index in the whole container); the
// container keeps each item's position at (65535, 0x40 | id, index in the
// page), keeps the local player's carried-item counts current, and tells
// scripts through its "on..." fields, which receive slots relative to the
// page. A paged container holds one page: `size` counts every item, the
// held ones and those on other pages.
//
// Slots come from the server: one the page does not hold is logged ("slot
// not found") and changes nothing.
//
// Threads: the logic thread only.
class Container : public LuaObject
{
public:
    struct Description
    {
        uint8_t id = 0;
        uint8_t capacity = 0;
        std::string name;
        ItemPtr containerItem;
        bool hasParent = false;
        bool unlocked = false;
        bool hasPages = false;
        uint16_t size = 0;
        uint16_t firstIndex = 0;
    };

    explicit Container(Description description);
    ~Container() override;

    // What the server sent on opening, in its order; null items are dropped.
    void appendItems(const std::vector<ItemPtr>& items);

    void onAddItem(const ItemPtr& item, int slot);
    void onUpdateItem(int slot, const ItemPtr& item);
    // lastItem, when not null, is the first item of the next page, which
    // moves into view at the end of this one.
    void onRemoveItem(int slot, const ItemPtr& lastItem);
    void onClose();
    void updateItemsPositions();

    // Relative slots, as the callbacks give them.
    ItemPtr getItem(int slot) const;
    const std::deque<ItemPtr>& getItems() const { return m_items; }
    int getItemsCount() const { return static_cast<int>(m_items.size()); }
    Position getSlotPosition(int slot) const;

    uint8_t getId() const { return m_id; }
    uint8_t getCapacity() const { return m_capacity; }
    const ItemPtr& getContainerItem() const { return m_containerItem; }
    const std::string& getName() const { return m_name; }
    bool hasParent() const { return m_hasParent; }
    bool isClosed() const { return m_closed; }
    bool isUnlocked() const { return m_unlocked; }
    bool hasPages() const { return m_hasPages; }
    uint16_t getSize() const { return m_size; }
    uint16_t getFirstIndex() const { return m_firstIndex; }

private:
    // Each returns whether it changed the container, so that the nested
    // push-out and pull-in undo their size change only when they happened.
    bool addItem(const ItemPtr& item, int slot);
    bool removeItem(int slot, const ItemPtr& lastItem);
    bool isFullPage() const;
    // `size` counts what the server says; a removal never wraps it below 0.
    void shrinkSize();
    static void adjustInventoryCacheForItem(const ItemPtr& item, int delta);

    uint8_t m_id;
    uint8_t m_capacity;
    ItemPtr m_containerItem;
    std::string m_name;
    bool m_hasParent;
    bool m_closed = false;
    bool m_unlocked;
    bool m_hasPages;
    uint16_t m_size;
    uint16_t m_firstIndex;
    std::deque<ItemPtr> m_items;
};
