/*
 * Checks the conversion between Lua tables and C++ containers in both directions. On the way in,
 * probe functions bound as Lua globals take a container and return a description of what arrived;
 * entries that do not convert are dropped, while an argument that is no table makes the call fail.
 * On the way out, a container is pushed and examined by a Lua expression that knows it as pushed.
 */
#include "binderfixture.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

// Each probe takes a container and gives back, as text, what it received.
class LuaContainerCastsTest : public BinderTest
{
protected:
    void SetUp() override
    {
        BinderTest::SetUp();
        g_lua.bindGlobalFunction("asBytes", [](const std::vector<uint8_t>& values) { return fmt::format("{}", values); });
        g_lua.bindGlobalFunction("asTexts", [](const std::vector<std::string>& values) { return fmt::format("{}", values); });
        g_lua.bindGlobalFunction("asLists", [](const std::vector<std::vector<int>>& values) { return fmt::format("{}", values); });
        // The pointers have no useful text form, so this probe reports only how many arrived.
        g_lua.bindGlobalFunction(
            "asShapes", [](const std::vector<std::shared_ptr<ShapeBase>>& shapes) { return static_cast<int>(shapes.size()); });
        g_lua.bindGlobalFunction("asIntMap", [](const std::map<int, int>& values) { return fmt::format("{}", values); });
        g_lua.bindGlobalFunction("asTextMap", [](const std::map<std::string, std::string>& values) { return fmt::format("{}", values); });
        g_lua.bindGlobalFunction("asHashMap", [](const std::unordered_map<std::string, int>& values) {
            // The order of an unordered_map is not fixed, so it is copied into a sorted map to
            // make the text predictable.
            return fmt::format("{}", std::map<std::string, int>(values.begin(), values.end()));
        });
    }
};

TEST_F(LuaContainerCastsTest, TablesReadIntoContainersDroppingWhatDoesNotConvert)
{
    // Dropped entries leave no gap: the text in the first row vanishes and 300 moves up, cut to
    // eight bits as 300 - 256 = 44. A vector takes the values of named keys too, as with x = 8. In
    // a map the pair goes when either half fails, so x = 5 is lost for its key and [2] = 'y' for
    // its value.
    const struct
    {
        const char* call;
        const char* expected;
    } cases[] = {
        {"asBytes({1, 'no number', 300})", "[1, 44]"},
        {"asBytes({})", "[]"},
        {"asBytes({7, x = 8})", "[7, 8]"},
        // The text cast never fails: every value is kept.
        {"asTexts({'a', 2, true})", "[\"a\", \"2\", \"\"]"},
        {"asLists({{1, 2}, 'skipped', {3}})", "[[1, 2], [3]]"},
        {"asShapes({ShapeSquare.create(), 5, ShapeOther.create()})", "2"},
        {"asIntMap({[3] = 30, [1] = 10, x = 5, [2] = 'y'})", "{1: 10, 3: 30}"},
        {"asIntMap({['4'] = '40'})", "{4: 40}"},
        {"asTextMap({a = 1, [2] = 'b'})", "{\"2\": \"b\", \"a\": \"1\"}"},
        {"asHashMap({a = 1, b = true})", "{\"a\": 1}"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(text(row.call), row.expected);
    }
}

TEST_F(LuaContainerCastsTest, ValuesThatAreNoTablesFail)
{
    for (const char* call : {"asBytes(nil)", "asBytes(5)", "asIntMap('x')", "asTextMap(nil)"}) {
        SCOPED_TRACE(call);
        // A nil is not read as an empty container; it fails like a number or a text does.
        EXPECT_NE(errorOf(call).find("attempt to cast a"), std::string::npos);
    }
}

// A numeric key read as text must not turn into a string in the table
// being walked, or the walk would lose its place.
TEST_F(LuaContainerCastsTest, NumericKeysStayNumbersWhileReadAsText)
{
    run("numeric = {[1] = 'a', [2] = 'b', [3] = 'c'}");
    // In the Lua API, lua_tolstring turns a number into a string in its own stack slot, and
    // lua_next cannot go on reliably from a key changed that way. All three pairs arriving shows
    // that the walk kept its number.
    EXPECT_EQ(text("asTextMap(numeric)"), "{\"1\": \"a\", \"2\": \"b\", \"3\": \"c\"}");
    EXPECT_EQ(text("type(next(numeric))"), "number");
}

TEST_F(LuaContainerCastsTest, ContainersPushAsTables)
{
    // The length 3, a colon, then the first and third elements, 5 and 7.
    EXPECT_EQ(pushedAs(std::vector<int>{5, 6, 7}, "#pushed .. ':' .. pushed[1] .. pushed[3]"), "3:57");
    EXPECT_EQ(pushedAs(std::vector<int>{}, "type(pushed) .. #pushed"), "table0");
    EXPECT_EQ(pushedAs(std::vector<std::vector<std::string>>{{"a"}, {"b", "c"}}, "pushed[2][2]"), "c");
    // A null pointer is pushed as nil but still uses up its index, so the square is found at 2.
    EXPECT_EQ(pushedAs(std::vector<std::shared_ptr<ShapeBase>>{nullptr, std::make_shared<ShapeSquare>()},
                  "tostring(pushed[1]) .. ' ' .. pushed[2]:getClassName()"),
        "nil ShapeSquare");
    // A tuple becomes a table counted from 1. The boolean needs tostring, as Lua cannot join one
    // to a string.
    EXPECT_EQ(pushedAs(std::make_tuple(1, std::string("two"), true), "pushed[1] .. pushed[2] .. tostring(pushed[3])"), "1twotrue");
    EXPECT_EQ(pushedAs(std::map<std::string, int>{{"a", 1}, {"b", 2}}, "pushed.a + pushed.b"), "3");
    EXPECT_EQ(pushedAs(std::unordered_map<int, std::string>{{10, "x"}}, "pushed[10]"), "x");
    EXPECT_EQ(g_lua.stackSize(), 0);
}

}
