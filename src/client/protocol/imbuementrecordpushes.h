#pragma once

// Records of the imbuement window and tracker as Lua tables:
//   Imbuement: "id", "name", "description", "group", "tier", "type" (the
//       tier again), "imageId", "duration", "premiumOnly", "sources" (array
//       of {"item", "description"}), "cost", "successRate", "protectionCost";
//   ImbuementTrackerItem: "slot", "totalSlots", "item", "slots": a table of
//       {"id", "name", "iconId", "duration", "state"} with the slot of id k
//       at index k + 1, so free slots are holes (walk it with pairs).

struct ImbuementSource;
struct Imbuement;
struct ImbuementTrackerItem;

int luavalue_push(const ImbuementSource& source);
int luavalue_push(const Imbuement& imbuement);
int luavalue_push(const ImbuementTrackerItem& trackerItem);
