#pragma once

#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/configmanager.h>
#include <framework/resources/modulemanager.h>
#include <framework/resources/resourcemanager.h>

#include <support/luafixture.h>
#include <support/vfsfixture.h>

#include <mutex>

// Scripts over a file system of their own (see VfsFixture): a fresh Lua
// state with the framework's API, empty settings and no modules.
class ScriptVfsTest : public LuaFixture, public VfsFixture
{
protected:
    ScriptVfsTest() : LuaFixture(LuaApi::Framework) {}

    void SetUp() override
    {
        static std::once_flag dispatcherReady;
        std::call_once(dispatcherReady, [] { g_dispatcher.init(); });
        g_configs.init();
        LuaFixture::SetUp();
    }

    void TearDown() override
    {
        // Modules and configurations hold references into the state: they go first.
        g_modules.clear();
        g_configs.terminate();
        LuaFixture::TearDown();
    }
};
