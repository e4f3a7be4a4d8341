#pragma once

// The loading of code: script files through the ScriptFiles installed in g_lua,
// whole chunks and the code strings of markup (functions, expressions), and
// the script globals dofile, dofiles, loadfile and the searcher of require.
// g_lua runs it; its operations are g_lua's.

#include <string>
#include <string_view>

class LuaInterface;

class LuaScriptRunner
{
public:
    explicit constexpr LuaScriptRunner(LuaInterface& lua) : m_lua(lua) {}
    LuaScriptRunner(const LuaScriptRunner&) = delete;
    LuaScriptRunner& operator=(const LuaScriptRunner&) = delete;

    // Puts dofile, dofiles, loadfile and the searcher into a new state.
    void installScriptGlobals();

    // Each operation that pushes leaves exactly one value.
    // Loads and runs a script file; false, with the failure logged, when that fails.
    bool safeRunScript(const std::string& fileName);
    // Pushes the compiled chunk of a script file; a relative name is taken from
    // the directory of the running script, and ".lua" is added when missing.
    void loadScript(const std::string& fileName);
    void loadBuffer(std::string_view buffer, const std::string& source);
    // Pushes a function made of `buffer`: a text that begins with "function"
    // is that function, any other is the body of a function of `self`. Nil for
    // an empty text.
    void loadFunction(const std::string& buffer, const std::string& source);
    // Pushes the value of `expression`, nil for an empty text.
    void evaluateExpression(const std::string& expression, const std::string& source);
    // Runs the scripts of a directory, optionally of its subdirectories too, whose
    // names contain `contains`; the first failure stops the walk and is thrown.
    void loadFiles(const std::string& directory, bool recursive, const std::string& contains);

private:
    LuaInterface& m_lua;
};
