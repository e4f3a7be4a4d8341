// Item: a thing with a count, attributes and a decay clock.

#include "item.h"
#include "luabindings.h"

#include <client/assets/assetrecordpushes.h>
#include <framework/lua/luabinder.h>
#include <framework/lua/luacontainercasts.h>

// Scripts can change an item's count, tier and tooltip through these bindings, while its charges
// and decay clock are bound for reading only.
void registerItemBindings()
{
    g_lua.registerClass<Item, Thing>();
    // A negative or unknown id still gives scripts an item, with id 0, and not nil.
    g_lua.bindClassStaticFunction<Item>("create", &Item::create);
    // The clone has its own count and tier: setting them on it leaves the original as it was.
    g_lua.bindClassMemberFunction<Item>("clone", &Item::clone);
    // Also picks the patterns again, so the picture of a stack follows the count that a script
    // sets.
    g_lua.bindClassMemberFunction<Item>("setCount", &Item::setCount);
    g_lua.bindClassMemberFunction<Item>("setTooltip", &Item::setTooltip);
    // LocalPlayer matches items by id and tier together, so a new tier changes which lookups find
    // the item.
    g_lua.bindClassMemberFunction<Item>("setTier", &Item::setTier);
    g_lua.bindClassMemberFunction<Item>("getCount", &Item::getCount);
    g_lua.bindClassMemberFunction<Item>("getSubType", &Item::getSubType);
    g_lua.bindClassMemberFunction<Item>("getCountOrSubType", &Item::getCountOrSubType);
    // Functions with a Thing pointer are inherited ones, bound here under Item's own name; they
    // run on the item itself.
    g_lua.bindClassMemberFunction<Item>("getMeanPrice", &Thing::getMeanPrice);
    g_lua.bindClassMemberFunction<Item>("getClothSlot", &Item::getClothSlot);
    g_lua.bindClassMemberFunction<Item>("getId", &Thing::getId);
    // A snapshot in seconds: a script that shows a running clock has to ask again.
    g_lua.bindClassMemberFunction<Item>("getDurationTime", &Item::getDurationTime);
    g_lua.bindClassMemberFunction<Item>("getCharges", &Item::getCharges);
    g_lua.bindClassMemberFunction<Item>("getCyclopediaType", &Thing::getCyclopediaType);
    g_lua.bindClassMemberFunction<Item>("getProficiencyId", &Thing::getProficiencyId);
    g_lua.bindClassMemberFunction<Item>("getTooltip", &Item::getTooltip);
    g_lua.bindClassMemberFunction<Item>("getTier", &Item::getTier);
    g_lua.bindClassMemberFunction<Item>("hasDisplayCharges", &Item::hasDisplayCharges);
    g_lua.bindClassMemberFunction<Item>("isStackable", &Thing::isStackable);
    g_lua.bindClassMemberFunction<Item>("isQuiver", &Thing::isQuiver);
    g_lua.bindClassMemberFunction<Item>("isMarketable", &Thing::isMarketable);
    g_lua.bindClassMemberFunction<Item>("isFluidContainer", &Thing::isFluidContainer);
    g_lua.bindClassMemberFunction<Item>("hasWearOut", &Item::hasWearOut);
    g_lua.bindClassMemberFunction<Item>("hasClockExpire", &Item::hasClockExpire);
    g_lua.bindClassMemberFunction<Item>("hasExpire", &Item::hasExpire);
    g_lua.bindClassMemberFunction<Item>("hasExpireStop", &Item::hasExpireStop);
    g_lua.bindClassMemberFunction<Item>("isDualWield", &Thing::isDualWield);
    g_lua.bindClassMemberFunction<Item>("getMarketData", &Thing::getMarketData);
    g_lua.bindClassMemberFunction<Item>("getNpcSaleData", &Thing::getNpcSaleData);
}
