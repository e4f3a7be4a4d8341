#include "sessionrecordpushes.h"

#include "unjustifiedpoints.h"
#include "vipentry.h"

#include <framework/lua/luacontainercasts.h>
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

int luavalue_push(const VipEntry& entry)
{
    g_lua.createTable(6, 0);
    int index = 0;
    const auto append = [&index](const auto& value) {
        luavalue_push(value);
        g_lua.rawSeti(++index);
    };
    append(entry.name);
    append(entry.status);
    append(entry.description);
    append(entry.iconId);
    append(entry.notifyLogin);
    append(entry.groupIds);
    return 1;
}
