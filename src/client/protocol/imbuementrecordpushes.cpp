/*
 * Turns the imbuement records into Lua tables, each overload leaving its table on top of the stack
 * and returning 1. An imbuement's sources are pushed as a list of records, while a tracked item's
 * slots are written by hand, because the map's keys must become array positions.
 */
#include "imbuementrecordpushes.h"

#include "imbuementdata.h"

#include <client/assets/luarecord.h>
#include <client/things/item.h>
#include <framework/lua/luacontainercasts.h>

using luarecord::setField;

namespace {

void pushTrackerSlot(uint8_t slotId, const ImbuementTrackerSlot& slot)
{
    luarecord::push(5);
    setField("id", slotId);
    setField("name", slot.name);
    setField("iconId", slot.iconId);
    setField("duration", slot.duration);
    setField("state", slot.state);
}

}

int luavalue_push(const ImbuementSource& source)
{
    luarecord::push(2);
    setField("item", source.item);
    setField("description", source.description);
    return 1;
}

int luavalue_push(const Imbuement& imbuement)
{
    luarecord::push(13);
    // Ids from 2^31 up reach the scripts as negative numbers.
    setField("id", static_cast<int32_t>(imbuement.id));
    setField("name", imbuement.name);
    setField("description", imbuement.description);
    setField("group", imbuement.group);
    setField("tier", imbuement.tier);
    // Scripts read the tier under both names; there is no separate type.
    setField("type", imbuement.tier);
    setField("imageId", imbuement.imageId);
    setField("duration", imbuement.duration);
    setField("premiumOnly", imbuement.premiumOnly);
    setField("sources", imbuement.sources);
    setField("cost", imbuement.cost);
    setField("successRate", imbuement.successRate);
    setField("protectionCost", imbuement.protectionCost);
    return 1;
}

int luavalue_push(const ImbuementTrackerItem& trackerItem)
{
    luarecord::push(4);
    setField("slot", trackerItem.slot);
    setField("totalSlots", trackerItem.totalSlots);
    setField("item", trackerItem.item);
    // The slot of id k at index k + 1: free slots are holes.
    g_lua.createTable(static_cast<int>(trackerItem.slots.size()), 0);
    for (const auto& [slotId, slot] : trackerItem.slots) {
        // Leaves the slot's table on top of the stack for rawSeti to store and pop. Keys 0 and 2
        // land at indexes 1 and 3 and index 2 stays nil, so ipairs would stop after the first.
        pushTrackerSlot(slotId, slot);
        g_lua.rawSeti(static_cast<int>(slotId) + 1);
    }
    // Stores the finished array in the record beneath it, which is then the one value left.
    g_lua.setField("slots");
    return 1;
}
