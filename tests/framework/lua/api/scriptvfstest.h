#pragma once

#include "../../resources/globalvfstest.h"

#include <framework/core/events/eventdispatcher.h>
#include <framework/core/threadindex.h>
#include <framework/lua/api/frameworkluaapi.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/configmanager.h>
#include <framework/resources/modulemanager.h>

#include <mutex>
#include <string>

// Scripts over a file system of their own (see GlobalVfsTest): a fresh Lua
// state with the framework's API, empty settings and no modules.
class ScriptVfsTest : public GlobalVfsTest
{
protected:
    void SetUp() override
    {
        static std::once_flag dispatcherReady;
        std::call_once(dispatcherReady, [] { g_dispatcher.init(); });
        GlobalVfsTest::SetUp();
        g_configs.init();
        g_lua.init();
        registerFrameworkLuaApi();
    }

    void TearDown() override
    {
        // Modules and configurations hold references into the state: they go first.
        g_modules.clear();
        g_configs.terminate();
        g_luaThreadIndex = -1;
        g_lua.terminate();
        GlobalVfsTest::TearDown();
    }

    static void run(const std::string& code)
    {
        g_lua.loadBuffer(code, "=test");
        g_lua.call(0, 0);
    }

    // The expression's value as Lua's tostring gives it.
    static std::string text(const std::string& expression)
    {
        g_lua.loadBuffer("return tostring(" + expression + ")", "=test");
        g_lua.call(0, 1);
        return g_lua.popString();
    }

    // The error message of running `code`, empty when it runs.
    static std::string errorOf(const std::string& code)
    {
        try {
            run(code);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};
