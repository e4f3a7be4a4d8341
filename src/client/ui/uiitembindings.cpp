// UIItem: a widget showing one item with its count, time left and charges.

#include "luabindings.h"
#include "uiitem.h"

#include <client/things/item.h>
#include <framework/lua/luabinder.h>
#include <framework/ui/nativewidgetcreates.h>

// Makes the item widget usable from Lua: the class is registered as a kind of UIWidget, a factory
// is bound for creating it, and setters and getters follow under their C++ names. A script usually
// sets an item by id or by object, adjusts what is drawn over it, and reads the state back from
// the item shown.
void registerUIItemBindings()
{
    g_lua.registerClass<UIItem, UIWidget>();
    NativeWidgetCreates::bind<UIItem>([] { return std::make_shared<UIItem>(); });
    g_lua.bindClassMemberFunction<UIItem>("setItemId", &UIItem::setItemId);
    g_lua.bindClassMemberFunction<UIItem>("setItemCount", &UIItem::setItemCount);
    // Writes the same field as setItemCount, so the later of the two calls wins.
    g_lua.bindClassMemberFunction<UIItem>("setItemSubType", &UIItem::setItemSubType);
    g_lua.bindClassMemberFunction<UIItem>("setItemVisible", &UIItem::setItemVisible);
    g_lua.bindClassMemberFunction<UIItem>("setItem", &UIItem::setItem);
    g_lua.bindClassMemberFunction<UIItem>("setVirtual", &UIItem::setVirtual);
    g_lua.bindClassMemberFunction<UIItem>("setShowCount", &UIItem::setShowCount);
    g_lua.bindClassMemberFunction<UIItem>("setShowDuration", &UIItem::setShowDuration);
    g_lua.bindClassMemberFunction<UIItem>("setShowCharges", &UIItem::setShowCharges);
    g_lua.bindClassMemberFunction<UIItem>("setDisplayCount", &UIItem::setDisplayCount);
    // Same as setDisplayCount(-1): the item's own count is drawn again.
    g_lua.bindClassMemberFunction<UIItem>("clearDisplayCount", &UIItem::clearDisplayCount);
    g_lua.bindClassMemberFunction<UIItem>("clearItem", &UIItem::clearItem);
    // Gives the id of the item shown, or 0 without one, which can differ from the number passed to
    // setItemId.
    g_lua.bindClassMemberFunction<UIItem>("getItemId", &UIItem::getItemId);
    g_lua.bindClassMemberFunction<UIItem>("getItemCount", &UIItem::getItemCount);
    g_lua.bindClassMemberFunction<UIItem>("getItemSubType", &UIItem::getItemSubType);
    g_lua.bindClassMemberFunction<UIItem>("getItemCountOrSubType", &UIItem::getItemCountOrSubType);
    g_lua.bindClassMemberFunction<UIItem>("getItem", &UIItem::getItem);
    g_lua.bindClassMemberFunction<UIItem>("isVirtual", &UIItem::isVirtual);
    g_lua.bindClassMemberFunction<UIItem>("isItemVisible", &UIItem::isItemVisible);
    g_lua.bindClassMemberFunction<UIItem>("setFlipDirection", &UIItem::setFlipDirection);
    g_lua.bindClassMemberFunction<UIItem>("getFlipDirection", &UIItem::getFlipDirection);
}
