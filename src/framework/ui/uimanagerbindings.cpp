// g_ui: the interface's root, its pressed and dragged widgets, grabs and
// the debug boxes. The style and document functions come with the styles.

#include "luabindings.h"

#include "uimanager.h"
#include "uiwidget.h"

#include <framework/lua/luabinder.h>

void registerUIManagerBindings()
{
    constexpr std::string_view table = "g_ui";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "getRootWidget", &UIManager::getRootWidget, &g_ui);
    g_lua.bindSingletonFunction(table, "getDraggingWidget", &UIManager::getDraggingWidget, &g_ui);
    g_lua.bindSingletonFunction(table, "getPressedWidget", &UIManager::getPressedWidget, &g_ui);
    g_lua.bindSingletonFunction(table, "setDebugBoxesDrawing", &UIManager::setDebugBoxesDrawing, &g_ui);
    g_lua.bindSingletonFunction(table, "isDrawingDebugBoxes", &UIManager::isDrawingDebugBoxes, &g_ui);
    g_lua.bindSingletonFunction(table, "isMouseGrabbed", &UIManager::isMouseGrabbed, &g_ui);
    g_lua.bindSingletonFunction(table, "isKeyboardGrabbed", &UIManager::isKeyboardGrabbed, &g_ui);
}
