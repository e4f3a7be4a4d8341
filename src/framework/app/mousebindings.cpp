// g_mouse: the scripts' named cursors and their stack.

#include "luabindings.h"

#include "scriptinputcodes.h"

#include <framework/lua/luabinder.h>
#include <framework/lua/luageometrycasts.h>
#include <framework/ui/mouse.h>

namespace {

// A code that mouseButtonOf rejects, such as -1, answers false without g_mouse being asked.
bool isPressed(int64_t code)
{
    const auto button = ScriptInputCodes::mouseButtonOf(code);
    return button && g_mouse.isPressed(*button);
}

}

void registerMouseBindings()
{
    constexpr std::string_view table = "g_mouse";
    // The table is registered first, because the calls below enter their functions under its name.
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "loadCursors", &Mouse::loadCursors, &g_mouse);
    g_lua.bindSingletonFunction(table, "addCursor", &Mouse::addCursor, &g_mouse);
    g_lua.bindSingletonFunction(table, "pushCursor", &Mouse::pushCursor, &g_mouse);
    g_lua.bindSingletonFunction(table, "popCursor", &Mouse::popCursor, &g_mouse);
    g_lua.bindSingletonFunction(table, "isCursorChanged", &Mouse::isCursorChanged, &g_mouse);
    g_lua.bindSingletonFunction(table, "setUseNativeCursor", &Mouse::setUseNativeCursor, &g_mouse);
    g_lua.bindSingletonFunction(table, "isUsingNativeCursor", &Mouse::isUsingNativeCursor, &g_mouse);
    // Bound to the local function and not to the Mouse method, so that the script's number is
    // checked at full width before it is narrowed to a button.
    g_lua.bindSingletonFunction(table, "isPressed", &isPressed);
    g_lua.bindSingletonFunction(table, "getCursorId", &Mouse::getCursorId, &g_mouse);
}
