#include "luafixture.h"

#include <client/client.h>
#include <framework/lua/luainterface.h>
#include <framework/luaapi/frameworkluaapi.h>

void LuaFixture::SetUp()
{
    g_lua.init();
    if (m_api != LuaApi::None)
        registerFrameworkLuaApi();
    if (m_api == LuaApi::Client)
        Client::registerLuaFunctions();
}

void LuaFixture::TearDown()
{
    // A test may have made itself the Lua thread; the next starts with none.
    g_luaThreadIndex = -1;
    g_lua.terminate();
}

void LuaFixture::run(const std::string& code, int numRets)
{
    g_lua.loadBuffer(code, "=test");
    g_lua.call(0, numRets);
}

std::string LuaFixture::text(const std::string& expression)
{
    run("return tostring(" + expression + ")", 1);
    return g_lua.popString();
}

std::string LuaFixture::errorOf(const std::string& code)
{
    // The line break lets the code end in a comment.
    run("local ok, message = pcall(function() " + code + "\nend) return ok and '' or tostring(message)", 1);
    return g_lua.popString();
}

size_t LuaFixture::count(std::string_view text, std::string_view part)
{
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
        ++found;
    return found;
}
