/*
 * Turns a store category into a Lua table whose shape depends on whether the category has a
 * parent.
 */
#include <client/luaapi/storerecordpushes.h>

#include <client/protocol/recordtable.h>
#include <client/protocol/storedata.h>

using recordtable::setField;

int luavalue_push(const StoreCategory& category)
{
    // An empty parent name marks a top level category: it sets four keys, a subcategory all five.
    const bool isTopLevel = category.parent.empty();
    recordtable::pushRecord(5);
    setField("name", category.name);
    if (!isTopLevel)
        setField("parent", category.parent);
    setField("state", category.state);
    setField("icons", category.icons);
    if (isTopLevel)
        setField("subCategories", category.subCategories);
    else
        setField("subCategories", decltype(category.subCategories)());
    return 1;
}
