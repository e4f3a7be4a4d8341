/*
 * Turns the blessing dialog and its two kinds of list entry into Lua tables, each left on the
 * stack with 1 returned as the number of values pushed.
 */
#include "blessrecordpushes.h"

#include "blessdata.h"

#include <client/assets/luarecord.h>

using luarecord::setField;

int luavalue_push(const BlessingEntry& entry)
{
    luarecord::push(3);
    setField("blessBitwise", entry.blessBitwise);
    setField("playerBlessCount", entry.playerBlessCount);
    setField("store", entry.store);
    return 1;
}

int luavalue_push(const BlessLogEntry& entry)
{
    luarecord::push(3);
    setField("timestamp", entry.timestamp);
    setField("colorMessage", entry.colorMessage);
    setField("historyMessage", entry.historyMessage);
    return 1;
}

int luavalue_push(const BlessDialogData& data)
{
    // The number is the count of keys set below, both lists included, so a new field changes it
    // too. Empty lists are still set, under "blesses" and "logs".
    luarecord::push(12);
    setField("totalBless", data.totalBless);
    setField("blesses", data.blesses);
    setField("premium", data.premium);
    setField("promotion", data.promotion);
    setField("pvpMinXpLoss", data.pvpMinXpLoss);
    setField("pvpMaxXpLoss", data.pvpMaxXpLoss);
    setField("pveExpLoss", data.pveExpLoss);
    setField("equipPvpLoss", data.equipPvpLoss);
    setField("equipPveLoss", data.equipPveLoss);
    setField("skull", data.skull);
    setField("aol", data.aol);
    setField("logs", data.logs);
    return 1;
}
