#include "binderfixture.h"

#include <framework/lua/luaexception.h>

#include <support/logcapture.h>

#include <luajit-2.1/lua.hpp>

#include <cmath>

namespace {

using LuaBinderTest = BinderTest;

TEST_F(LuaBinderTest, ArgumentsAreFittedToTheParameters)
{
    // Surplus arguments are dropped and missing ones count as nil, which converts to 0 for an int.
    // So multiply(6) is 6 * 0, and add(2, 3, 4) on a new shape is 2 + 3 + 0. The select('#') row
    // counts results and shows that a void function returns none.
    const struct
    {
        const char* call;
        const char* expected;
    } cases[] = {
        {"multiply(6, 7)", "42"},
        {"multiply(6, 7, 'surplus', {})", "42"},
        {"multiply(6)", "0"},
        {"multiply()", "0"},
        {"ShapeBase.create():add(2, 3, 4)", "5"},
        {"ShapeBase.create():add(2)", "2"},
        {"select('#', g_shapes.bump(1, 2, 3))", "0"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(text(row.call), row.expected);
    }
    // Called with a colon, a singleton function takes its table as the first
    // argument and loses its last.
    EXPECT_NE(errorOf("g_shapes:bump(5)").find("attempt to cast a 'table' lua value to 'int'"), std::string::npos);
    // Only bump(1, 2, 3) from the table has counted, and it added 1. The failed call stopped at
    // its arguments and never reached the function.
    EXPECT_EQ(g_shapes.count(), 1);
}

TEST_F(LuaBinderTest, ArgumentsAreConvertedFromTheLastToTheFirst)
{
    // Two arguments are passed, and the error names the table, which is the second. Conversion
    // therefore began at the end.
    const std::string error = errorOf("multiply(true, {})");
    EXPECT_TRUE(error.starts_with("C++ call failed: LUA ERROR: attempt to cast a 'table' lua value to 'int'\nstack traceback:")) << error;
    EXPECT_EQ(count(error, "stack traceback:"), 1u) << error;
    // The depth must drop on the error path too, or later calls would seem to be nested in this
    // one.
    EXPECT_EQ(g_lua.getCppCallbackDepth(), 0);
}

TEST_F(LuaBinderTest, MemberWithoutItsObjectIsSkippedWithTheDefault)
{
    // A nil object, a missing one and one of an unrelated or base class are treated alike: the
    // function is not run and the script gets the default of its result type. That is 0 for an
    // int, an empty string for a string, and no value for void or for a function that works on the
    // stack.
    const struct
    {
        const char* call;
        const char* expected;
    } cases[] = {
        {"ShapeBase.name(nil)", ""},
        {"ShapeBase.value()", "0"},
        {"ShapeBase.create().value()", "0"},
        {"ShapeBase.value(ShapeOther.create())", "0"},
        {"ShapeSquare.area(ShapeBase.create())", "0"},
        {"select('#', ShapeBase.setValue(nil, 3))", "0"},
        {"select('#', ShapeBase.echo(nil, 1, 2))", "0"},
        {"ShapeSquare.label(ShapeOther.create())", "none"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.call);
        // A new capture for each row keeps the count of warnings to that row's call.
        const LogCapture capture;
        EXPECT_EQ(text(row.call), row.expected);
        const std::string log = capture.text();
        // The lambda member checks its object itself.
        const size_t warnings = std::string_view(row.call).starts_with("ShapeSquare.label") ? 0 : 1;
        EXPECT_EQ(count(log, "WARNING: Lua warning: member function call skipped because the passed object is nil\n"), warnings) << log;
        EXPECT_EQ(count(log, "stack traceback"), 0u) << log;
    }
}

TEST_F(LuaBinderTest, MemberWithSelfThatIsNoObjectRaisesTheCastError)
{
    // A number is neither nil nor an object, so it raises an error where the rows above only log a
    // warning.
    const std::string error = errorOf("ShapeBase.name(5)");
    EXPECT_TRUE(
        error.starts_with("C++ call failed: LUA ERROR: attempt to cast a 'number' lua value to 'class std::shared_ptr<class ShapeBase>'"))
        << error;
}

// The first script fails, which empties the stack that held the object's
// only userdata; the second collects it. The member still runs on a live
// object, which is released once the call has returned.
TEST_F(LuaBinderTest, ObjectOutlivesTheCallThatItsLastUserdataLeaves)
{
    run("shape = ShapeBase.create()\n"
        "shape:setValue(5)\n"
        "function first() shape = nil error('dropped') end\n"
        "function second() collectgarbage() collectgarbage() end");
    // The counter is static and runs on across tests, so only the difference counts.
    const int destroyedBefore = ShapeBase::destroyed;
    // The failure in first does not stop the member. It goes on to call second and then reads its
    // own value, so the result is still 5.
    run("result = shape:runBoth(first, second)");
    EXPECT_EQ(text("result"), "5");
    EXPECT_EQ(ShapeBase::destroyed, destroyedBefore + 1);
}

TEST_F(LuaBinderTest, MemberWorkingOnTheStackGetsItsArgumentsWithoutItsObject)
{
    // With the object taken off, echo finds two arguments, puts its 7 below them and reports three
    // results. Had the object stayed on the stack, it would appear in the list.
    run("shape = ShapeBase.create()\n"
        "shape:setValue(7)\n"
        "results = {shape:echo('a', 'b')}");
    EXPECT_EQ(text("table.concat(results, ',')"), "7,a,b");
    EXPECT_NE(errorOf("ShapeBase.echo('x')").find("attempt to cast a 'string' lua value"), std::string::npos);
}

TEST_F(LuaBinderTest, NativeExceptionsBecomeLuaErrorsWithATraceback)
{
    // One row for each kind of throw: the program's own exception, another std::exception, and a
    // value that is no exception at all, which has no text to pass on.
    const struct
    {
        const char* code;
        const char* start;
    } cases[] = {
        {"fail('broken')", "C++ call failed: broken\nstack traceback:\n"},
        {"failStd('bad')", "C++ std::exception: bad\nstack traceback:\n"},
        {"failOther()", "Unknown C++ exception\nstack traceback:\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.code);
        const std::string error = errorOf(row.code);
        EXPECT_TRUE(error.starts_with(row.start)) << error;
        EXPECT_EQ(count(error, "stack traceback:"), 1u) << error;
        EXPECT_EQ(g_lua.getCppCallbackDepth(), 0);
    }
}

TEST_F(LuaBinderTest, ErrorReachingNativeCodeCarriesOneTraceback)
{
    try {
        run("fail('from script')");
        FAIL() << "no exception";
    } catch (const LuaException& e) {
        const std::string what = e.what();
        // In native code the message opens with "LUA ERROR:" and a line break, ahead of the text
        // that the binder made from the exception.
        EXPECT_TRUE(what.starts_with("LUA ERROR:\nC++ call failed: from script\nstack traceback:")) << what;
        EXPECT_EQ(count(what, "stack traceback:"), 1u) << what;
    }
}

// A bound function whose own call into Lua fails: the LuaException that it
// lets through already holds the traceback of the inner error.
TEST_F(LuaBinderTest, NestedFailureGetsNoSecondTraceback)
{
    // run throws a LuaException inside the native function, so the error passes from Lua to C++
    // and back to Lua before errorOf sees it.
    g_lua.bindGlobalFunction("callBack", [](const std::string& code) { run(code); });
    const std::string error = errorOf("callBack('error(\"inner\")')");
    EXPECT_TRUE(error.starts_with("C++ call failed: LUA ERROR:\ntest:1: inner\nstack traceback:")) << error;
    EXPECT_EQ(count(error, "stack traceback:"), 1u) << error;
}

// A Lua error raised by an unprotected call below a bound function travels
// through it unchanged to the script's pcall.
TEST_F(LuaBinderTest, LuaErrorPassesThroughABoundFunction)
{
    // The stack holds the function to call and its arguments, so the argument count is one less
    // than its size: error, the message and 0 make 2.
    g_lua.registerGlobalFunction("callRaw", [](LuaInterface* lua) {
        lua_call(lua->getState(), lua->stackSize() - 1, 0);
        return 0;
    });
    // Level 0 tells Lua's error to add no position, so the text must come back exactly as given,
    // without the binder's prefix or a traceback.
    EXPECT_EQ(errorOf("callRaw(error, 'raw failure', 0)"), "raw failure");
    // The depth is restored although the error left the native function before its return.
    EXPECT_EQ(g_lua.getCppCallbackDepth(), 0);
    EXPECT_EQ(text("multiply(2, 3)"), "6");
}

TEST_F(LuaBinderTest, BoundFunctionRunsOnTheStackOfTheCoroutineThatCalls)
{
    // The first resume passes 4 and yields 4 * 2 = 8; the second goes on with that x and returns 8
    // * 5 = 40. Results pushed on the main state's stack would not reach the coroutine.
    run("co = coroutine.create(function(a) local x = multiply(a, 2) coroutine.yield(x) return multiply(x, 5) end)\n"
        "_, first = coroutine.resume(co, 4)\n"
        "_, second = coroutine.resume(co)");
    EXPECT_EQ(text("first"), "8");
    EXPECT_EQ(text("second"), "40");
}

TEST_F(LuaBinderTest, AFunctionBindsByNameAsByAddress)
{
    g_lua.bindGlobalFunction("byName", multiply);
    g_lua.bindGlobalFunction("byAddress", &multiply);
    // Here the function is a template argument, fixed at compile time, where the two forms above
    // receive a pointer at run time.
    g_lua.bindGlobalFunction<&multiply>("atCompileTime");
    EXPECT_EQ(text("byName(6, 7) .. ' ' .. byAddress(6, 7) .. ' ' .. atCompileTime(6, 7)"), "42 42 42");
    // The same conversions and the same failure as the other forms.
    EXPECT_EQ(text("atCompileTime('6', 7.0)"), "42");
    EXPECT_EQ(text("select(2, pcall(atCompileTime, {}, 1)) ~= nil"), "true");
}

TEST_F(LuaBinderTest, TupleResultGivesSeveralValues)
{
    // Each element becomes a Lua value of its own, in order, and no table is made. A pair works
    // the same way.
    g_lua.bindGlobalFunction("both", [](int a) { return std::make_tuple(a, std::string("two"), a > 0); });
    g_lua.bindGlobalFunction("pair", [] { return std::make_pair(1, 2.5); });
    EXPECT_EQ(text("select('#', both(1))"), "3");
    run("a, b, c = both(3)\n"
        "p, q = pair()");
    // The boolean needs tostring, as Lua cannot join one to a string.
    EXPECT_EQ(text("a .. b .. tostring(c)"), "3twotrue");
    EXPECT_EQ(text("p + q"), "3.5");
}

TEST_F(LuaBinderTest, PopValueConvertsAndPopsOrThrowsKeepingTheValue)
{
    g_lua.pushInteger(300);
    // A number too large for the type wraps round without an error: 300 - 256 = 44.
    EXPECT_EQ(g_lua.popValue<uint8_t>(), 44);
    EXPECT_EQ(g_lua.stackSize(), 0);
    g_lua.pushBoolean(true);
    try {
        g_lua.popValue<uint16_t>();
        FAIL() << "no exception";
    } catch (const LuaBadValueCastException& e) {
        EXPECT_TRUE(std::string_view(e.what()).starts_with(
            "LUA ERROR: attempt to cast a 'boolean' lua value to 'unsigned short'\nstack traceback:"))
            << e.what();
    }
    // A failed conversion leaves the value on the stack, so the caller still has to remove it.
    EXPECT_EQ(g_lua.stackSize(), 1);
}

}
