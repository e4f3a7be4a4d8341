// Any text loaded as an untrusted UI document under a root: it never runs
// script code (a Lua hook counts every call into scripts) and never changes
// the program's style map.

#include "fuzzscriptcalls.h"

#include <framework/core/logger.h>
#include <framework/lua/luainterface.h>
#include <framework/luaapi/frameworkluaapi.h>
#include <framework/resources/zbmlnode.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/widget/uiwidget.h>

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_logger.setLevel(Fw::LogFatal);
    g_lua.init();
    registerFrameworkLuaApi();
    g_ui.createRoot();
    g_ui.importStyleFromZBML([] {
        const ZBMLNodePtr button = ZBMLNode::create("Button < UIWidget");
        button->addValueChild("color", "red");
        return button;
    }());
    fuzzscripts::startCounting();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzzscripts::calls() = 0;
    if (const UIWidgetPtr widget = g_ui.loadUIFromString(text, g_ui.getRootWidget(), true))
        widget->destroy();
    if (fuzzscripts::calls() != 0)
        std::abort();
    const ZBMLNodePtr button = g_ui.getStyle("Button");
    if (!button || button->valueAt<std::string>("color", "") != "red")
        std::abort();
    g_ui.getRootWidget()->destroyChildren();
    // Widgets the document's styles created are held by Lua userdata until
    // a collection: the leak check runs after every input.
    lua_gc(g_lua.getState(), LUA_GCCOLLECT, 0);
    return 0;
}
