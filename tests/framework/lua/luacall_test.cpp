/*
 * Exercises the two ways native code calls into Lua through g_lua: call, which throws a
 * LuaException when the script fails, and protectedCall, which logs the failure and hands back
 * nils instead. The tests push a callee, then its arguments, make the call, and check the returned
 * count, the stack height and the log text. The second fixture adds Lua helpers that note handler
 * calls in a global table, which is read back as one string to see which handlers ran and with
 * what.
 */
#include <framework/lua/luaexception.h>
#include <framework/lua/luainterface.h>

#include <support/logcapture.h>
#include <support/luafixture.h>

namespace {

using LuaCallTest = LuaFixture;

TEST_F(LuaCallTest, CallLeavesExactlyTheAskedResults)
{
    run("function three() return 1, 2, 3 end");
    // With three values returned, -1 keeps all 3, 0 drops them, 2 cuts off the third and 5 pads
    // with two nils. The function itself is consumed, so the stack height equals the result count.
    struct Case
    {
        int numRets;
        int expectedRets;
        int top;
    } cases[] = {{-1, 3, 3}, {0, 0, 0}, {2, 2, 2}, {5, 5, 5}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.numRets);
        g_lua.getGlobal("three");
        EXPECT_EQ(g_lua.call(0, row.numRets), row.expectedRets);
        EXPECT_EQ(g_lua.stackSize(), row.top);
        // The height is checked against this row's results alone, so those of the row before must
        // be gone.
        g_lua.clearStack();
    }
}

TEST_F(LuaCallTest, CallPassesArgumentsAndKeepsWhatLiesBelow)
{
    run("function add(a, b) return a + b end");
    // A value under the function shows that call takes only the function and its two arguments:
    // four values become two, 42 on top and this one below.
    g_lua.pushString("below");
    g_lua.getGlobal("add");
    g_lua.pushInteger(2);
    g_lua.pushInteger(40);
    ASSERT_EQ(g_lua.call(2, 1), 1);
    EXPECT_EQ(g_lua.toInteger(-1), 42);
    EXPECT_EQ(g_lua.toString(-2), "below");
    EXPECT_EQ(g_lua.stackSize(), 2);
}

TEST_F(LuaCallTest, ErrorIsLoggedOnceWithOneTracebackAndThrown)
{
    const LogCapture capture;
    g_lua.loadBuffer("local function fail() error('boom') end\nfail()", "@/modules/a/b.lua");
    try {
        g_lua.call(0, 0);
        FAIL() << "no exception";
    } catch (const LuaException& e) {
        const std::string what = e.what();
        // The line break right after the header is the form a LuaException has with a negative
        // level, which adds no traceback; the single one found here came with the message.
        EXPECT_TRUE(what.starts_with("LUA ERROR:\n/modules/a/b.lua:1: boom\nstack traceback:")) << what;
        EXPECT_EQ(count(what, "stack traceback:"), 1u);
    }
    EXPECT_EQ(g_lua.stackSize(), 0);
    const std::string log = capture.text();
    EXPECT_TRUE(log.starts_with("ERROR: Lua exception: /modules/a/b.lua:1: boom\nstack traceback:")) << log;
    EXPECT_EQ(count(log, "stack traceback:"), 1u);
    EXPECT_EQ(count(log, "Lua exception: "), 1u);
}

TEST_F(LuaCallTest, TextThatCarriesATracebackGetsNoSecondOne)
{
    const LogCapture capture;
    // Level 0 keeps error from adding a position, and the message already holds the text made by
    // debug.traceback. A count of one therefore means that nothing was appended to it.
    EXPECT_THROW(run("error(debug.traceback('inner failure'), 0)"), LuaException);
    const std::string log = capture.text();
    EXPECT_EQ(count(log, "stack traceback:"), 1u) << log;
}

// A script may take the debug library away or replace its traceback; the
// next error is still reported with a traceback instead of ending the process.
TEST_F(LuaCallTest, ScriptCannotBreakTheTraceback)
{
    const char* sabotage[] = {"debug = nil", "debug.traceback = nil", "debug.traceback = function() error('x') end"};
    for (const char* code : sabotage) {
        SCOPED_TRACE(code);
        // Each row needs a new Lua state. After "debug = nil", for example, the next row's
        // "debug.traceback = nil" would itself fail with an index error.
        g_lua.terminate();
        g_lua.init();
        run(code);
        try {
            run("error('after sabotage')");
            FAIL() << "no exception";
        } catch (const LuaException& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("test:1: after sabotage\nstack traceback:"), std::string::npos) << what;
        }
        // Level 0 asks for a traceback while the exception is built, without any script error, so
        // this is a second path that must cope with the damaged debug library.
        EXPECT_NO_THROW(LuaException("built afterwards", 0));
    }
}

TEST_F(LuaCallTest, ErrorObjectThatIsNoTextIsNamedWithItsPlace)
{
    g_lua.loadBuffer("\n\nerror({})", "@/mods/x.lua");
    try {
        g_lua.call(0, 0);
        FAIL() << "no exception";
    } catch (const LuaException& e) {
        const std::string what = e.what();
        EXPECT_TRUE(what.starts_with("LUA ERROR:\n(error object is a table value)\nstack traceback:")) << what;
        EXPECT_NE(what.find("/mods/x.lua:3"), std::string::npos) << what;
    }
}

class LuaProtectedCallTest : public LuaFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because run needs the Lua state.
        LuaFixture::SetUp();
        // A handler made by record('a') and called with 7 appends "a:7" to calls; without a second
        // argument to record it returns nil. The function fails stands on the fourth line of this
        // chunk, which is where the expected "test:4:" comes from.
        run("calls = {}\n"
            "function record(name, result) return function(...) calls[#calls + 1] = name .. ':' .. table.concat({...}, ',') return result "
            "end end\n"
            "function two() return 1, 2 end\n"
            "function fails() error('inside') end");
    }

    static std::string calls() { return text("table.concat(calls, ' ')"); }
};

TEST_F(LuaProtectedCallTest, NilRemovesItsArgumentsAndPadsTheResults)
{
    const LogCapture capture;
    g_lua.pushString("below");
    g_lua.pushNil();
    g_lua.pushInteger(1);
    g_lua.pushInteger(2);
    // Calling nil takes away the nil and both arguments, leaving only the value below.
    EXPECT_EQ(g_lua.protectedCall(2, 0), 0);
    EXPECT_EQ(g_lua.stackSize(), 1);

    g_lua.pushNil();
    g_lua.pushInteger(1);
    g_lua.pushInteger(2);
    // Two results were asked for, so two nils are pushed above the value below: 1 + 2 = 3.
    EXPECT_EQ(g_lua.protectedCall(2, 2), 2);
    EXPECT_EQ(g_lua.stackSize(), 3);
    EXPECT_TRUE(g_lua.isNil(-1));
    EXPECT_TRUE(g_lua.isNil(-2));
    EXPECT_EQ(g_lua.toString(1), "below");
    // The empty log shows that a nil callee is treated as nothing to call, not as a failure.
    EXPECT_EQ(capture.text(), "");
}

TEST_F(LuaProtectedCallTest, FunctionGivesItsResults)
{
    g_lua.getGlobal("two");
    EXPECT_EQ(g_lua.protectedCall(0, -1), 2);
    EXPECT_EQ(g_lua.toInteger(-1), 2);
    g_lua.clearStack();

    g_lua.getGlobal("two");
    EXPECT_EQ(g_lua.protectedCall(0, 2), 2);
    EXPECT_EQ(g_lua.stackSize(), 2);
}

TEST_F(LuaProtectedCallTest, FailuresAreLoggedAndGiveNils)
{
    struct Case
    {
        const char* name;
        // A Lua expression; its value is what gets called. A table stands for a list of handlers.
        const char* callee;
        int numRets;
        // Only the beginning of the log is compared, so a traceback may follow.
        const char* logged;
    } cases[] = {
        {"wrong result count", "two", 1,
            "ERROR: protected lua call failed: LUA ERROR: function call didn't return the expected number of results"},
        {"number", "42", 1, "ERROR: protected lua call failed: LUA ERROR: attempt to call a non function value"},
        {"string", "'text'", -1, "ERROR: protected lua call failed: LUA ERROR: attempt to call a non function value"},
        {"boolean", "true", 0, "ERROR: protected lua call failed: LUA ERROR: attempt to call a non function value"},
        {"handler not a function", "{record('a'), 5, record('c')}", 1,
            "ERROR: protected lua call failed: LUA ERROR: attempt to call a non function"},
        {"handler with two results", "{two}", 1,
            "ERROR: protected lua call failed: LUA ERROR: function call didn't return the expected number of results"},
        {"script error", "fails", 1, "ERROR: protected lua call failed: LUA ERROR:\nLua exception: test:4: inside"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const LogCapture capture;
        g_lua.evaluateExpression(row.callee, "callee");
        g_lua.pushInteger(7);
        const int rets = g_lua.protectedCall(1, row.numRets);
        // With -1 no count was promised, so a failure gives nothing; a fixed count is filled up
        // with nils.
        EXPECT_EQ(rets, row.numRets == -1 ? 0 : row.numRets);
        EXPECT_EQ(g_lua.stackSize(), rets);
        for (int i = 1; i <= rets; ++i)
            EXPECT_TRUE(g_lua.isNil(i));
        const std::string log = capture.text();
        EXPECT_TRUE(log.starts_with(row.logged)) << log;
        EXPECT_EQ(count(log, "protected lua call failed: "), 1u) << log;
        // The script error row does contain "Lua exception: ", but within the text of the
        // protected call and without an ERROR: of its own.
        EXPECT_EQ(log.find("ERROR: Lua exception"), std::string::npos) << "one line: " << log;
        g_lua.clearStack();
    }
    // Over all rows only the first recorded handler ran. The 5 after it ended the walk, so
    // record('c') was not reached.
    EXPECT_EQ(calls(), "a:7");
}

TEST_F(LuaProtectedCallTest, HandlersRunInTurnUntilOneReturnsTrue)
{
    run("handlers = {record('a'), record('b', false), record('c', true), record('d')}");
    g_lua.getGlobal("handlers");
    g_lua.pushString("x");
    g_lua.pushInteger(1);
    // The first two handlers return nil and false, which both pass the event on. The third returns
    // true, so the fourth is not called, and -1 yields that single true.
    ASSERT_EQ(g_lua.protectedCall(2, -1), 1);
    EXPECT_TRUE(g_lua.toBoolean());
    EXPECT_EQ(g_lua.stackSize(), 1);
    EXPECT_EQ(calls(), "a:x,1 b:x,1 c:x,1");
}

TEST_F(LuaProtectedCallTest, HandlersThatAllDeclineGiveFalseOrNothing)
{
    run("handlers = {record('a'), record('b', false)}");
    g_lua.getGlobal("handlers");
    // When no handler returns true, a caller that asked for one result gets false, and one that
    // asked for none gets an empty stack.
    ASSERT_EQ(g_lua.protectedCall(0, 1), 1);
    EXPECT_FALSE(g_lua.toBoolean());
    g_lua.clearStack();

    g_lua.getGlobal("handlers");
    EXPECT_EQ(g_lua.protectedCall(0, 0), 0);
    EXPECT_EQ(g_lua.stackSize(), 0);
}

// Each handler present when the event came is called once, even though the
// first one empties the table and fills it with new keys.
TEST_F(LuaProtectedCallTest, HandlerMayChangeTheTableWhileItIsWalked)
{
    run("handlers = {}\n"
        "handlers[1] = function() calls[#calls + 1] = 'first' for k in pairs(handlers) do handlers[k] = nil end\n"
        "  for i = 1, 64 do handlers['new' .. i] = record('new') end end\n"
        "handlers[2] = record('second')\n"
        "handlers.named = record('named')");
    const LogCapture capture;
    g_lua.getGlobal("handlers");
    ASSERT_EQ(g_lua.protectedCall(0, 1), 1);
    EXPECT_FALSE(g_lua.toBoolean());
    const std::string called = calls();
    // The first handler writes its bare name, while those made by record add a colon, hence the
    // different search texts. Lua leaves a walk with next undefined once new keys are assigned to
    // the table, so these counts need a walk that does not depend on the live table.
    EXPECT_EQ(count(called, "first"), 1u);
    EXPECT_EQ(count(called, "second:"), 1u);
    EXPECT_EQ(count(called, "named:"), 1u);
    EXPECT_EQ(count(called, "new:"), 0u);
    EXPECT_EQ(capture.text(), "");
}

}
