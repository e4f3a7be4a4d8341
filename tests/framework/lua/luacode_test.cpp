/*
 * Checks how source text becomes a value on the Lua stack: loadFunction gives a function,
 * evaluateExpression the value of an expression, and loadBuffer compiles a named chunk. The tests
 * load a string, then call or read what was pushed, and make sure that nothing else stays behind.
 * Text that does not compile, or an expression that fails while it runs, ends in a LuaException.
 */
#include <framework/lua/luaexception.h>
#include <framework/lua/luainterface.h>

#include <support/logcapture.h>
#include <support/luafixture.h>

namespace {

using LuaCodeTest = LuaFixture;

TEST_F(LuaCodeTest, BodyBecomesAFunctionOfSelf)
{
    // Text that is not a function itself is taken as a body whose parameter is self, here 21,
    // which gives 42.
    g_lua.loadFunction("return self * 2", "body");
    ASSERT_TRUE(g_lua.isFunction());
    g_lua.pushInteger(21);
    ASSERT_EQ(g_lua.call(1, 1), 1);
    EXPECT_EQ(g_lua.toInteger(), 42);
}

TEST_F(LuaCodeTest, FunctionTextIsThatFunction)
{
    // Text that already is a function is not wrapped in another one; otherwise the call would
    // return a function instead of "xy".
    g_lua.loadFunction("function(a, b) return a .. b end", "function text");
    ASSERT_TRUE(g_lua.isFunction());
    g_lua.pushString("x");
    g_lua.pushString("y");
    ASSERT_EQ(g_lua.call(2, 1), 1);
    EXPECT_EQ(g_lua.popString(), "xy");
}

TEST_F(LuaCodeTest, CodeStringsPushOneValueAndLeaveNoGlobal)
{
    struct Case
    {
        const char* name;
        bool expression;
        const char* code;
        const char* type;
    } cases[] = {
        {"empty body", false, "", "nil"},
        {"empty expression", true, "", "nil"},
        {"body", false, "print(self)", "function"},
        {"table constructor", true, "{1, 2}", "table"},
        {"arithmetic", true, "1 + 2", "number"},
        {"text", true, "'a' .. 'b'", "string"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.expression)
            g_lua.evaluateExpression(row.code, "case");
        else
            g_lua.loadFunction(row.code, "case");
        EXPECT_EQ(g_lua.stackSize(), 1);
        EXPECT_EQ(g_lua.typeName(), row.type);
        g_lua.clearStack();
        // Neither name may remain as a global once the code is loaded, whichever of the two
        // methods loaded it.
        for (const char* global : {"__func", "__exp"}) {
            g_lua.getGlobal(global);
            EXPECT_TRUE(g_lua.isNil()) << global;
            // getGlobal pushes a nil even for a missing name, so it is removed before the next
            // lookup.
            g_lua.pop();
        }
    }
}

TEST_F(LuaCodeTest, ExpressionValueIsReadable)
{
    g_lua.evaluateExpression("{1, 2}", "table");
    g_lua.rawGeti(2);
    EXPECT_EQ(g_lua.toInteger(), 2);
    g_lua.clearStack();
    g_lua.evaluateExpression("6 * 7", "product");
    EXPECT_EQ(g_lua.toInteger(), 42);
}

TEST_F(LuaCodeTest, CompileErrorThrowsWithTheSourceName)
{
    struct Case
    {
        const char* source;
        const char* code;
        // Lua drops a leading = or @ from the chunk name and shows the rest, so "=widget.onClick"
        // is reported as "widget.onClick:".
        const char* begins;
    } cases[] = {
        {"=widget.onClick", "return (", "LUA ERROR: widget.onClick:"},
        {"@/modules/m/m.lua", "x = = 1", "LUA ERROR: /modules/m/m.lua:1:"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.source);
        // An unrelated value is pushed first, so that the height of 0 below shows that the failure
        // empties the whole stack.
        g_lua.pushInteger(1);
        try {
            g_lua.loadBuffer(row.code, row.source);
            FAIL() << "no exception";
        } catch (const LuaException& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(row.begins)) << e.what();
            EXPECT_NE(std::string(e.what()).find("\nstack traceback:"), std::string::npos);
        }
        EXPECT_EQ(g_lua.stackSize(), 0);
    }
    EXPECT_THROW(g_lua.evaluateExpression("1 +", "broken"), LuaException);
    EXPECT_THROW(g_lua.loadFunction("end", "broken"), LuaException);
}

TEST_F(LuaCodeTest, RuntimeErrorOfAnExpressionThrows)
{
    const LogCapture capture;
    EXPECT_THROW(g_lua.evaluateExpression("nothing.field", "bad"), LuaException);
    // This text compiles and fails only when it runs, since the global is nil. A chunk name
    // without = or @ is shown by Lua as [string "bad"].
    EXPECT_TRUE(capture.saw("ERROR: Lua exception: [string \"bad\"]:1: attempt to index global 'nothing'"));
}

}
