// g_window: the native window as scripts drive it. It is bound here, above
// the images, because scripts name the icon by its file and the window
// itself takes only pixels.

#include "luabindings.h"

#include "scriptinputcodes.h"

#include <framework/events/eventdispatcher.h>
#include <framework/lua/luabinder.h>
#include <framework/lua/luageometrycasts.h>
#include <framework/ui/windowimages.h>
#include <framework/window/platformwindow.h>

namespace {

constexpr std::string_view table = "g_window";

// Only the main thread may handle the window's messages: a script on the
// logic thread has the main thread poll (at once when it runs there).
void poll()
{
    g_mainThreadDispatcher.addEvent([] { g_window.poll(); });
}

void setIcon(const std::string& file)
{
    WindowImages(g_window).setIcon(file);
}

bool isKeyPressed(int64_t code)
{
    const auto key = ScriptInputCodes::keyOf(code);
    return key && g_window.isKeyPressed(*key);
}

bool isMouseButtonPressed(int64_t code)
{
    const auto button = ScriptInputCodes::mouseButtonOf(code);
    return button && g_window.isMouseButtonPressed(*button);
}

// The delay keeps its low byte, as a script has always seen it.
void setKeyDelay(int64_t code, uint8_t delay)
{
    if (const auto key = ScriptInputCodes::keyOf(code))
        g_window.setKeyDelay(*key, delay);
}

void bindChanges()
{
    g_lua.bindSingletonFunction(table, "move", &PlatformWindow::move, &g_window);
    g_lua.bindSingletonFunction(table, "resize", &PlatformWindow::resize, &g_window);
    g_lua.bindSingletonFunction(table, "show", &PlatformWindow::show, &g_window);
    g_lua.bindSingletonFunction(table, "hide", &PlatformWindow::hide, &g_window);
    g_lua.bindSingletonFunction(table, "poll", &poll);
    g_lua.bindSingletonFunction(table, "maximize", &PlatformWindow::maximize, &g_window);
    g_lua.bindSingletonFunction(table, "restoreMouseCursor", &PlatformWindow::restoreMouseCursor, &g_window);
    g_lua.bindSingletonFunction(table, "setSystemCursor", &PlatformWindow::setSystemCursor, &g_window);
    g_lua.bindSingletonFunction(table, "showMouse", &PlatformWindow::showMouse, &g_window);
    g_lua.bindSingletonFunction(table, "hideMouse", &PlatformWindow::hideMouse, &g_window);
    g_lua.bindSingletonFunction(table, "setTitle", &PlatformWindow::setTitle, &g_window);
    g_lua.bindSingletonFunction(table, "setMouseCursor", &PlatformWindow::setMouseCursor, &g_window);
    g_lua.bindSingletonFunction(table, "setMinimumSize", &PlatformWindow::setMinimumSize, &g_window);
    g_lua.bindSingletonFunction(table, "setFullscreen", &PlatformWindow::setFullscreen, &g_window);
    g_lua.bindSingletonFunction(table, "setVerticalSync", &PlatformWindow::setVerticalSync, &g_window);
    g_lua.bindSingletonFunction(table, "vsyncEnabled", &PlatformWindow::vsyncEnabled, &g_window);
    g_lua.bindSingletonFunction(table, "hasVerticalSyncApplied", &PlatformWindow::hasVerticalSyncApplied, &g_window);
    g_lua.bindSingletonFunction(table, "setIcon", &setIcon);
    g_lua.bindSingletonFunction(table, "setClipboardText", &PlatformWindow::setClipboardText, &g_window);
}

void bindQueries()
{
    g_lua.bindSingletonFunction(table, "getDisplaySize", &PlatformWindow::getDisplaySize, &g_window);
    g_lua.bindSingletonFunction(table, "getClipboardText", &PlatformWindow::getClipboardText, &g_window);
    g_lua.bindSingletonFunction(table, "getPlatformType", &PlatformWindow::getPlatformType, &g_window);
    g_lua.bindSingletonFunction(table, "getDisplayWidth", &PlatformWindow::getDisplayWidth, &g_window);
    g_lua.bindSingletonFunction(table, "getDisplayHeight", &PlatformWindow::getDisplayHeight, &g_window);
    g_lua.bindSingletonFunction(table, "getUnmaximizedSize", &PlatformWindow::getUnmaximizedSize, &g_window);
    g_lua.bindSingletonFunction(table, "getSize", &PlatformWindow::getSize, &g_window);
    g_lua.bindSingletonFunction(table, "getWidth", &PlatformWindow::getWidth, &g_window);
    g_lua.bindSingletonFunction(table, "getHeight", &PlatformWindow::getHeight, &g_window);
    g_lua.bindSingletonFunction(table, "getUnmaximizedPos", &PlatformWindow::getUnmaximizedPos, &g_window);
    g_lua.bindSingletonFunction(table, "getPosition", &PlatformWindow::getPosition, &g_window);
    g_lua.bindSingletonFunction(table, "getX", &PlatformWindow::getX, &g_window);
    g_lua.bindSingletonFunction(table, "getY", &PlatformWindow::getY, &g_window);
    g_lua.bindSingletonFunction(table, "getMousePosition", &PlatformWindow::getMousePosition, &g_window);
    g_lua.bindSingletonFunction(table, "getKeyboardModifiers", &PlatformWindow::getKeyboardModifiers, &g_window);
    g_lua.bindSingletonFunction(table, "isKeyPressed", &isKeyPressed);
    g_lua.bindSingletonFunction(table, "isMouseButtonPressed", &isMouseButtonPressed);
    g_lua.bindSingletonFunction(table, "isVisible", &PlatformWindow::isVisible, &g_window);
    g_lua.bindSingletonFunction(table, "isFullscreen", &PlatformWindow::isFullscreen, &g_window);
    g_lua.bindSingletonFunction(table, "isMaximized", &PlatformWindow::isMaximized, &g_window);
    g_lua.bindSingletonFunction(table, "hasFocus", &PlatformWindow::hasFocus, &g_window);
    g_lua.bindSingletonFunction(table, "getDisplayDensity", &PlatformWindow::getDisplayDensity, &g_window);
    g_lua.bindSingletonFunction(table, "setKeyDelay", &setKeyDelay);
}

}

void registerWindowBindings()
{
    g_lua.registerSingletonClass(table);
    bindChanges();
    bindQueries();
}
