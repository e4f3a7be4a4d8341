#pragma once

// Records of the asset definitions as Lua tables:
//   MarketData: "category", "name", "requiredLevel", "restrictVocation",
//               "showAs", "tradeAs";
//   RaceType:   "raceId", "name", "outfit" (an outfit table), "boss";
//   NPCData:    "name", "location", "salePrice", "buyPrice",
//               "currencyObjectTypeId", "currencyQuestFlagDisplayName".

struct MarketData;
struct NPCData;
struct RaceType;

int luavalue_push(const MarketData& data);
int luavalue_push(const RaceType& race);
int luavalue_push(const NPCData& data);
