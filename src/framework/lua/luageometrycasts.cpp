/*
 * Converts points, sizes, rectangles, colours and positions between native values and Lua tables.
 * The luavalue_cast overloads look for a table first, then, except for positions, for text and
 * nil, and their result tells whether the value converted. The luavalue_push overloads leave one
 * value on the stack and return 1, which luaCallGlobalField adds up to get its argument count.
 * Rectangles cross as origin and extent but are held as inclusive corners, so both directions go
 * through the corner helpers.
 */
#include "luageometrycasts.h"

#include "luainterface.h"
#include "luastack.h"

#include <framework/core/cast.h>
#include <framework/core/color.h>
#include <framework/core/point.h>
#include <framework/core/position.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>

#include <luajit-2.1/lua.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace {


int32_t intField(int table, const char* key)
{
    return luabinder::detail::integerField<int32_t>(table, key);
}

void setIntField(lua_State* L, const char* key, int64_t value)
{
    // The pushed value puts the table at -2; lua_setfield pops the value again, so the table is
    // back on top for the next field.
    lua_pushinteger(L, static_cast<lua_Integer>(value));
    lua_setfield(L, -2, key);
}

// a + b - 1 with the wrap of 32-bit two's complement: the far corner of an
// extent, and back.
int32_t farCorner(int32_t start, int32_t extent)
{
    // Unsigned arithmetic, because signed overflow is undefined. Start 10 with extent 5 ends at
    // 14; extent 0 ends at 9, which extentOf turns back into 0.
    return static_cast<int32_t>(static_cast<uint32_t>(start) + static_cast<uint32_t>(extent) - 1u);
}
int32_t extentOf(int32_t start, int32_t end)
{
    return static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(start) + 1u);
}

// The text form of the value at `index`, read from a copy, so that a
// number on the stack stays a number.
template<typename... T>
bool readWholeText(int index, T&... values)
{
    return stdext::readWholeText(g_lua.toString(index), values...);
}

Rect rectFromExtents(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Rect rect;
    rect.setCoords(x, y, farCorner(x, width), farCorner(y, height));
    return rect;
}

}

bool luavalue_cast(int index, Point& point)
{
    lua_State* L = g_lua.getState();
    if (lua_istable(L, index)) {
        point = {intField(index, "x"), intField(index, "y")};
        return true;
    }
    // lua_isstring is also true for a number, so a lone number is parsed as text and never reaches
    // the nil test.
    if (lua_isstring(L, index)) {
        return readWholeText(index, point);
    }
    // The point is zeroed for whatever else was passed, but only nil counts as converted: a
    // boolean gives false.
    point = {};
    return lua_isnil(L, index);
}

bool luavalue_cast(int index, Size& size)
{
    lua_State* L = g_lua.getState();
    if (lua_istable(L, index)) {
        size = {intField(index, "width"), intField(index, "height")};
        return true;
    }
    if (lua_isstring(L, index)) {
        return readWholeText(index, size);
    }
    // nil is "no size", not the invalid (-1, -1).
    size = {0, 0};
    return lua_isnil(L, index);
}

bool luavalue_cast(int index, Rect& rect)
{
    lua_State* L = g_lua.getState();
    if (lua_istable(L, index)) {
        rect = rectFromExtents(intField(index, "x"), intField(index, "y"), intField(index, "width"), intField(index, "height"));
        return true;
    }
    if (lua_isstring(L, index)) {
        // Read into plain integers first, since the text holds an extent where Rect holds a
        // corner: "10 20 5 5" ends at (14, 24). Text that fails to parse leaves rect unchanged.
        std::array<int, 4> values{};
        if (!readWholeText(index, values[0], values[1], values[2], values[3]))
            return false;
        rect = rectFromExtents(values[0], values[1], values[2], values[3]);
        return true;
    }
    rect = {};
    return lua_isnil(L, index);
}

bool luavalue_cast(int index, Color& color)
{
    lua_State* L = g_lua.getState();
    // White is the result for nil; a table overwrites all four channels, so none of it remains
    // there.
    color = Color::white;
    if (lua_istable(L, index)) {
        color.setRed(luabinder::detail::integerField<uint8_t>(index, "r"));
        color.setGreen(luabinder::detail::integerField<uint8_t>(index, "g"));
        color.setBlue(luabinder::detail::integerField<uint8_t>(index, "b"));
        color.setAlpha(luabinder::detail::integerField<uint8_t>(index, "a"));
        return true;
    }
    if (lua_isstring(L, index))
        return readWholeText(index, color);
    return lua_isnil(L, index);
}

bool luavalue_cast(int index, Position& position)
{
    lua_State* L = g_lua.getState();
    // Nil fails here and position keeps its old value, so the nil pushed for an invalid position
    // does not read back.
    if (!lua_istable(L, index))
        return false;
    position = Position(intField(index, "x"), intField(index, "y"), luabinder::detail::integerField<uint8_t>(index, "z"));
    return true;
}

int luavalue_push(const Point& point)
{
    lua_State* L = g_lua.getState();
    lua_createtable(L, 0, 2);
    setIntField(L, "x", point.x);
    setIntField(L, "y", point.y);
    return 1;
}

int luavalue_push(const Size& size)
{
    lua_State* L = g_lua.getState();
    lua_createtable(L, 0, 2);
    setIntField(L, "width", size.width);
    setIntField(L, "height", size.height);
    return 1;
}

int luavalue_push(const Rect& rect)
{
    lua_State* L = g_lua.getState();
    lua_createtable(L, 0, 4);
    setIntField(L, "x", rect.x1);
    setIntField(L, "y", rect.y1);
    setIntField(L, "width", extentOf(rect.x1, rect.x2));
    setIntField(L, "height", extentOf(rect.y1, rect.y2));
    return 1;
}

int luavalue_push(const Color& color)
{
    // The packed bytes are the channels times 255, truncated.
    lua_State* L = g_lua.getState();
    lua_createtable(L, 0, 4);
    setIntField(L, "r", color.r());
    setIntField(L, "g", color.g());
    setIntField(L, "b", color.b());
    setIntField(L, "a", color.a());
    return 1;
}

int luavalue_push(const Position& position)
{
    lua_State* L = g_lua.getState();
    // Tested before the table is made, so that either way exactly one value is pushed.
    if (position == Position()) {
        lua_pushnil(L);
        return 1;
    }
    lua_createtable(L, 0, 3);
    setIntField(L, "x", position.x);
    setIntField(L, "y", position.y);
    setIntField(L, "z", position.z);
    return 1;
}
