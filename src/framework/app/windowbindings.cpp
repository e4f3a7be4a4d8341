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

// The registration and both groups of entries below must use the same table name, so it is kept in
// one place.
constexpr std::string_view kWindowTable = "g_window";

// Only the main thread may handle the window's messages: a script on the
// logic thread has the main thread poll (at once when it runs there).
void poll()
{
    // The poll is queued and not called here, so a script on the logic thread may go on before it
    // has happened and should not count on its effects in the next statement.
    g_mainThreadDispatcher.addEvent([] { g_window.poll(); });
}

// The WindowImages object is a temporary that lives for this one call; nothing of it is kept
// between two icon changes.
void setIcon(const std::string& file)
{
    WindowImages(g_window).setIcon(file);
}

// The code is compared with the key range as a 64-bit number, so a negative one or one past
// KeyLast answers false without the window being asked.
bool isKeyPressed(int64_t code)
{
    const auto key = ScriptInputCodes::keyOf(code);
    return key && g_window.isKeyPressed(*key);
}

// The same check against the mouse buttons' own upper bound, MouseXButton2, which is separate from
// that of the keys.
bool isMouseButtonPressed(int64_t code)
{
    const auto button = ScriptInputCodes::mouseButtonOf(code);
    return button && g_window.isMouseButtonPressed(*button);
}

// The delay keeps its low byte, as a script has always seen it.
void setKeyDelay(int64_t code, uint8_t delay)
{
    // A code that is no key changes nothing, and the script is not told. The delay has already
    // been narrowed by the parameter's type: 300 arrives as 44.
    if (const auto key = ScriptInputCodes::keyOf(code))
        g_window.setKeyDelay(*key, delay);
}

// Enters the functions by which a script acts on the window. Methods are bound together with the
// address of g_window, so a script names no object; poll and setIcon are free functions of this
// file and are bound without one.
void bindChanges()
{
    g_lua.bindSingletonFunction(kWindowTable, "move", &PlatformWindow::move, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "resize", &PlatformWindow::resize, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "show", &PlatformWindow::show, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "hide", &PlatformWindow::hide, &g_window);
    // This is the local poll, not PlatformWindow::poll: binding the method itself would handle the
    // window's messages on whichever thread the script runs.
    g_lua.bindSingletonFunction(kWindowTable, "poll", &poll);
    g_lua.bindSingletonFunction(kWindowTable, "maximize", &PlatformWindow::maximize, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "restoreMouseCursor", &PlatformWindow::restoreMouseCursor, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "setSystemCursor", &PlatformWindow::setSystemCursor, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "showMouse", &PlatformWindow::showMouse, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "hideMouse", &PlatformWindow::hideMouse, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "setTitle", &PlatformWindow::setTitle, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "setMouseCursor", &PlatformWindow::setMouseCursor, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "setMinimumSize", &PlatformWindow::setMinimumSize, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "setFullscreen", &PlatformWindow::setFullscreen, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "setVerticalSync", &PlatformWindow::setVerticalSync, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "vsyncEnabled", &PlatformWindow::vsyncEnabled, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "hasVerticalSyncApplied", &PlatformWindow::hasVerticalSyncApplied, &g_window);
    // The local setIcon takes the file name that a script passes and leaves the loading to
    // WindowImages.
    g_lua.bindSingletonFunction(kWindowTable, "setIcon", &setIcon);
    g_lua.bindSingletonFunction(kWindowTable, "setClipboardText", &PlatformWindow::setClipboardText, &g_window);
}

// Enters the functions by which a script reads the window's state, and setKeyDelay, which stands
// here with the key functions although it changes something.
void bindQueries()
{
    g_lua.bindSingletonFunction(kWindowTable, "getDisplaySize", &PlatformWindow::getDisplaySize, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "getClipboardText", &PlatformWindow::getClipboardText, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "getPlatformType", &PlatformWindow::getPlatformType, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "getDisplayWidth", &PlatformWindow::getDisplayWidth, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "getDisplayHeight", &PlatformWindow::getDisplayHeight, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "getUnmaximizedSize", &PlatformWindow::getUnmaximizedSize, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "getSize", &PlatformWindow::getSize, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "getWidth", &PlatformWindow::getWidth, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "getHeight", &PlatformWindow::getHeight, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "getUnmaximizedPos", &PlatformWindow::getUnmaximizedPos, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "getPosition", &PlatformWindow::getPosition, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "getX", &PlatformWindow::getX, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "getY", &PlatformWindow::getY, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "getMousePosition", &PlatformWindow::getMousePosition, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "getKeyboardModifiers", &PlatformWindow::getKeyboardModifiers, &g_window);
    // This entry and the next go through the local functions. Bound directly, the window's methods
    // would receive a code already narrowed to one byte, and 256 + n would pass for n.
    g_lua.bindSingletonFunction(kWindowTable, "isKeyPressed", &isKeyPressed);
    g_lua.bindSingletonFunction(kWindowTable, "isMouseButtonPressed", &isMouseButtonPressed);
    g_lua.bindSingletonFunction(kWindowTable, "isVisible", &PlatformWindow::isVisible, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "isFullscreen", &PlatformWindow::isFullscreen, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "isMaximized", &PlatformWindow::isMaximized, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "hasFocus", &PlatformWindow::hasFocus, &g_window);
    g_lua.bindSingletonFunction(kWindowTable, "getDisplayDensity", &PlatformWindow::getDisplayDensity, &g_window);
    // Bound to the local function for the same range check.
    g_lua.bindSingletonFunction(kWindowTable, "setKeyDelay", &setKeyDelay);
}

}

void registerWindowBindings()
{
    // The table has to be registered before the two groups fill it. The groups share no names, so
    // their order does not matter, and a new entry belongs in just one of them.
    g_lua.registerSingletonClass(kWindowTable);
    bindChanges();
    bindQueries();
}
