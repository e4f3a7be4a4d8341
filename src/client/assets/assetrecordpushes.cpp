/*
 * Builds the Lua tables for market, race and NPC records. Each overload creates one table, fills
 * it through setField, which converts a value and stores it under its key, and returns 1 for the
 * table left on the stack.
 */
#include <client/assets/assetrecordpushes.h>

#include <client/assets/luarecord.h>
#include <client/assets/marketdata.h>
#include <client/assets/npcdata.h>
#include <client/assets/outfitlightcasts.h>
#include <client/assets/racetype.h>

using luarecord::setField;

int luavalue_push(const MarketData& data)
{
    // Room for the six fields below; keep the number in step with them.
    luarecord::push(6);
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
    luarecord::push(4);
    setField("raceId", static_cast<int32_t>(race.raceId));
    setField("name", race.name);
    // Becomes a nested table, whose optional fields depend on the enabled game features.
    setField("outfit", race.outfit);
    setField("boss", race.boss);
    return 1;
}

int luavalue_push(const NPCData& data)
{
    luarecord::push(6);
    setField("name", data.name);
    setField("location", data.location);
    setField("salePrice", data.salePrice);
    setField("buyPrice", data.buyPrice);
    setField("currencyObjectTypeId", data.currencyObjectTypeId);
    setField("currencyQuestFlagDisplayName", data.currencyQuestFlagDisplayName);
    return 1;
}
