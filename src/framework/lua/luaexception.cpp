/*
 * Builds the text of Lua errors, with a traceback when a Lua state exists to take one from.
 */
#include "luaexception.h"

#include "luainterface.h"

LuaException::LuaException(std::string_view message, int traceLevel)
{
    // This drops the stack's values but not its call frames, so the traceback taken next still
    // shows the running functions.
    if (g_lua.hasState())
        g_lua.clearStack();
    formatMessage(message, traceLevel);
}

void LuaException::formatMessage(std::string_view message, int traceLevel)
{
    if (traceLevel < 0) {
        m_message = fmt::format("LUA ERROR:\n{}", message);
        return;
    }
    if (!g_lua.hasState()) {
        m_message = fmt::format("LUA ERROR: {}", message);
        return;
    }
    m_message = fmt::format("LUA ERROR: {}\n{}", message, g_lua.traceback(traceLevel));
}

LuaBadValueCastException::LuaBadValueCastException(std::string_view luaTypeName, std::string_view cppTypeName)
{
    formatMessage(fmt::format("attempt to cast a '{}' lua value to '{}'", luaTypeName, cppTypeName), 0);
}
