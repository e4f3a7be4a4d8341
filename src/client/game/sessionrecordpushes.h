#pragma once

// UnjustifiedPoints as a Lua table: "killsDay", "killsDayRemaining",
// "killsWeek", "killsWeekRemaining", "killsMonth", "killsMonthRemaining",
// "skullTime".

struct UnjustifiedPoints;

int luavalue_push(const UnjustifiedPoints& points);
