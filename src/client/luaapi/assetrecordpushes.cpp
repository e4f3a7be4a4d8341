/*
 * Hands market and race records to scripts as fresh Lua tables. Each push leaves one table on the
 * stack and returns 1, the count of values pushed.
 */
#include <client/luaapi/assetrecordpushes.h>

#include <client/assets/marketdata.h>
#include <client/assets/racetype.h>
#include <client/luaapi/outfitlightcasts.h>
#include <client/luaapi/recordtable.h>

using recordtable::setField;

int luavalue_push(const MarketData& data)
{
    recordtable::pushRecord(6);
    setField("category", data.category);
    setField("name", data.name);
    setField("requiredLevel", data.requiredLevel);
    setField("restrictVocation", data.restrictVocation);
    setField("showAs", data.showAs);
    setField("tradeAs", data.tradeAs);
    return 1;
}

int luavalue_push(const RaceType& race)
{
    recordtable::pushRecord(4);
    // Narrowed to a signed 32-bit integer, so an id above 2147483647 would not keep its value.
    setField("raceId", static_cast<int32_t>(race.raceId));
    setField("name", race.name);
    setField("outfit", race.outfit);
    setField("boss", race.boss);
    return 1;
}
