#include "sessionrecordpushes.h"

#include "unjustifiedpoints.h"

#include <framework/lua/luainterface.h>

#include <string_view>

namespace {

void setUnjustifiedField(std::string_view key, uint8_t value)
{
    luavalue_push(value);
    g_lua.setField(key);
}

}

int luavalue_push(const UnjustifiedPoints& points)
{
    g_lua.createTable(0, 7);
    setUnjustifiedField("killsDay", points.killsDay);
    setUnjustifiedField("killsDayRemaining", points.killsDayRemaining);
    setUnjustifiedField("killsWeek", points.killsWeek);
    setUnjustifiedField("killsWeekRemaining", points.killsWeekRemaining);
    setUnjustifiedField("killsMonth", points.killsMonth);
    setUnjustifiedField("killsMonthRemaining", points.killsMonthRemaining);
    setUnjustifiedField("skullTime", points.skullTime);
    return 1;
}
