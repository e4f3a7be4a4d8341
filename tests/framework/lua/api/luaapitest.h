#pragma once

#include "../luatestfixture.h"

#include <framework/lua/api/frameworkluaapi.h>
#include <framework/lua/luaexception.h>

#include <string>

// A fresh Lua state holding the framework's API.
class LuaApiTest : public LuaTest
{
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        registerFrameworkLuaApi();
    }

    // The value of a Lua expression, through tostring.
    static std::string text(const std::string& expression)
    {
        g_lua.evaluateExpression("tostring(" + expression + ")", "=test");
        return g_lua.popString();
    }

    // The error that running `code` raises; empty when it raises none.
    static std::string errorOf(const std::string& code)
    {
        try {
            run(code);
        } catch (const LuaException& e) {
            return e.what();
        }
        return {};
    }
};
