/*
 * Drives module discovery, loading, unloading and reloading from Lua, against one module that
 * SetUp writes to disk as a descriptor and a script. Writing the files registers nothing: a module
 * can be looked up only after a discovery call, and discovery alone does not load it. The tests
 * then load it by hand or by autoload priority, or leave it undiscovered.
 */
#include "scriptvfstest.h"

namespace {

class ModulesApiTest : public ScriptVfsTest
{
protected:
    void SetUp() override
    {
        ScriptVfsTest::SetUp();
        // The onLoad handler and the script file each set a different global, so the tests can
        // tell that both ran in the sandbox.
        writeReal("work/greeter/greeter.zbmod",
            "Module\n"
            "  name: greeter\n"
            "  description: says hello\n"
            "  author: the team\n"
            "  website: example.org\n"
            "  version: 1.2\n"
            "  sandboxed: true\n"
            "  reloadable: true\n"
            "  autoload: true\n"
            "  autoload-priority: 3\n"
            "  scripts: [greeter]\n"
            "  @onLoad: greeting = 'hello'\n");
        writeReal("work/greeter/greeter.lua", "loadedBy = 'greeter'\n");
    }
};

TEST_F(ModulesApiTest, ModuleDiscoveredAndLoadedFromAScript)
{
    run("g_modules.discoverModules()\n"
        "greeter = g_modules.getModule('greeter')\n"
        "loaded = greeter:load()");
    EXPECT_EQ(text("loaded and greeter:isLoaded()"), "true");
    EXPECT_EQ(text("greeter:getClassName()"), "Module");
    EXPECT_EQ(text("table.concat({greeter:getName(), greeter:getDescription(), greeter:getAuthor(), greeter:getWebsite(), "
                   "greeter:getVersion()}, '|')"),
        "greeter|says hello|the team|example.org|1.2");
    EXPECT_EQ(
        text("greeter:isSandboxed() and greeter:isReloadble() and greeter:isAutoLoad() and greeter:canReload() and greeter:canUnload()"),
        "true");
    EXPECT_EQ(text("greeter:getAutoLoadPriority()"), "3");
    // The module's globals live in its sandbox, which is one table for its life.
    EXPECT_EQ(text("greeter:getSandbox().greeting .. ' ' .. greeter:getSandbox().loadedBy"), "hello greeter");
    // Lua compares tables by identity, so equality here means the same table, not equal contents.
    // The bare greeting is read outside the sandbox and must be nil.
    EXPECT_EQ(text("greeter:getSandbox() == greeter:getSandbox() and greeting == nil"), "true");
    EXPECT_EQ(text("#g_modules.getModules() .. ' ' .. g_modules.getModules()[1]:getName()"), "1 greeter");
    EXPECT_EQ(text("g_modules.getCurrentModule()"), "nil");

    run("greeter:unload()");
    EXPECT_EQ(text("greeter:isLoaded()"), "false");
    // The module is unloaded at this point, so reload() has to bring it up from that state too.
    EXPECT_EQ(text("greeter:reload() and greeter:isLoaded()"), "true");
}

TEST_F(ModulesApiTest, ModulesByDescriptorAndByAutoLoad)
{
    run("direct = g_modules.discoverModule('/greeter/greeter.zbmod')");
    EXPECT_EQ(text("direct == g_modules.getModule('greeter') and not direct:isLoaded()"), "true");
    // The argument is the highest priority to load: the module's 3 is above 2, so it stays
    // unloaded here, and the call with 3 below loads it.
    run("g_modules.discoverModules()\n"
        "g_modules.autoLoadModules(2)");
    EXPECT_EQ(text("direct:isLoaded()"), "false");
    run("g_modules.autoLoadModules(3)");
    EXPECT_EQ(text("direct:isLoaded()"), "true");
    run("g_modules.unloadModules()");
    EXPECT_EQ(text("direct:isLoaded()"), "false");
    EXPECT_EQ(text("g_modules.isAutoReloadEnabled()"), "false");
}

TEST_F(ModulesApiTest, WhatIsNotThereIsNil)
{
    EXPECT_EQ(text("g_modules.getModule('nothing')"), "nil");
    EXPECT_EQ(text("g_modules.discoverModule('/nothing/nothing.zbmod')"), "nil");
    // The greeter files are on disk, but nothing has discovered them, so the list is empty.
    EXPECT_EQ(text("#g_modules.getModules()"), "0");
}

}
