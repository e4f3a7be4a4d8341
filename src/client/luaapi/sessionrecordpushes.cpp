/*
 * Turns the unjustified kill counters into one Lua table and returns 1 for it.
 */
#include <client/luaapi/sessionrecordpushes.h>

#include <client/game/unjustifiedpoints.h>
#include <client/luaapi/recordtable.h>

using recordtable::setField;

int luavalue_push(const UnjustifiedPoints& points)
{
    // Seven keys, set even when zero, so a script never has to tell a zero from nil.
    recordtable::pushRecord(7);
    setField("killsDay", points.killsDay);
    setField("killsDayRemaining", points.killsDayRemaining);
    setField("killsWeek", points.killsWeek);
    setField("killsWeekRemaining", points.killsWeekRemaining);
    setField("killsMonth", points.killsMonth);
    setField("killsMonthRemaining", points.killsMonthRemaining);
    setField("skullTime", points.skullTime);
    return 1;
}
