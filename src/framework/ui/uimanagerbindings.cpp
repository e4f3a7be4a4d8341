// g_ui: styles, UI documents and widgets from markup; the interface's root,
// its pressed and dragged widgets, grabs and the debug boxes.

#include "luabindings.h"

#include "uimanager.h"
#include "widget/uiwidget.h"

#include <framework/lua/luabinder.h>
#include <framework/resources/luazbmlcasts.h>
#include <framework/resources/zbmlnode.h>

namespace {

// The third argument is optional to scripts: without it the text is the
// program's own.
UIWidgetPtr loadUIFromString(const std::string& text, const UIWidgetPtr& parent, bool untrusted)
{
    // Goes through a free function, because a default argument belongs to the C++ declaration and
    // not to the function's type: a bound function gets every argument from the binder.
    return g_ui.loadUIFromString(text, parent, untrusted);
}

// The header's default of true for checkDeviceStyles does not reach scripts through this function;
// the flag is used as the binder delivers it.
bool importStyle(const std::string& file, bool checkDeviceStyles)
{
    return g_ui.importStyle(file, checkDeviceStyles);
}

}

void registerUIManagerBindings()
{
    constexpr std::string_view table = "g_ui";
    // The table is registered before functions are bound into it by the same name.
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "clearStyles", &UIManager::clearStyles, &g_ui);
    // Free functions are bound without an object and reach g_ui themselves; member functions need
    // its address.
    g_lua.bindSingletonFunction(table, "importStyle", &importStyle);
    g_lua.bindSingletonFunction(table, "getStyle", &UIManager::getStyle, &g_ui);
    g_lua.bindSingletonFunction(table, "getStyleName", &UIManager::getStyleName, &g_ui);
    g_lua.bindSingletonFunction(table, "getStyleClass", &UIManager::getStyleClass, &g_ui);
    g_lua.bindSingletonFunction(table, "loadUI", &UIManager::loadUI, &g_ui);
    g_lua.bindSingletonFunction(table, "loadUIFromString", &loadUIFromString);
    g_lua.bindSingletonFunction(table, "displayUI", &UIManager::displayUI, &g_ui);
    g_lua.bindSingletonFunction(table, "createWidget", &UIManager::createWidget, &g_ui);
    // Unlike createWidget, this method does not catch its errors: an unknown style leaves it as an
    // exception.
    g_lua.bindSingletonFunction(table, "createWidgetFromZBML", &UIManager::createWidgetFromZBML, &g_ui);
    g_lua.bindSingletonFunction(table, "getRootWidget", &UIManager::getRootWidget, &g_ui);
    g_lua.bindSingletonFunction(table, "getDraggingWidget", &UIManager::getDraggingWidget, &g_ui);
    // This and the dragged widget are null while nothing is pressed or dragged.
    g_lua.bindSingletonFunction(table, "getPressedWidget", &UIManager::getPressedWidget, &g_ui);
    g_lua.bindSingletonFunction(table, "setDebugBoxesDrawing", &UIManager::setDebugBoxesDrawing, &g_ui);
    g_lua.bindSingletonFunction(table, "isDrawingDebugBoxes", &UIManager::isDrawingDebugBoxes, &g_ui);
    g_lua.bindSingletonFunction(table, "isMouseGrabbed", &UIManager::isMouseGrabbed, &g_ui);
    g_lua.bindSingletonFunction(table, "isKeyboardGrabbed", &UIManager::isKeyboardGrabbed, &g_ui);
}
