// Loading of code: script files through the virtual file system, the script
// globals dofile, dofiles, loadfile and the searcher of require, and code strings.

#include "luainterface.h"

#include "luaexception.h"

#include <luajit-2.1/lua.hpp>

void LuaInterface::installScriptGlobals()
{
}

void LuaInterface::loadBuffer(std::string_view buffer, const std::string& source)
{
    if (luaL_loadbuffer(L, buffer.data(), buffer.size(), source.c_str()) != 0)
        throw LuaException(popString(), 0);
}

void LuaInterface::loadFunction(const std::string& buffer, const std::string& source)
{
    if (buffer.empty()) {
        pushNil();
        return;
    }
    const bool isFunctionText = buffer.size() >= 8 && buffer.starts_with("function");
    const std::string code = isFunctionText ? fmt::format("__func = {}", buffer) : fmt::format("__func = function(self)\n{}\nend", buffer);
    loadBuffer(code, source);
    call(0, 0);
    getGlobal("__func");
    pushNil();
    setGlobal("__func");
}

void LuaInterface::evaluateExpression(const std::string& expression, const std::string& source)
{
    if (expression.empty()) {
        pushNil();
        return;
    }
    loadBuffer(fmt::format("__exp = ({})", expression), source);
    call(0, 0);
    getGlobal("__exp");
    pushNil();
    setGlobal("__exp");
}
