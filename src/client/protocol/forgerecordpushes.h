#pragma once

// The forge window in Lua:
//   ForgeItemInfo: "id", "tier", "count";
//   ForgeTierPrice: "tier", "price";
//   ForgeTransferData: "donors", "receivers";
//   ForgeOpenData: "fusionItems", "convergenceFusion" (array of arrays),
//       "transfers", "convergenceTransfers", "dustLevel";
//   ForgeClassPrices: "classId", "tiers"; ForgeFusionGrade: "tier",
//       "exaltedCores";
//   ForgeConfigData: its fields under their names, "convergenceDustFusion"
//       and "convergenceDustTransfer" only when it has convergence;
//   ForgeResultData: "actionType", "convergence", "success", "leftItemId",
//       "leftTier", "rightItemId", "rightTier", "bonus", "coreCount";
//   ForgeHistoryEntry: "createdAt", "actionType", "description", "bonus".

struct ForgeItemInfo;
struct ForgeTierPrice;
struct ForgeTransferData;
struct ForgeOpenData;
struct ForgeClassPrices;
struct ForgeFusionGrade;
struct ForgeConfigData;
struct ForgeResultData;
struct ForgeHistoryEntry;

int luavalue_push(const ForgeItemInfo& item);
int luavalue_push(const ForgeTierPrice& price);
int luavalue_push(const ForgeTransferData& transfer);
int luavalue_push(const ForgeOpenData& data);
int luavalue_push(const ForgeClassPrices& prices);
int luavalue_push(const ForgeFusionGrade& grade);
int luavalue_push(const ForgeConfigData& data);
int luavalue_push(const ForgeResultData& result);
int luavalue_push(const ForgeHistoryEntry& entry);
