/*
 * Builds the Lua tables of the item summary, with the lists of the outer record relying on the
 * overload for a single item to convert their entries.
 */
#include "cyclopediasummarypushes.h"

#include "cyclopediaitemsummary.h"
#include "recordtable.h"

using recordtable::setField;

int luavalue_push(const ItemSummaryItem& item)
{
    recordtable::pushRecord(4);
    setField("itemId", item.itemId);
    setField("tier", item.tier);
    setField("amount", item.amount);
    setField("name", item.name);
    return 1;
}

int luavalue_push(const CyclopediaCharacterItemSummary& summary)
{
    recordtable::pushRecord(5);
    setField("inventory", summary.inventory);
    setField("store", summary.store);
    setField("stash", summary.stash);
    setField("depot", summary.depot);
    setField("inbox", summary.inbox);
    return 1;
}
