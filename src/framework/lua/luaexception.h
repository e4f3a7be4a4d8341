#pragma once

#include <framework/core/exception.h>

#include <string_view>

// A failure on the Lua side: a script that does not load, a call that raises
// an error, an expression that does not evaluate. Its text begins with
// "LUA ERROR:" and, unless the caller says the message carries one already,
// ends with a traceback of the running Lua code.
// NOTE: building one uses the Lua state, so it happens on the Lua thread only.
class LuaException : public stdext::exception
{
public:
    // Empties the Lua stack of the running call. A negative trace level means
    // that the message holds its traceback already.
    explicit LuaException(std::string_view message, int traceLevel = 0);

protected:
    LuaException() = default;

    void formatMessage(std::string_view message, int traceLevel);
};

// A Lua value that cannot become the native type an operation needs. Unlike
// its base it leaves the Lua stack as it is: the one who catches it clears it.
class LuaBadValueCastException : public LuaException
{
public:
    LuaBadValueCastException(std::string_view luaTypeName, std::string_view cppTypeName);
};
