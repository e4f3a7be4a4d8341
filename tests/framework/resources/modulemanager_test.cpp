/*
 * Covers the module registry as a whole: discovery, auto-loading by priority, unloading and
 * reloading in dependency order, and live reload of changed files. Tests write module folders,
 * call discoverModules() and compare two records: events() for what ran, and moduleOrder() for the
 * registry. Loading moves a module to the front of the registry and unloading moves it to the end,
 * so the order also tells the history. The live reload tests add the dispatcher and the thread
 * pool, driven by hand through a clock they set themselves.
 */
#include "moduletest.h"

#include <support/logcapture.h>

#include <framework/core/clock.h>
#include <framework/core/threadpool.h>
#include <framework/events/eventdispatcher.h>
#include <framework/resources/modulewatch.h>

#include <chrono>
#include <mutex>

namespace {

using ModuleManagerTest = ModuleTest;

// Here root.zbmod lies too high and deep.zbmod one folder too low, so only the folders a and b
// yield modules. Discovering again keeps the existing module objects, so pointers held elsewhere
// stay good.
TEST_F(ModuleManagerTest, DescriptorsAreFoundOneFolderBelowTheRoot)
{
    writeModule("a");
    writeDescriptor("b", "one", "twin", "description: first");
    writeDescriptor("b", "two", "twin", "version: 2");
    writeReal("work/root.zbmod", "Module\n  name: root\n");
    writeDescriptor("deep/er", "deep", "deep");

    g_modules.discoverModules();
    EXPECT_EQ(moduleOrder(), "a twin");
    // The later descriptor is read into the same module, its defaults too.
    const ModulePtr twin = g_modules.getModule("twin");
    EXPECT_EQ(twin->getDescription(), "none");
    EXPECT_EQ(twin->getVersion(), "2");

    g_modules.discoverModules();
    EXPECT_EQ(moduleOrder(), "a twin");
    EXPECT_EQ(g_modules.getModule("twin"), twin);
    EXPECT_FALSE(g_modules.getModule("tw"));
}

// Lowest priority first, equal priorities in the order of discovery; a later
// call with a higher bound goes on from there.
TEST_F(ModuleManagerTest, AutoLoadFollowsThePriorities)
{
    writeModule("a", "autoload: true\nautoload-priority: 1");
    writeModule("b", "autoload: true\nautoload-priority: 1");
    writeModule("c", "autoload: true\nautoload-priority: 5");
    writeModule("n", "autoload-priority: 0");
    writeModule("z", "autoload: true\nautoload-priority: -1");
    g_modules.discoverModules();

    // The bound is inclusive: z at -1 and a and b at 1 are taken, c at 5 has to wait. The priority
    // of n would fit, but it does not ask for auto-loading.
    g_modules.autoLoadModules(1);
    EXPECT_EQ(events(), "z a b");
    // Loading z, a and b in turn puts each at the front, giving b a z; the untouched c and n
    // follow in their old order.
    EXPECT_EQ(moduleOrder(), "b a z c n");
    g_modules.autoLoadModules(5);
    EXPECT_EQ(events(), "z a b c");

    g_modules.getModule("b")->unload();
    EXPECT_EQ(moduleOrder(), "c a z n b");
}

// A descriptor that fails after its autoload line must not leave a module
// behind that the auto-load still picks up.
TEST_F(ModuleManagerTest, ABrokenDescriptorYieldsNoModule)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"a priority that is no number", "Module\n  name: x\n  autoload: true\n  autoload-priority: soon\n"},
        {"a flag after autoload that is no bool", "Module\n  name: x\n  autoload: true\n  sandboxed: maybe\n"},
        {"a syntax error", "Module\n  name: x\n   autoload: true\n"},
        {"no name", "Module\n  autoload: true\n"},
        {"no module node", "Modul\n  name: x\n"},
    };
    writeModule("ok", "autoload: true");
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The folder "ok" stays on disk for all rows and is found anew after each clear(), while
        // x.zbmod is overwritten with the text of the row.
        g_modules.clear();
        run("events = {}");
        writeReal("work/x/x.zbmod", row.text);
        writeReal("work/x/x.lua", "events[#events + 1] = 'x'");

        const LogCapture log;
        g_modules.discoverModules();
        EXPECT_TRUE(log.saw("Unable to discover module from file '/x/x.zbmod': "));
        EXPECT_EQ(moduleOrder(), "ok");
        EXPECT_FALSE(g_modules.discoverModule("/x/x.zbmod"));

        // The bound lies above the default priority of 9999, so a leftover x would be loaded here
        // even if its own priority had not been read.
        g_modules.autoLoadModules(10000);
        EXPECT_EQ(events(), "ok");
    }
}

TEST_F(ModuleManagerTest, ModulesThatCannotLoadLeaveTheOthersLoading)
{
    writeModule("a", "autoload: true\ndependencies: [b]");
    writeModule("b", "autoload: true\ndependencies: [a]");
    writeModule("f", "autoload: true\n@onLoad: error('broken')");
    writeModule("m", "autoload: true\ndependencies: [ghost]");
    writeModule("ok", "autoload: true");
    g_modules.discoverModules();

    const LogCapture log;
    g_modules.autoLoadModules(9999);
    EXPECT_TRUE(g_modules.getModule("ok")->isLoaded());
    // Only ok has moved to the front. The modules that failed keep the order in which they were
    // discovered.
    EXPECT_EQ(moduleOrder(), "ok a b f m");
    EXPECT_TRUE(log.saw("Unable to load module 'a': dependency 'b' is recursively depending on itself"));
    EXPECT_TRUE(log.saw("Unable to load module 'b': dependency 'a' is recursively depending on itself"));
    EXPECT_TRUE(log.saw("Unable to load module 'f': "));
    EXPECT_TRUE(log.saw("Unable to load module 'm': dependency 'ghost' was not found"));
}

TEST_F(ModuleManagerTest, UnloadingUndoesTheLoadOrder)
{
    writeModule("a", "dependencies: [d]\n@onUnload: events[#events + 1] = 'unload a'");
    writeModule("d", "@onUnload: events[#events + 1] = 'unload d'");
    writeModule("x", "@onUnload: events[#events + 1] = 'unload x'");
    g_modules.discoverModules();

    g_modules.ensureModuleLoaded("a");
    g_modules.unloadModules();
    // Loading leaves the registry as a d x, and unloading works from the front, so a goes before
    // the d it depends on. Nothing is recorded for x, which was not loaded.
    EXPECT_EQ(events(), "d a unload a unload d");
    // Each unloaded module goes to the end: a d x becomes d x a and then x a d.
    EXPECT_EQ(moduleOrder(), "x a d");
}

TEST_F(ModuleManagerTest, ReloadBringsDependenciesBackFirst)
{
    writeModule("a", "dependencies: [d]\n@onUnload: events[#events + 1] = '-a'");
    writeModule("d", "@onUnload: events[#events + 1] = '-d'");
    writeModule("e", "reloadable: false\ndependencies: [d]");
    g_modules.discoverModules();

    g_modules.ensureModuleLoaded("a");
    run("events = {}");
    g_modules.reloadModules();
    EXPECT_EQ(events(), "-a -d d a");

    // A loaded module that is not reloadable keeps its dependency loaded.
    g_modules.ensureModuleLoaded("e");
    run("events = {}");
    g_modules.reloadModules();
    EXPECT_EQ(events(), "-a a");
    EXPECT_EQ(moduleOrder(), "a e d");
}

TEST_F(ModuleManagerTest, EnsuringAModuleThatCannotLoadIsFatal)
{
    writeModule("off", "enabled: false");
    writeModule("bad", "@onLoad: error('no')");
    g_modules.discoverModules();
    // A disabled module reports success from load(), so ensuring it is not fatal even though it
    // stays unloaded.
    g_modules.ensureModuleLoaded("off");

    // EXPECT_DEATH runs its statement in a child process, so the fatal exit does not end the test
    // run.
    EXPECT_DEATH(g_modules.ensureModuleLoaded("nobody"), "Unable to load 'nobody' module");
    EXPECT_DEATH(g_modules.ensureModuleLoaded("bad"), "Unable to load 'bad' module");
}

// Live reload: the file checks are driven here by hand, through the watch or
// through the dispatcher with the clock moved on; no waiting on time.
class LiveReload : public ModuleTest
{
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        // The dispatcher is global and outlives the fixture, so it is set up once per process and
        // not once per test.
        static std::once_flag dispatcherReady;
        std::call_once(dispatcherReady, [] { g_dispatcher.init(); });
    }

    void TearDown() override
    {
        // The title setter may hold a reference to a local of the finished test, so both callbacks
        // are dropped before the rest of the teardown.
        g_modules.setAppNameQuery({});
        g_modules.setWindowTitleSetter({});
        ModuleTest::TearDown();
    }

    // Moves a file's modification time later than any it had.
    void touch(const std::string& path)
    {
        // The offset grows with each call: the first file is stamped about 10 seconds ahead of
        // now, the next about 20. A change is thus seen without sleeping, however coarse the file
        // times are.
        m_timeOffset += std::chrono::seconds(10);
        std::filesystem::last_write_time(root() / "work" / path, std::filesystem::file_time_type::clock::now() + m_timeOffset);
    }

    // One period of the watch, and the events it posted.
    static void runWatchPeriod()
    {
        // The period is in milliseconds and the clock in microseconds. The order after that
        // matters: the first poll runs the check that has come due, wait() lets its work in the
        // pool finish, and the second poll runs what that work posted.
        g_clock.setCurrentMicros(g_clock.micros() + ModuleManager::kLiveReloadPeriod * 1000);
        g_dispatcher.poll();
        g_threadPool.wait();
        g_dispatcher.poll();
    }

    std::chrono::seconds m_timeOffset{0};
};

TEST_F(LiveReload, OneChangedModuleIsFoundPerCheck)
{
    writeModule("a");
    writeModule("b");
    writeModule("fixed", "reloadable: false");
    writeDescriptor("elsewhere", "nofiles", "nofiles");
    g_modules.discoverModules();
    g_modules.ensureModuleLoaded("a");
    g_modules.ensureModuleLoaded("b");

    const LogCapture log;
    const ModuleWatch watch = ModuleWatch::build(g_modules.getModules());
    EXPECT_TRUE(log.saw("ERROR: unable to find any file for module(nofiles)"));
    // Left are a and b: "fixed" is not reloadable, and no files are found for "nofiles", whose
    // folder has another name than the module.
    ASSERT_EQ(watch.getModules().size(), 2u);
    EXPECT_FALSE(watch.findChangedModule().lock());

    touch("a/a.zbmod");
    touch("b/b.lua");
    // The search follows the registry, where b, loaded last, stands first, although a was touched
    // before it. Reporting a module also takes note of its new file time, so the third call finds
    // nothing.
    EXPECT_EQ(watch.findChangedModule().lock(), g_modules.getModule("b"));
    EXPECT_EQ(watch.findChangedModule().lock(), g_modules.getModule("a"));
    EXPECT_FALSE(watch.findChangedModule().lock());
}

TEST_F(LiveReload, AChangedFileReloadsItsModule)
{
    writeModule("a");
    writeModule("b");
    g_modules.discoverModules();
    g_modules.ensureModuleLoaded("a");
    g_modules.ensureModuleLoaded("b");

    std::vector<std::string> titles;
    g_modules.setAppNameQuery([] { return std::string("Zembra"); });
    g_modules.setWindowTitleSetter([&titles](const std::string& title) { titles.push_back(title); });
    EXPECT_FALSE(g_modules.isAutoReloadEnabled());
    g_modules.enableAutoReload();
    // The second call must change nothing; a repeated title in the list below would show that it
    // did.
    g_modules.enableAutoReload();
    EXPECT_TRUE(g_modules.isAutoReloadEnabled());
    EXPECT_EQ(titles, std::vector<std::string>{"Zembra (LIVE RELOAD ENABLED)"});

    // The files are unchanged, so this period must pass without a reload.
    runWatchPeriod();
    EXPECT_EQ(events(), "a b");

    const LogCapture log;
    writeRecordingScript("a/a.lua", "a changed");
    // Writing alone could leave a time equal to the recorded one if both fall within the same
    // tick; touch() makes it clearly later.
    touch("a/a.lua");
    runWatchPeriod();
    EXPECT_TRUE(log.saw("Reloading a"));
    EXPECT_EQ(events(), "a b a changed");
    EXPECT_TRUE(g_modules.getModule("a")->isLoaded());

    // A file created after the watch was built is not followed.
    writeRecordingScript("b/new.lua", "new");
    runWatchPeriod();
    EXPECT_EQ(events(), "a b a changed");
}

}
