/*
 * Follows single modules through descriptor parsing, dependency resolution, loading, sandboxing,
 * unloading and reloading. Tests write descriptors and Lua scripts into the work directory,
 * register them with discover() and then call load(), unload() or reload() on the module they get
 * back. Scripts and load code append to the Lua list `events`, so its order is the order of
 * execution, while a LogCapture shows the reason for a failure. Dependencies are looked up in the
 * registry, so they must be discovered before the module that needs them is loaded.
 */
#include "moduletest.h"

#include <support/logcapture.h>

#include <framework/platform/platform.h>

namespace {

using ModuleLoad = ModuleTest;

TEST_F(ModuleLoad, DescriptorFieldsAndTheirDefaults)
{
    writeDescriptor("full", "full", "full",
        "description: d\nauthor: au\nwebsite: w\nversion: 1.2\nautoload: true\nautoload-priority: -3\n"
        "reloadable: false\nsandboxed: true");
    writeDescriptor("bare", "bare", "bare");

    const ModulePtr full = discover("full/full");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->getName(), "full");
    EXPECT_EQ(full->getDescription(), "d");
    EXPECT_EQ(full->getAuthor(), "au");
    EXPECT_EQ(full->getWebsite(), "w");
    EXPECT_EQ(full->getVersion(), "1.2");
    EXPECT_TRUE(full->isAutoLoad());
    EXPECT_EQ(full->getAutoLoadPriority(), -3);
    EXPECT_FALSE(full->isReloadble());
    EXPECT_TRUE(full->isSandboxed());

    const ModulePtr bare = discover("bare/bare");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->getDescription(), "none");
    EXPECT_EQ(bare->getAuthor(), "none");
    EXPECT_EQ(bare->getWebsite(), "none");
    EXPECT_EQ(bare->getVersion(), "none");
    EXPECT_FALSE(bare->isAutoLoad());
    // With auto-loading going from the lowest priority up, this default puts a module that names
    // no priority after those with smaller numbers.
    EXPECT_EQ(bare->getAutoLoadPriority(), 9999);
    EXPECT_TRUE(bare->isReloadble());
    EXPECT_FALSE(bare->isSandboxed());
    EXPECT_FALSE(bare->isLoaded());
    // Having neither scripts nor load code is no error: there is nothing to run, and the module
    // counts as loaded.
    EXPECT_TRUE(bare->load());
    EXPECT_TRUE(bare->isLoaded());
}

// An explicit entry keeps its place and is not run again by the wildcard,
// which walks the folder and its subfolders in sorted order.
TEST_F(ModuleLoad, WildcardScriptsLoadEveryScriptOnce)
{
    writeDescriptor("w", "w", "w", "scripts:\n  - b.lua\n  - *");
    writeRecordingScript("w/a.lua", "a");
    writeRecordingScript("w/b.lua", "b");
    writeRecordingScript("w/sub/c.lua", "sub/c");
    // The text raises an error if it is ever run, so the successful load shows that the wildcard
    // passes over files that are not scripts.
    writeReal("work/w/notes.txt", "error('not a script')");

    ASSERT_TRUE(discover("w/w")->load());
    EXPECT_EQ(events(), "b a sub/c");
}

// True from load() means that nothing went wrong, not that the module is in use. Callers that need
// it running must ask isLoaded().
TEST_F(ModuleLoad, ModulesNotMeantToLoadReportSuccess)
{
    struct Case
    {
        const char* name;
        const char* keys;
        bool loaded;
    };
    // One matching entry in `devices` is enough. On a Linux desktop "desktop:windows" fails on its
    // system part, while [mobile, desktop:linux] passes through its second entry.
    const Case cases[] = {
        {"disabled", "enabled: false", false},
        {"mobile only", "devices: [mobile]", false},
        {"another system", "devices: [desktop:windows]", false},
        {"this device and system", "devices: [mobile, desktop:linux]", true},
        {"an unknown device name matches any", "devices: [fridge]", true},
    };
    const Device previous = g_platform.getDevice();
    // Pinning the device makes the rows independent of the machine the tests run on.
    g_platform.setDevice({DeviceDesktop, OsLinux});
    int index = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The list of events is not emptied between rows, so each row needs a name of its own,
        // "m0" to "m4", for the search below to tell whether its script ran.
        const std::string name = "m" + std::to_string(index++);
        writeModule(name, row.keys);
        const ModulePtr module = discover(name + "/" + name);
        ASSERT_TRUE(module);
        EXPECT_TRUE(module->load());
        EXPECT_EQ(module->isLoaded(), row.loaded);
        EXPECT_EQ(events().find(name) != std::string::npos, row.loaded);
    }
    g_platform.setDevice(previous);
}

TEST_F(ModuleLoad, DependenciesLoadFirst)
{
    writeModule("a", "dependencies: [d]");
    writeModule("d");
    const ModulePtr a = discover("a/a");
    discover("d/d");

    EXPECT_TRUE(a->load());
    EXPECT_EQ(events(), "d a");
    EXPECT_TRUE(g_modules.getModule("d")->isLoaded());
    // A loaded module moves to the front of the registry: d finishes first, then a is put before
    // it. The list therefore reads in the reverse of the events.
    EXPECT_EQ(moduleOrder(), "a d");
    EXPECT_TRUE(g_modules.getModule("d")->hasDependants());
    EXPECT_FALSE(a->hasDependants());
    EXPECT_FALSE(g_modules.getCurrentModule());
}

TEST_F(ModuleLoad, AFailingDependencyFailsTheModuleWithItsReason)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> modules;
        const char* reason;
    };
    // The reason is told from the view of a. In a -> b -> a the dependency leads back to a, so the
    // cycle itself is reported. In a -> b -> d -> b it does not, so b is tried, fails on its own
    // cycle, and a reports only that b failed.
    const Case cases[] = {
        {"itself", {{"a", "dependencies: [a]"}}, "Unable to load module 'a': cannot depend on itself"},
        {"missing", {{"a", "dependencies: [ghost]"}}, "Unable to load module 'a': dependency 'ghost' was not found"},
        {"a cycle through the module", {{"a", "dependencies: [b]"}, {"b", "dependencies: [a]"}},
            "Unable to load module 'a': dependency 'b' is recursively depending on itself"},
        {"a cycle further down", {{"a", "dependencies: [b]"}, {"b", "dependencies: [d]"}, {"d", "dependencies: [b]"}},
            "Unable to load module 'a': dependency 'b' has failed to load"},
        {"a dependency whose script fails", {{"a", "dependencies: [b]"}, {"b", "@onLoad: error('broken b')"}},
            "Unable to load module 'a': dependency 'b' has failed to load"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows reuse the names a, b and d, so both the registry and the list of events start
        // empty each time.
        g_modules.clear();
        run("events = {}");
        for (const auto& [name, keys] : row.modules) {
            writeModule(name, keys);
            ASSERT_TRUE(discover(name + "/" + name));
        }
        const ModulePtr a = g_modules.getModule("a");

        const LogCapture log;
        EXPECT_FALSE(a->load());
        EXPECT_TRUE(log.saw(row.reason));
        EXPECT_FALSE(a->isLoaded());
        // Only a must be absent: in the last row the script of b has already recorded "b" when its
        // load code fails.
        EXPECT_EQ(events().find('a'), std::string::npos);
        EXPECT_EQ(text("package.loaded.a"), "nil");
        EXPECT_FALSE(g_modules.getCurrentModule());
        // The first two rows have no module b, and the lookup then gives null.
        if (const ModulePtr b = g_modules.getModule("b")) {
            EXPECT_FALSE(b->isLoaded());
        }
    }
}

// The path a -> b -> d -> b loops without coming back to a, so a search that stopped only at its
// starting module would not end. Looking for "a" or "x" has to go round the loop once and still
// answer false.
TEST_F(ModuleLoad, TheDependencySearchEndsOnACycleAside)
{
    writeModule("a", "dependencies: [b]");
    writeModule("b", "dependencies: [d]");
    writeModule("d", "dependencies: [b]");
    const ModulePtr a = discover("a/a");
    discover("b/b");
    discover("d/d");

    EXPECT_TRUE(a->hasDependency("b"));
    EXPECT_FALSE(a->hasDependency("d"));
    EXPECT_TRUE(a->hasDependency("d", true));
    EXPECT_FALSE(a->hasDependency("a", true));
    EXPECT_FALSE(a->hasDependency("x", true));
}

TEST_F(ModuleLoad, ASandboxKeepsTheModulesGlobals)
{
    writeModule("s", "sandboxed: true\n@onLoad: fromLoadCode = greet()");
    // Replaces the script writeModule() wrote with one that also defines a function, which the
    // load code then calls from inside the sandbox.
    writeReal("work/s/s.lua", "events[#events + 1] = 's'\nfunction greet() return 'hi' end\n");
    const ModulePtr s = discover("s/s");

    ASSERT_TRUE(s->load());
    // Reads fall through to the globals: the script found the list of events.
    EXPECT_EQ(events(), "s");
    EXPECT_EQ(text("greet"), "nil");
    EXPECT_EQ(text("fromLoadCode"), "nil");
    EXPECT_EQ(text("package.loaded.s.greet()"), "hi");
    EXPECT_EQ(text("package.loaded.s.fromLoadCode"), "hi");

    EXPECT_EQ(s->getSandbox(&g_lua), 1);
    // Kept under a global name so that the table can still be examined once unload() has removed
    // package.loaded.s.
    g_lua.setGlobal("sandbox");
    EXPECT_EQ(text("sandbox == package.loaded.s"), "true");

    s->unload();
    EXPECT_EQ(text("next(sandbox)"), "nil");
    EXPECT_EQ(text("package.loaded.s"), "nil");
    // Code compiled after the module is done sees the real globals again.
    run("afterwards = 1");
    EXPECT_EQ(text("rawget(sandbox, 'afterwards')"), "nil");
    EXPECT_EQ(text("afterwards"), "1");

    ASSERT_TRUE(s->load());
    // Loading again fills the same table, so a reference taken before the unload reaches the new
    // functions.
    EXPECT_EQ(text("sandbox.greet()"), "hi");
}

// Load code runs after the scripts and can use what they define; unload code waits for unload().
TEST_F(ModuleLoad, LoadAndUnloadCodeRunAroundTheScripts)
{
    writeModule("c", "@onLoad: |\n  events[#events + 1] = 'onLoad'\n@onUnload: |\n  events[#events + 1] = 'onUnload'");
    const ModulePtr c = discover("c/c");
    ASSERT_TRUE(c->load());
    c->unload();
    EXPECT_FALSE(c->isLoaded());
    EXPECT_EQ(events(), "c onLoad onUnload");
}

// Bad code in a module names the descriptor's file and line; the module stays
// unloaded, or is unloaded all the same.
TEST_F(ModuleLoad, FailingCodeIsReportedWithItsFile)
{
    writeModule("f", "sandboxed: true\n@onLoad: |\n  local x = 1\n  error('load failed')");
    writeModule("u", "sandboxed: true\n@onUnload: error('unload failed')");
    writeModule("g", "scripts: [missing]");
    const ModulePtr f = discover("f/f");
    const ModulePtr u = discover("u/u");
    const ModulePtr g = discover("g/g");

    const LogCapture log;
    EXPECT_FALSE(f->load());
    EXPECT_TRUE(log.saw("Unable to load module 'f': "));
    // The 5 is the descriptor line holding @onLoad, after Module, name, scripts and sandboxed; the
    // 2 is the line within the code block, where error() stands.
    EXPECT_TRUE(log.saw("/f/f.zbmod:5:[@onLoad]:2: load failed"));
    EXPECT_FALSE(f->isLoaded());
    EXPECT_EQ(text("package.loaded.f"), "nil");

    EXPECT_FALSE(g->load());
    EXPECT_TRUE(log.saw("/g/missing.lua"));

    ASSERT_TRUE(u->load());
    u->unload();
    EXPECT_TRUE(log.saw("Unable to unload module 'u': "));
    EXPECT_TRUE(log.saw("unload failed"));
    EXPECT_FALSE(u->isLoaded());
    // Even when unload code fails, the sandbox must be taken off again, or this assignment would
    // end up in the module's table.
    run("afterwards = 1");
    EXPECT_EQ(text("afterwards"), "1");
}

// A missing load-later module is only logged, unlike a missing dependency, and the names after it
// are still loaded. They load after the module that lists them, which is why b ends up in front of
// a.
TEST_F(ModuleLoad, LoadLaterModulesFollow)
{
    writeModule("a", "load-later: [ghost, b]");
    writeModule("b");
    const ModulePtr a = discover("a/a");
    discover("b/b");

    const LogCapture log;
    EXPECT_TRUE(a->load());
    EXPECT_TRUE(log.saw("Unable to find module 'ghost' required by 'a'"));
    EXPECT_EQ(events(), "a b");
    EXPECT_EQ(moduleOrder(), "b a");
}

TEST_F(ModuleLoad, ReloadRunsTheScriptsAgain)
{
    writeModule("r");
    writeModule("bad", "@onLoad: error('no')");
    const ModulePtr r = discover("r/r");
    const ModulePtr bad = discover("bad/bad");

    EXPECT_TRUE(r->canReload());
    EXPECT_FALSE(r->canUnload());
    ASSERT_TRUE(r->load());
    EXPECT_TRUE(r->canUnload());
    EXPECT_TRUE(r->reload());
    EXPECT_EQ(events(), "r r");

    // Reloading a module that is not loaded amounts to loading it, so a failure in its load code
    // is the result of reload().
    EXPECT_FALSE(bad->reload());
    EXPECT_FALSE(bad->isLoaded());
}

}
