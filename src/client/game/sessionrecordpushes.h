#pragma once

// UnjustifiedPoints as a Lua table: "killsDay", "killsDayRemaining",
// "killsWeek", "killsWeekRemaining", "killsMonth", "killsMonthRemaining",
// "skullTime".

//
// VipEntry as an array of six: name, status, description, icon id, notify at
// login, the group ids (an array).

struct UnjustifiedPoints;
struct VipEntry;

int luavalue_push(const UnjustifiedPoints& points);
int luavalue_push(const VipEntry& entry);
