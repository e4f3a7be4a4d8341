#pragma once

// The item summary of the character cyclopedia in Lua: "inventory",
// "store", "stash", "depot", "inbox", each an array of {"itemId", "tier",
// "amount", "name"}.

struct ItemSummaryItem;
struct CyclopediaCharacterItemSummary;

int luavalue_push(const ItemSummaryItem& item);
int luavalue_push(const CyclopediaCharacterItemSummary& summary);
