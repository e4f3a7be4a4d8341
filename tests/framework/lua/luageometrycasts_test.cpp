/*
 * Checks how Lua values turn into points, sizes, rectangles, colours and positions, and which
 * tables those give back to scripts. The cast tests are rows of a Lua expression and its expected
 * text: castOf evaluates the expression, casts the result and writes it through the describe
 * overload for its type. The push tests go the other way through the Lua function show, which
 * SetUp defines. The last test sends both directions through bound functions.
 */
#include "binderfixture.h"

#include <framework/core/color.h>
#include <framework/core/point.h>
#include <framework/core/position.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/lua/luageometrycasts.h>

#include <fmt/format.h>

#include <string>

namespace {

std::string describe(const Point& point)
{
    return fmt::format("{} {}", point.x, point.y);
}
std::string describe(const Size& size)
{
    return fmt::format("{} {}", size.width, size.height);
}
// By its corners.
std::string describe(const Rect& rect)
{
    // An empty rectangle has its far corner before its near one, so "0 0 -1 -1" differs from a
    // one-pixel "0 0 0 0".
    return fmt::format("{} {} {} {}", rect.x1, rect.y1, rect.x2, rect.y2);
}
std::string describe(const Color& color)
{
    return fmt::format("{} {} {} {}", color.r(), color.g(), color.b(), color.a());
}
std::string describe(const Position& position)
{
    return fmt::format("{} {} {}", position.x, position.y, position.z);
}

struct CastCase
{
    const char* expression;
    const char* expected; // the native value, or "fails"
};

class LuaGeometryCastsTest : public BinderTest
{
protected:
    void SetUp() override
    {
        BinderTest::SetUp();
        // A table as its sorted "key=value" pairs; any other value as tostring.
        run("function show(t)\n"
            "  if type(t) ~= 'table' then return tostring(t) end\n"
            "  local keys = {}\n"
            "  for k in pairs(t) do keys[#keys + 1] = k end\n"
            "  table.sort(keys)\n"
            "  for i, k in ipairs(keys) do keys[i] = k .. '=' .. tostring(t[k]) end\n"
            "  return table.concat(keys, ' ')\n"
            "end");
    }

    // The native value read from a Lua expression, or "fails". A cast leaves
    // the stack as it found it.
    template<typename T>
    static std::string castOf(const std::string& expression)
    {
        g_lua.evaluateExpression(expression, "=test");
        // Taken with the expression's value already pushed, so the comparison below sees only what
        // the cast itself adds or removes.
        const int top = g_lua.stackSize();
        T value{};
        const bool converted = luavalue_cast(-1, value);
        EXPECT_EQ(g_lua.stackSize(), top);
        g_lua.pop();
        return converted ? describe(value) : "fails";
    }

    template<typename T, size_t N>
    static void expectCasts(const CastCase (&cases)[N])
    {
        for (const CastCase& row : cases) {
            SCOPED_TRACE(row.expression);
            EXPECT_EQ(castOf<T>(row.expression), row.expected);
        }
    }

    // The Lua form of a native value, through show().
    template<typename T>
    static std::string pushed(const T& value)
    {
        return pushedAs(value, "show(pushed)");
    }
};

// Table numbers lose their fraction toward zero, -3.9 to -3, and keep their low 32 bits, so 2^32 +
// 5 gives 5. The text '7' counts as 7, but true as 0. A text point needs exactly two numbers;
// blanks may come before a number, not after the last.
TEST_F(LuaGeometryCastsTest, PointsFromTablesTextsAndNil)
{
    const CastCase cases[] = {
        {"nil", "0 0"},
        {"{x = 3, y = -4}", "3 -4"},
        {"{x = '7', y = true}", "7 0"},
        {"{x = 3.9, y = -3.9}", "3 -3"},
        {"{x = 2^32 + 5}", "5 0"},
        {"{}", "0 0"},
        {"'10 20'", "10 20"},
        {"' 10\\t-20'", "10 -20"},
        {"'10 20 '", "fails"},
        {"'10'", "fails"},
        {"'10 20 30'", "fails"},
        {"'ten twenty'", "fails"},
        {"12", "fails"},
        {"true", "fails"},
        {"print", "fails"},
    };
    expectCasts<Point>(cases);
}

// Only width and height are read, so w and h give "0 0". A number too large for 32 bits fails in a
// text, although a table number wraps, as the point rows show.
TEST_F(LuaGeometryCastsTest, SizesFromTablesTextsAndNil)
{
    const CastCase cases[] = {
        // nil is no size, not the invalid one.
        {"nil", "0 0"},
        {"{width = 5, height = 6}", "5 6"},
        {"{width = 5}", "5 0"},
        {"{w = 5, h = 6}", "0 0"},
        {"'10 20'", "10 20"},
        {"'10 20 '", "fails"},
        {"'10'", "fails"},
        {"'10 99999999999'", "fails"},
        {"1020", "fails"},
        {"false", "fails"},
    };
    expectCasts<Size>(cases);
}

// The far corner is inclusive: x2 = x + width - 1, so x = 1 with width = 3 ends at 3, and a zero
// width at x = 5 ends at 4. In the wrapping row 2^31 - 1 + 2 - 1 is 2^31, one past the largest
// int.
TEST_F(LuaGeometryCastsTest, RectanglesFromTablesTextsAndNil)
{
    const CastCase cases[] = {
        {"nil", "0 0 -1 -1"},
        {"{x = 5, y = 6}", "5 6 4 5"},
        {"{x = 1, y = 2, width = 3, height = 4}", "1 2 3 5"},
        {"{width = 10, height = 1}", "0 0 9 0"},
        // The far corner wraps as 32-bit integers do.
        {"{x = 2^31 - 1, width = 2}", "2147483647 0 -2147483648 -1"},
        {"'1 2 3 4'", "1 2 3 5"},
        {"'1 2 3'", "fails"},
        {"'1 2 3 4 '", "fails"},
        {"1234", "fails"},
        {"{}", "0 0 -1 -1"},
    };
    expectCasts<Rect>(cases);
}

// nil is opaque white, but an empty table is transparent black. Table channels keep their low
// byte: 266 - 256 = 10, and -1 becomes 255. The last pair of '#ff000080' is alpha, 0x80 = 128.
TEST_F(LuaGeometryCastsTest, ColoursFromTablesTextsAndNil)
{
    const CastCase cases[] = {
        {"nil", "255 255 255 255"},
        // A missing channel is 0: without "a" the colour is transparent.
        {"{r = 255}", "255 0 0 0"},
        {"{r = 266, g = -1, b = '7', a = 128}", "10 255 7 128"},
        {"{}", "0 0 0 0"},
        {"'#ff000080'", "255 0 0 128"},
        {"'red'", "255 0 0 255"},
        {"'red '", "fails"},
        {"'nocolour'", "fails"},
        {"12", "fails"},
        {"true", "fails"},
    };
    expectCasts<Color>(cases);
}

// Unlike the other types, a position refuses nil and text. Its z keeps one byte, 263 - 256 = 7,
// while x and y keep 32 bits.
TEST_F(LuaGeometryCastsTest, PositionsOnlyFromTables)
{
    const CastCase cases[] = {
        {"{x = 100, y = 200}", "100 200 0"},
        {"{x = 1, y = 2, z = 263}", "1 2 7"},
        {"{x = -1, y = 2^32 + 3, z = -1}", "-1 3 255"},
        {"{}", "0 0 0"},
        {"nil", "fails"},
        {"'1 2 3'", "fails"},
        {"5", "fails"},
    };
    expectCasts<Position>(cases);
}

TEST_F(LuaGeometryCastsTest, PushesGiveTheTablesScriptsRead)
{
    Color halfRed = Color::white;
    halfRed.setRedF(0.5f);
    Rect wide;
    // The lowest int is written as a difference because 2147483648 does not fit an int. The width,
    // 2147483647 + 2147483648 + 1, is 2^32 and wraps to 0.
    wide.setCoords(-2147483647 - 1, 0, 2147483647, 0);
    // Each push runs while this table is built, so the stack check after the loop covers them all.
    // Position() becomes nil, yet 65535, 65535 with z = 7 stays a table.
    const struct
    {
        const char* name;
        std::string actual;
        const char* expected;
    } cases[] = {
        {"point", pushed(Point(3, -4)), "x=3 y=-4"},
        {"default size", pushed(Size()), "height=-1 width=-1"},
        {"empty rect", pushed(Rect()), "height=0 width=0 x=0 y=0"},
        {"rect", pushed(Rect(1, 2, 3, 4)), "height=4 width=3 x=1 y=2"},
        {"rect wider than 32 bits", pushed(wide), "height=1 width=0 x=-2147483648 y=0"},
        {"colour", pushed(Color(255, 0, 0, 128)), "a=128 b=0 g=0 r=255"},
        {"white", pushed(Color::white), "a=255 b=255 g=255 r=255"},
        {"float channel", pushed(halfRed), "a=255 b=255 g=255 r=127"},
        {"position", pushed(Position(100, 200, 7)), "x=100 y=200 z=7"},
        {"invalid position", pushed(Position()), "nil"},
        {"off-map position", pushed(Position(65535, 65535, 7)), "x=65535 y=65535 z=7"},
        {"negative position", pushed(Position(-5, 0, 255)), "x=-5 y=0 z=255"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.actual, row.expected);
    }
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(LuaGeometryCastsTest, BoundFunctionsConvertBothWaysAndNameTheTypeOnFailure)
{
    g_lua.bindGlobalFunction("sameRect", [](const Rect& rect) { return rect; });
    g_lua.bindGlobalFunction("samePosition", [](const Position& position) { return position; });
    // Arguments left out arrive as nil, so mix() shows what nil means for each type: "0 0", "0 0"
    // and opaque white.
    g_lua.bindGlobalFunction("mix", [](const Point& point, const Size& size, const Color& color) {
        return describe(point) + " " + describe(size) + " " + describe(color);
    });
    EXPECT_EQ(text("show(sameRect('1 2 3 4'))"), "height=4 width=3 x=1 y=2");
    EXPECT_EQ(text("show(sameRect())"), "height=0 width=0 x=0 y=0");
    EXPECT_EQ(text("show(samePosition({x = 65535, y = 65535, z = 255}))"), "nil");
    EXPECT_EQ(text("mix()"), "0 0 0 0 255 255 255 255");

    const struct
    {
        const char* call;
        const char* message;
    } failures[] = {
        {"mix('1 2 ')", "attempt to cast a 'string' lua value to 'class TPoint<int>'"},
        {"mix(nil, '10 20 ')", "attempt to cast a 'string' lua value to 'class TSize<int>'"},
        {"mix(nil, nil, 5)", "attempt to cast a 'number' lua value to 'class Color'"},
        {"sameRect(true)", "attempt to cast a 'boolean' lua value to 'class TRect<int>'"},
        {"samePosition()", "attempt to cast a 'nil' lua value to 'class Position'"},
    };
    for (const auto& row : failures) {
        SCOPED_TRACE(row.call);
        // Position 0 means the error starts with this text; what follows is not compared. The
        // errorOf after << repeats the call only when the check fails.
        EXPECT_EQ(errorOf(row.call).find(std::string("C++ call failed: LUA ERROR: ") + row.message), 0u) << errorOf(row.call);
    }
}

}
