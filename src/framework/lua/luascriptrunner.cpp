// Loading of code: script files through the virtual file system, the script
// globals dofile, dofiles, loadfile and the searcher of require, and code strings.

#include "luascriptrunner.h"

#include "luainterface.h"

#include "luaexception.h"
#include "scriptfiles.h"

#include <framework/core/logger.h>

#include <luajit-2.1/lua.hpp>

#include <vector>

namespace {

// NOTE: the functions below that hold strings or catch exceptions never raise
// a Lua error; they report failure, and their plain callers raise it once the
// C++ frames are gone.

// Pops a script name and pushes its chunk, or the failure's text; answers
// whether it loaded.
bool pushScriptChunk(lua_State* L)
{
    LuaInterface::StateScope scope(g_lua, L);
    const std::string fileName = g_lua.popString();
    try {
        g_lua.loadScript(fileName);
        return true;
    } catch (const stdext::exception& e) {
        g_lua.pushString(e.what());
        return false;
    }
}

ScriptFiles& scriptFiles()
{
    ScriptFiles* files = g_lua.getScriptFiles();
    if (!files)
        throw stdext::exception("no file system to load scripts from");
    return *files;
}

// Takes the arguments of dofiles (directory, recursive, contains) and pushes
// the paths of the scripts to run, in order, as a sequence; or, on failure,
// its text.
bool pushScriptPaths(lua_State* L)
{
    LuaInterface::StateScope scope(g_lua, L);
    const std::string directory = g_lua.toString(1);
    const bool recursive = lua_toboolean(L, 2) != 0;
    const std::string contains = g_lua.toString(3);
    g_lua.clearStack();
    try {
        const std::vector<std::string> paths = scriptFiles().listScripts(directory, recursive, contains);
        lua_createtable(L, static_cast<int>(paths.size()), 0);
        for (size_t i = 0; i < paths.size(); ++i) {
            g_lua.pushString(paths[i]);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        return true;
    } catch (const stdext::exception& e) {
        g_lua.pushString(e.what());
        return false;
    }
}

int luaDofile(lua_State* L)
{
    lua_settop(L, 1);
    if (!pushScriptChunk(L))
        return lua_error(L);
    const int base = lua_gettop(L) - 1;
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

int luaLoadfile(lua_State* L)
{
    lua_settop(L, 1);
    if (!pushScriptChunk(L))
        return lua_error(L);
    return 1;
}

// Each script runs as it is reached; an error in one ends the walk and
// travels on unchanged, with the traceback of where it was raised.
int luaDofiles(lua_State* L)
{
    if (!pushScriptPaths(L))
        return lua_error(L);
    const int count = static_cast<int>(lua_objlen(L, 1));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, 1, i);
        if (!pushScriptChunk(L))
            return lua_error(L);
        lua_call(L, 0, 0);
    }
    return 0;
}

// The searcher of require after the library's own: a module name is a script
// name, relative to the requiring script. What it cannot load is described
// for require's message.
int luaScriptSearcher(lua_State* L)
{
    if (!pushScriptChunk(L)) {
        lua_pushliteral(L, "\n\t");
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return 1;
}

}

void LuaScriptRunner::installScriptGlobals()
{
    lua_State* L = m_lua.getState();
    m_lua.getGlobal("package");
    m_lua.getField("loaders");
    lua_pushcfunction(L, luaScriptSearcher);
    m_lua.rawSeti(5);
    m_lua.pop(2);

    lua_register(L, "dofile", luaDofile);
    lua_register(L, "dofiles", luaDofiles);
    lua_register(L, "loadfile", luaLoadfile);
}

bool LuaScriptRunner::safeRunScript(const std::string& fileName)
{
    try {
        loadScript(fileName);
        m_lua.call(0, 0);
        return true;
    } catch (const stdext::exception& e) {
        g_logger.error("Failed to load script '{}': {}", fileName, e.what());
        return false;
    }
}

void LuaScriptRunner::loadScript(const std::string& fileName)
{
    std::string path = fileName;
    if (!path.starts_with('/'))
        path = m_lua.getCurrentSourcePath() + "/" + path;
    ScriptFiles& files = scriptFiles();
    path = files.resolveScript(path);
    const std::string contents = files.readScript(path);
    loadBuffer(contents, "@" + path);
}

void LuaScriptRunner::loadFiles(const std::string& directory, bool recursive, const std::string& contains)
{
    lua_pushcfunction(m_lua.getState(), luaDofiles);
    m_lua.pushString(directory);
    m_lua.pushBoolean(recursive);
    m_lua.pushString(contains);
    m_lua.call(3, 0);
}

void LuaScriptRunner::loadBuffer(std::string_view buffer, const std::string& source)
{
    if (luaL_loadbuffer(m_lua.getState(), buffer.data(), buffer.size(), source.c_str()) != 0)
        throw LuaException(m_lua.popString(), 0);
}

void LuaScriptRunner::loadFunction(const std::string& buffer, const std::string& source)
{
    if (buffer.empty()) {
        m_lua.pushNil();
        return;
    }
    const bool isFunctionText = buffer.size() >= 8 && buffer.starts_with("function");
    const std::string code = isFunctionText ? fmt::format("__func = {}", buffer) : fmt::format("__func = function(self)\n{}\nend", buffer);
    loadBuffer(code, source);
    m_lua.call(0, 0);
    m_lua.getGlobal("__func");
    m_lua.pushNil();
    m_lua.setGlobal("__func");
}

void LuaScriptRunner::evaluateExpression(const std::string& expression, const std::string& source)
{
    if (expression.empty()) {
        m_lua.pushNil();
        return;
    }
    loadBuffer(fmt::format("__exp = ({})", expression), source);
    m_lua.call(0, 0);
    m_lua.getGlobal("__exp");
    m_lua.pushNil();
    m_lua.setGlobal("__exp");
}
