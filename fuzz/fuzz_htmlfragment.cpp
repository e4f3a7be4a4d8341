// Any text inserted as untrusted HTML into a loaded document: no script
// code runs but the program's own hooks (a Lua hook counts every call into
// scripts, and each hook counts itself), no hook sees a template, a loop,
// a script or an attribute that could carry code, and destroying the
// document destroys every widget the text made.

#include "fuzzscriptcalls.h"
#include "fuzzworkdirectory.h"

#include <framework/events/eventdispatcher.h>
#include <framework/html/htmlmanager.h>
#include <framework/lua/luainterface.h>
#include <framework/luaapi/frameworkluaapi.h>
#include <framework/resources/zbmldocument.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/widget/uiwidget.h>

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// Each hook counts its call; a forbidden one sets `refused`.
constexpr const char* kHooks = R"(
hookCalls, refused = 0, false
function UIWidget:__applyOrBindHtmlAttribute(name)
  hookCalls = hookCalls + 1
  if name:sub(1, 1) == '*' or name:sub(1, 2) == 'on' then refused = true end
end
function UIWidget:onCreateByHTML(tag, attributes)
  hookCalls = hookCalls + 1
  for name in pairs(attributes) do
    if name:sub(1, 1) == '*' or name:sub(1, 2) == 'on' then refused = true end
  end
end
function UIWidget:__childFor() hookCalls = hookCalls + 1 refused = true end
function UIWidget:__scriptHtml() hookCalls = hookCalls + 1 refused = true end
function UIWidget:addOptionFromHtml() hookCalls = hookCalls + 1 end
function UIWidget:__onHtmlProcessFinished() hookCalls = hookCalls + 1 end
UIRadioGroup = {
  create = function()
    hookCalls = hookCalls + 1
    local group = UIWidget.create()
    group.addWidget = function() hookCalls = hookCalls + 1 end
    return group
  end
}
)";

void runLua(std::string_view code)
{
    g_lua.loadBuffer(code, "=fuzz");
    g_lua.call(0, 0);
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool globalBoolean(const char* name)
{
    lua_getglobal(g_lua.getState(), name);
    const bool value = lua_toboolean(g_lua.getState(), -1) != 0;
    lua_pop(g_lua.getState(), 1);
    return value;
}

int globalInteger(const char* name)
{
    lua_getglobal(g_lua.getState(), name);
    const int value = static_cast<int>(lua_tointeger(g_lua.getState(), -1));
    lua_pop(g_lua.getState(), 1);
    return value;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwork::open([] { g_html.terminate(); });
    g_dispatcher.init();
    g_lua.init();
    registerFrameworkLuaApi();
    g_ui.createRoot();
    g_ui.importStyles(ZBMLDocument::parseString("UIHTML < UIWidget\nHtmlCheckBox < UIWidget\nHtmlComboBox < UIWidget\n"
                                                "TextEdit < UIWidget\nMultilineTextEdit < UIWidget\nHorizontalSeparator < UIWidget\n"
                                                "div < UIWidget\n  &picked: 1\n",
        "stubs.zbui", {}));
    std::filesystem::create_directories(fuzzwork::directory() / "modules/fz");
    fuzzwork::writeFile("modules/fz/page.html", "<html><div id=\"list\"><p>first</p></div></html>");
    runLua(kHooks);
    fuzzscripts::startCounting();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const uint32_t id = g_html.load("fz", "page.html", nullptr);
    const UIWidgetPtr list = g_html.getRootWidget(id);
    check(list != nullptr);

    fuzzscripts::stopCounting();
    runLua("hookCalls, refused = 0, false");
    fuzzscripts::calls() = 0;
    fuzzscripts::startCounting();
    list->append(text, true);
    fuzzscripts::stopCounting();
    check(fuzzscripts::calls() == globalInteger("hookCalls"));
    check(!globalBoolean("refused"));
    check(list->getPendingInsertIndex() == -1);

    UIWidgetList made = list->querySelectorAll("*");
    for (const UIWidgetPtr& widget : made) {
        // A style the text named itself would have set this field.
        widget->getField("picked");
        check(lua_isnil(g_lua.getState(), -1));
        lua_pop(g_lua.getState(), 1);
    }
    g_html.destroy(id);
    check(g_ui.getRootWidget()->getChildCount() == 0);
    for (const UIWidgetPtr& widget : made)
        check(widget->isDestroyed());
    made.clear();
    g_dispatcher.poll();
    lua_gc(g_lua.getState(), LUA_GCCOLLECT, 0);
    fuzzscripts::startCounting();
    return 0;
}
