#pragma once

// The blessing dialog as a Lua table: "totalBless", "blesses" (array of
// {"blessBitwise", "playerBlessCount", "store"}), "premium", "promotion",
// "pvpMinXpLoss", "pvpMaxXpLoss", "pveExpLoss", "equipPvpLoss",
// "equipPveLoss", "skull", "aol", "logs" (array of {"timestamp",
// "colorMessage", "historyMessage"}).

struct BlessingEntry;
struct BlessLogEntry;
struct BlessDialogData;

int luavalue_push(const BlessingEntry& entry);
int luavalue_push(const BlessLogEntry& entry);
int luavalue_push(const BlessDialogData& data);
