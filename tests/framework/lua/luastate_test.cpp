/*
 * Tests the Lua state below the level of scripts: weak references and their ids, garbage
 * collection, the thread allowed to use the state, chunk names, environments and text forms. The
 * tests work directly on the stack of the shared g_lua, so what each call pushes or pops matters
 * to the next. Some also set or read g_luaThreadIndex, which decides whose calls are refused.
 */
#include <framework/core/logger.h>
#include <framework/core/threadindex.h>
#include <framework/lua/luainterface.h>

#include <support/logcapture.h>
#include <support/luafixture.h>

#include <thread>

namespace {

using LuaStateTest = LuaFixture;

// bit and jit come with LuaJIT, not with plain Lua 5.1.
TEST_F(LuaStateTest, StandardLibrariesAreOpen)
{
    for (const char* name : {"string", "table", "math", "io", "os", "debug", "bit", "jit", "package"}) {
        g_lua.getGlobal(name);
        EXPECT_TRUE(g_lua.isTable()) << name;
        g_lua.pop();
    }
}

TEST_F(LuaStateTest, WeakReferenceExpiresAfterACollection)
{
    run("kept = {}");
    g_lua.getGlobal("kept");
    const int keptId = g_lua.weakRef();
    // weakRef pops the table, and no variable holds it, so nothing strong keeps it alive, unlike
    // `kept`, which stays a global.
    g_lua.newTable();
    const int droppedId = g_lua.weakRef();
    EXPECT_EQ(g_lua.stackSize(), 0);
    EXPECT_NE(keptId, droppedId);

    g_lua.getWeakRef(droppedId);
    EXPECT_TRUE(g_lua.isTable());
    // Needed before the collection: a copy left on the stack is a strong reference and would keep
    // the table alive.
    g_lua.pop();

    g_lua.collectGarbage();
    g_lua.getWeakRef(droppedId);
    EXPECT_TRUE(g_lua.isNil());
    g_lua.getWeakRef(keptId);
    g_lua.getGlobal("kept");
    EXPECT_TRUE(g_lua.rawEqual(-1, -2));
}

// The largest id handed out is 2147483646; the next is 0, so an id is never negative.
TEST_F(LuaStateTest, WeakReferenceIdsWrapToZero)
{
    g_lua.setLastWeakRef(2147483645);
    g_lua.pushInteger(1);
    EXPECT_EQ(g_lua.weakRef(), 2147483646);
    g_lua.pushInteger(2);
    EXPECT_EQ(g_lua.weakRef(), 0);
    g_lua.pushInteger(3);
    EXPECT_EQ(g_lua.weakRef(), 1);
}

// After the wrap, ids whose values are still alive are passed over, so that
// a callback stored under an id never starts to name another function.
TEST_F(LuaStateTest, WrappedIdNeverTakesALiveEntry)
{
    // Ids 1 to 3 hold the live table and 4 a table that the collection frees. After the wrap 0 is
    // free, then 1, 2 and 3 are skipped, and 4 is used again.
    run("live = {}");
    for (int i = 0; i < 3; ++i) {
        g_lua.getGlobal("live");
        EXPECT_EQ(g_lua.weakRef(), i + 1);
    }
    g_lua.newTable();
    EXPECT_EQ(g_lua.weakRef(), 4);
    g_lua.collectGarbage();

    g_lua.setLastWeakRef(2147483646);
    g_lua.pushString("zero");
    EXPECT_EQ(g_lua.weakRef(), 0);
    g_lua.pushString("four");
    EXPECT_EQ(g_lua.weakRef(), 4);
    for (int id : {1, 2, 3}) {
        g_lua.getWeakRef(id);
        g_lua.getGlobal("live");
        EXPECT_TRUE(g_lua.rawEqual(-1, -2)) << id;
        g_lua.clearStack();
    }
}

TEST_F(LuaStateTest, CollectionFreesUnreachableValues)
{
    run("collected = setmetatable({}, {__mode = 'k'}) collected[{}] = true");
    g_lua.collectGarbage();
    run("return next(collected)", 1);
    EXPECT_TRUE(g_lua.isNil());
}

TEST_F(LuaStateTest, OffThreadCallIsRefusedWithAWarning)
{
    const LogCapture capture;
    g_luaThreadIndex = stdext::getThreadIndex();
    // A value the call cannot return, so the empty string below proves that the refused call came
    // back with a result.
    std::string offThreadPath = "not called";
    std::thread([&] { offThreadPath = g_lua.getCurrentSourcePath(); }).join();
    EXPECT_EQ(offThreadPath, "");
    EXPECT_EQ(g_lua.getCurrentSourcePath(), "");
    EXPECT_EQ(capture.text(), "WARNING: getCurrentSourcePath is being called outside the context of the lua call.\n");
}

// Before the logic thread takes Lua over, the thread that made the state
// holds it: a worker of the start-up is refused as it is later.
TEST_F(LuaStateTest, TheThreadThatMakesTheStateIsTheLuaThread)
{
    EXPECT_EQ(g_luaThreadIndex, stdext::getThreadIndex());
    const LogCapture capture;
    std::thread([] { g_lua.getCurrentSourcePath(); }).join();
    EXPECT_EQ(capture.text(), "WARNING: getCurrentSourcePath is being called outside the context of the lua call.\n");
    g_lua.terminate();
    EXPECT_EQ(g_luaThreadIndex, -1) << "no state, no Lua thread";
    g_lua.init();
}

// A name with '@' is a file and loses its last part, so "/init.lua" leaves nothing, but "x.lua"
// without a slash comes back whole. Anything from a colon on is dropped. Names without '@' have no
// directory.
TEST_F(LuaStateTest, FunctionSourcePathIsTheDirectoryOfItsFile)
{
    struct Case
    {
        const char* chunkName;
        const char* directory;
    } cases[] = {
        {"@/modules/game_x/x.lua", "/modules/game_x"},
        {"@/init.lua", ""},
        {"@x.lua", "x.lua"},
        {"@/a:b/c.lua", "/a"},
        {"=code string", ""},
        {"plain text", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.chunkName);
        g_lua.loadBuffer("return 1", row.chunkName);
        EXPECT_EQ(g_lua.functionSourcePath(), row.directory);
        EXPECT_EQ(g_lua.stackSize(), 0);
    }
}

TEST_F(LuaStateTest, NothingRunningHasNoSourceOrLocation)
{
    EXPECT_EQ(g_lua.getCurrentSourcePath(), "");
    EXPECT_EQ(g_lua.sourceLocation(0), ":0");
    EXPECT_EQ(g_lua.sourceLocation(3), ":0");
}

// A chunk takes the global environment in force when it is loaded. `created` is therefore stored
// in the sandbox table and is nil once the outer environment is back.
TEST_F(LuaStateTest, EnvironmentIsSwappedForLaterChunks)
{
    run("shared = 'outer'");
    g_lua.newTable();
    g_lua.pushString("inner");
    g_lua.setField("shared");
    const int sandbox = g_lua.ref();

    g_lua.setGlobalEnvironment(sandbox);
    run("return shared", 1);
    EXPECT_EQ(g_lua.popString(), "inner");
    run("created = true");

    g_lua.resetGlobalEnvironment();
    run("return shared, created", 2);
    EXPECT_EQ(g_lua.toString(-2), "outer");
    EXPECT_TRUE(g_lua.isNil(-1));
    g_lua.unref(sandbox);
}

TEST_F(LuaStateTest, TextFormsOfValues)
{
    run("return 'text', 12, 1.5, true, nil, {}", 6);
    EXPECT_EQ(g_lua.toString(1), "text");
    EXPECT_EQ(g_lua.toString(2), "12");
    EXPECT_TRUE(g_lua.isNumber(2)) << "reading the text of a number must not turn it into a string";
    EXPECT_EQ(g_lua.toString(3), "1.5");
    EXPECT_EQ(g_lua.toString(4), "");
    EXPECT_EQ(g_lua.toString(6), "");
    // The seventh index lies past the six results, and Lua calls that "no value" rather than nil.
    const char* types[] = {"string", "number", "number", "boolean", "nil", "table", "no value"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(g_lua.typeName(i + 1), types[i]);
    g_lua.clearStack();
    EXPECT_EQ(g_lua.popString(), "");
}

// While a bound native function runs, a traced message names the script
// frames that led to it; outside one it names only the native function.
TEST_F(LuaStateTest, TracedMessageCarriesTheScriptTracebackInsideANativeCall)
{
    const LogCapture capture;
    g_logger.traceError("outside");
    // Stands in for a bound function being called. No script is running, so the traceback heading
    // appears with no frames under it. Each enter needs its leave, or later messages would still
    // count as inside.
    g_lua.enterCppCallback();
    g_logger.traceError("inside");
    g_lua.leaveCppCallback();
    const std::string log = capture.text();
    EXPECT_NE(log.find("ERROR: outside\nat:\n\t[C++]: Logger::traceError\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR: inside\nstack traceback:\nat:\n\t[C++]: Logger::traceError\n"), std::string::npos) << log;
}

}
