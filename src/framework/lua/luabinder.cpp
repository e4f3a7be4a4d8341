#include "luabinder.h"

#include <framework/core/logger.h>

namespace luabinder::detail {

void warnNilObject()
{
    g_logger.log(Fw::LogWarning, "Lua warning: member function call skipped because the passed object is nil");
}

void throwBadCast(int index, const std::string& typeName)
{
    // An argument that was not given counts as nil.
    throw LuaBadValueCastException(index > g_lua.stackSize() ? "nil" : g_lua.typeName(index), typeName);
}

}
