/*
 * Turns the forge records into Lua tables for the scripts, with one luavalue_push overload per
 * record. Each opens a table with the number of its fields, sets them by name and returns 1, the
 * count of values it leaves on the Lua stack. The records nest: a list becomes an array whose
 * elements go through the overload of their own type, so the window's table reaches its items by
 * way of its transfers. Scripts read the fields by these names, so renaming one breaks its
 * readers.
 */
#include "forgerecordpushes.h"

#include "forgedata.h"
#include "recordtable.h"

using recordtable::setField;

int luavalue_push(const ForgeItemInfo& item)
{
    recordtable::pushRecord(3);
    setField("id", item.id);
    setField("tier", item.tier);
    setField("count", item.count);
    return 1;
}

int luavalue_push(const ForgeTierPrice& price)
{
    recordtable::pushRecord(2);
    setField("tier", price.tier);
    // Arrives as a Lua number, which is exact only up to 2^53.
    setField("price", price.price);
    return 1;
}

int luavalue_push(const ForgeTransferData& transfer)
{
    recordtable::pushRecord(2);
    setField("donors", transfer.donors);
    setField("receivers", transfer.receivers);
    return 1;
}

int luavalue_push(const ForgeOpenData& data)
{
    recordtable::pushRecord(5);
    setField("fusionItems", data.fusionItems);
    // The outer array has one element per group, and an empty group stays as an empty table, so
    // the groups keep the server's order, counted from 1.
    setField("convergenceFusion", data.convergenceFusion);
    setField("transfers", data.transfers);
    setField("convergenceTransfers", data.convergenceTransfers);
    setField("dustLevel", data.dustLevel);
    return 1;
}

int luavalue_push(const ForgeClassPrices& prices)
{
    recordtable::pushRecord(2);
    setField("classId", prices.classId);
    setField("tiers", prices.tiers);
    return 1;
}

int luavalue_push(const ForgeFusionGrade& grade)
{
    recordtable::pushRecord(2);
    setField("tier", grade.tier);
    setField("exaltedCores", grade.exaltedCores);
    return 1;
}

int luavalue_push(const ForgeConfigData& data)
{
    // 18 counts every field, the two convergence dust values included; without convergence 16 are
    // set.
    recordtable::pushRecord(18);
    setField("classPrices", data.classPrices);
    setField("fusionGrades", data.fusionGrades);
    // Set even without convergence, then as an empty array, whereas the two convergence dust
    // values below are left out and read as nil.
    setField("convergenceFusionPrices", data.convergenceFusionPrices);
    setField("convergenceTransferPrices", data.convergenceTransferPrices);
    setField("dustPercent", data.dustPercent);
    setField("dustToSliver", data.dustToSliver);
    setField("sliverToCore", data.sliverToCore);
    setField("dustPercentUpgrade", data.dustPercentUpgrade);
    setField("maxDustLevel", data.maxDustLevel);
    setField("maxDustCap", data.maxDustCap);
    setField("normalDustFusion", data.normalDustFusion);
    if (data.hasConvergence)
        setField("convergenceDustFusion", data.convergenceDustFusion);
    setField("normalDustTransfer", data.normalDustTransfer);
    if (data.hasConvergence)
        setField("convergenceDustTransfer", data.convergenceDustTransfer);
    setField("fusionChanceBase", data.fusionChanceBase);
    setField("fusionChanceImproved", data.fusionChanceImproved);
    setField("fusionReduceTierLoss", data.fusionReduceTierLoss);
    setField("hasConvergence", data.hasConvergence);
    return 1;
}

int luavalue_push(const ForgeResultData& result)
{
    recordtable::pushRecord(9);
    setField("actionType", result.actionType);
    setField("convergence", result.convergence);
    setField("success", result.success);
    setField("leftItemId", result.leftItemId);
    setField("leftTier", result.leftTier);
    setField("rightItemId", result.rightItemId);
    setField("rightTier", result.rightTier);
    setField("bonus", result.bonus);
    // Set for every result, but 0 unless the bonus is 2, so the bonus tells whether it means
    // anything.
    setField("coreCount", result.coreCount);
    return 1;
}

int luavalue_push(const ForgeHistoryEntry& entry)
{
    recordtable::pushRecord(4);
    setField("createdAt", entry.createdAt);
    setField("actionType", entry.actionType);
    setField("description", entry.description);
    setField("bonus", entry.bonus);
    return 1;
}
