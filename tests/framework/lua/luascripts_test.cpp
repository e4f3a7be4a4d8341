/*
 * Runs script files from a temporary tree through the engine's loaders and checks which ones ran,
 * what they returned and how failures are reported. Each test writes its files with write, and
 * most begin with a line from note that appends a name to the Lua global `trail`. Reading `trail`
 * back gives the order of execution; the dofiles tests turn it into a set, because they cannot
 * rely on the order of a directory listing.
 */
#include <framework/core/threadindex.h>
#include <framework/lua/luaexception.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/resourcemanager.h>

#include <support/logcapture.h>
#include <support/luafixture.h>
#include <support/vfsfixture.h>

#include <set>
#include <thread>

namespace {

// Scripts on a work directory of their own, the root of the virtual file
// system.
class LuaScriptTest : public LuaFixture, public VfsFixture
{
protected:
    void write(std::string_view name, std::string_view code) const { writeReal("work/" + std::string(name), code); }

    // The global `trail`, where the scripts note what ran.
    static std::string trail()
    {
        g_lua.getGlobal("trail");
        return g_lua.popString();
    }
};

std::string note(std::string_view what)
{
    return fmt::format("trail = (trail or '') .. '{};'\n", what);
}

TEST_F(LuaScriptTest, RelativeNamesFollowTheRunningScript)
{
    write("modules/a/main.lua", note("main") + "dofile('helper')\nreturn dofile('/top.lua')");
    write("modules/a/helper.lua", note("helper") + "dofile('sub/deep.lua')");
    write("modules/a/sub/deep.lua", note("deep") + "require('leaf')");
    write("modules/a/sub/leaf.lua", note("leaf"));
    write("top.lua", note("top") + "return 1, 2");

    g_lua.loadScript("/modules/a/main");
    ASSERT_EQ(g_lua.call(0, -1), 2);
    EXPECT_EQ(g_lua.toInteger(-1), 2);
    EXPECT_EQ(trail(), "main;helper;deep;leaf;top;");
}

TEST_F(LuaScriptTest, NameWithoutARunningScriptIsTakenFromTheRoot)
{
    write("z.lua", "return 'z'");
    g_lua.loadScript("z");
    g_lua.call(0, 1);
    EXPECT_EQ(g_lua.popString(), "z");
    EXPECT_TRUE(g_lua.safeRunScript("z.lua"));
}

// "loaded" comes before "chunk" because the file runs only when f is called, and the call's
// arguments reach it as `...`.
TEST_F(LuaScriptTest, LoadfileGivesTheChunkWithoutRunningIt)
{
    write("m/chunk.lua", note("chunk") + "return ...");
    write("m/caller.lua", "local f = loadfile('chunk')\n" + note("loaded") + "return f('arg')");
    g_lua.loadScript("/m/caller.lua");
    g_lua.call(0, 1);
    EXPECT_EQ(g_lua.popString(), "arg");
    EXPECT_EQ(trail(), "loaded;chunk;");
}

TEST_F(LuaScriptTest, FailuresToLoadAreLuaErrorsWithTheirText)
{
    write("m/bad.lua", "x = = 1");
    // Each loader sits in its own function so that pcall catches its error and the next one still
    // runs. The four texts return in that order, at stack indices 1 to 4.
    write("m/caller.lua",
        "local results = {}\n"
        "for _, f in ipairs({function() return dofile('missing') end, function() return loadfile('missing') end,\n"
        "                    function() return dofile('bad') end, function() return require('missing') end}) do\n"
        "  local ok, message = pcall(f)\n"
        "  results[#results + 1] = tostring(ok) .. '|' .. message\n"
        "end\n"
        "return unpack(results)");
    g_lua.loadScript("/m/caller.lua");
    ASSERT_EQ(g_lua.call(0, -1), 4);
    const std::string missingDofile = g_lua.toString(1);
    const std::string missingLoadfile = g_lua.toString(2);
    const std::string badDofile = g_lua.toString(3);
    const std::string missingRequire = g_lua.toString(4);
    EXPECT_TRUE(missingDofile.starts_with("false|unable to open file '/m/missing.lua'")) << missingDofile;
    EXPECT_TRUE(missingLoadfile.starts_with("false|unable to open file '/m/missing.lua'")) << missingLoadfile;
    EXPECT_TRUE(badDofile.starts_with("false|LUA ERROR: /m/bad.lua:1:")) << badDofile;
    EXPECT_TRUE(missingRequire.starts_with("false|module 'missing' not found:")) << missingRequire;
    EXPECT_NE(missingRequire.find("\n\tunable to open file '/m/missing.lua'"), std::string::npos) << missingRequire;
}

TEST_F(LuaScriptTest, BadScriptsAreReportedWithNameAndLineAndTheProgramGoesOn)
{
    write("syntax.lua", "local a =\n\n= 2");
    write("runtime.lua", "local t = nil\nreturn t.field");
    write("object.lua", "\nerror({code = 1})");
    // A script that cannot be loaded is reported under the name the caller gave, with the resolved
    // path further on. One that fails while running is reported as an exception with a traceback,
    // even when its error is a table.
    struct Case
    {
        const char* script;
        const char* reported;
    } cases[] = {
        {"syntax.lua", "ERROR: Failed to load script 'syntax.lua': LUA ERROR: /syntax.lua:3: unexpected symbol near '='"},
        {"runtime.lua", "ERROR: Lua exception: /runtime.lua:2: attempt to index local 't' (a nil value)\nstack traceback:"},
        {"object.lua", "ERROR: Lua exception: (error object is a table value)\nstack traceback:"},
        {"missing.lua", "ERROR: Failed to load script 'missing.lua': unable to open file '/missing.lua'"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.script);
        const LogCapture capture;
        EXPECT_FALSE(g_lua.safeRunScript(row.script));
        const std::string log = capture.text();
        EXPECT_TRUE(log.starts_with(row.reported)) << log;
        EXPECT_EQ(g_lua.stackSize(), 0);
    }
    // A table error carries no position of its own, so the line of the failing call, 2 after the
    // leading newline, can come only from the traceback.
    const LogCapture capture;
    EXPECT_FALSE(g_lua.safeRunScript("object.lua"));
    EXPECT_TRUE(capture.saw("/object.lua:2"));
}

// The resource manager asks the engine for the running script's directory;
// off the Lua thread the engine refuses, and the path is taken from the root.
TEST_F(LuaScriptTest, PathResolutionOffTheLuaThreadIsRefused)
{
    const LogCapture capture;
    g_luaThreadIndex = stdext::getThreadIndex();
    std::string resolved;
    std::thread([&] { resolved = g_resources.resolvePath("rel.lua"); }).join();
    EXPECT_EQ(resolved, "/rel.lua");
    EXPECT_EQ(capture.text(), "WARNING: getCurrentSourcePath is being called outside the context of the lua call.\n");
}

// A tree for the filters: a name with and one without "init", scripts one and two levels down, and
// a .txt file that would note "txt" if it were ever run.
class LuaDofilesTest : public LuaScriptTest
{
protected:
    void SetUp() override
    {
        LuaScriptTest::SetUp();
        write("mods/a_init.lua", note("a_init"));
        write("mods/b.lua", note("b"));
        write("mods/init.txt", note("txt"));
        write("mods/sub/c_init.lua", note("c_init"));
        write("mods/sub/deeper/d_init.lua", note("d_init"));
    }

    // What ran, sorted: the order of a directory listing is the file system's.
    static std::set<std::string> ran()
    {
        std::set<std::string> names;
        const std::string text = trail();
        size_t start = 0;
        // Cuts at each ';': "a_init;b;" gives "a_init" from 0 to 6, then "b" from 7 to 8. An unset
        // `trail` has none, so the set is empty.
        for (size_t end = text.find(';'); end != std::string::npos; start = end + 1, end = text.find(';', start))
            names.insert(text.substr(start, end - start));
        return names;
    }
};

// The second argument of dofiles asks for subdirectories, the third for a text in the file name. A
// directory that does not exist runs nothing. `trail` is cleared before each call, so rows do not
// add up.
TEST_F(LuaDofilesTest, RunsTheScriptsThatTheFiltersLetThrough)
{
    struct Case
    {
        const char* call;
        std::set<std::string> ran;
    } cases[] = {
        {"dofiles('/mods')", {"a_init", "b"}},
        {"dofiles('/mods', false, 'init')", {"a_init"}},
        {"dofiles('/mods', true)", {"a_init", "b", "c_init", "d_init"}},
        {"dofiles('/mods', true, 'init')", {"a_init", "c_init", "d_init"}},
        {"dofiles('/nothing', true)", {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.call);
        run(std::string("trail = nil ") + row.call);
        EXPECT_EQ(ran(), row.ran);
    }
}

TEST_F(LuaDofilesTest, RelativeDirectoryFollowsTheRunningScript)
{
    write("mods/loader.lua", "dofiles('sub', false)");
    g_lua.loadScript("/mods/loader.lua");
    g_lua.call(0, 0);
    EXPECT_EQ(ran(), std::set<std::string>{"c_init"});
}

TEST_F(LuaDofilesTest, FirstErrorEndsTheWalkAndTravelsOnUnchanged)
{
    write("broken/only.lua", "\n\nerror({code = 7})");
    // The script's table itself must come out of pcall; had it been turned into text on the way,
    // e.code would not be 7.
    run("local ok, e = pcall(dofiles, '/broken') return ok, e.code", 2);
    EXPECT_FALSE(g_lua.toBoolean(1));
    EXPECT_EQ(g_lua.toInteger(2), 7);
    g_lua.clearStack();

    // Either file may come first, so both fail alike and the check leaves out the file name. One
    // entry in `trail` proves that the other never ran.
    write("broken/only.lua", note("first") + "error('stop here')");
    write("broken/other.lua", note("second") + "error('stop here')");
    try {
        g_lua.loadFiles("/broken");
        FAIL() << "no exception";
    } catch (const LuaException& e) {
        EXPECT_NE(std::string(e.what()).find(".lua:2: stop here\nstack traceback:"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ran().size(), 1u);
}

}
