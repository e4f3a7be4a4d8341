/*
 * Turns inspection results into Lua tables. Each push makes its record first and then sets the
 * fields on it, leaving that one table on the stack; a character's inventory goes through the item
 * push, so a nested item has the same shape as one pushed alone.
 */
#include "inspectionrecordpushes.h"

#include "inspectiondata.h"

#include <client/assets/luarecord.h>
#include <client/assets/outfitlightcasts.h>
#include <client/things/item.h>
#include <framework/lua/luacontainercasts.h>

#include <string>
#include <string_view>
#include <utility>

using luarecord::setField;

namespace {

void setDescriptions(std::string_view key, const InspectionDescriptions& descriptions)
{
    // The array is built above the record, so the record must be on top when this is called; the
    // final setField then stores the array in it.
    luabinder::detail::pushArray(descriptions, [](const std::pair<std::string, std::string>& description) {
        luarecord::push(2);
        setField("key", description.first);
        setField("value", description.second);
    });
    g_lua.setField(key);
}

}

int luavalue_push(const InspectionItem& item)
{
    luarecord::push(5);
    setField("slot", item.slot);
    setField("name", item.name);
    setField("item", item.item);
    setField("imbuements", item.imbuements);
    setDescriptions("descriptions", item.descriptions);
    return 1;
}

int luavalue_push(const CharacterInspection& inspection)
{
    luarecord::push(6);
    setField("inspectionType", inspection.inspectionType);
    // Reaches Lua signed: 2147483647 stays as it is, while 4294967295 becomes -1.
    setField("creatureId", static_cast<int32_t>(inspection.creatureId));
    setField("inventoryItems", inspection.inventoryItems);
    setField("playerName", inspection.playerName);
    setField("outfit", inspection.outfit);
    setDescriptions("playerDescriptions", inspection.playerDescriptions);
    return 1;
}

int luavalue_push(const ItemDetail& detail)
{
    luarecord::push(6);
    setField("inspectionType", detail.inspectionType);
    // Same signed conversion as for a character, so the ids of both records compare equal in
    // scripts.
    setField("creatureId", static_cast<int32_t>(detail.creatureId));
    setField("name", detail.name);
    setField("item", detail.item);
    setField("imbuements", detail.imbuements);
    setDescriptions("descriptions", detail.descriptions);
    return 1;
}
