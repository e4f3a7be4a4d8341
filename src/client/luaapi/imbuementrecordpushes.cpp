/*
 * Turns imbuements, their sources and the tracker's items into Lua tables. Each luavalue_push
 * returns 1 for the one table it leaves on the stack, while the tracker's slots are built by a
 * helper that runs as a callback for each map entry.
 */
#include <client/luaapi/imbuementrecordpushes.h>

#include <client/protocol/recordtable.h>
#include <client/protocol/imbuementdata.h>
#include <client/things/item.h>

using recordtable::setField;

namespace {

// The id comes from the map's key, as the slot itself does not carry it. Returns nothing, but must
// leave exactly one table on the stack for pushMapArray to collect.
void pushTrackerSlot(uint8_t slotId, const ImbuementTrackerSlot& slot)
{
    recordtable::pushRecord(5);
    setField("id", slotId);
    setField("name", slot.name);
    setField("iconId", slot.iconId);
    setField("duration", slot.duration);
    setField("state", slot.state);
}

}

int luavalue_push(const ImbuementSource& source)
{
    recordtable::pushRecord(2);
    setField("item", source.item);
    setField("description", source.description);
    return 1;
}

int luavalue_push(const Imbuement& imbuement)
{
    // 13 keys from 12 members, because the tier is written twice.
    recordtable::pushRecord(13);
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
    recordtable::pushRecord(4);
    setField("slot", trackerItem.slot);
    setField("totalSlots", trackerItem.totalSlots);
    setField("item", trackerItem.item);
    recordtable::pushMapArray(trackerItem.slots, pushTrackerSlot);
    // Takes the array that pushMapArray left on top of the stack, so it must follow directly.
    g_lua.setField("slots");
    return 1;
}
