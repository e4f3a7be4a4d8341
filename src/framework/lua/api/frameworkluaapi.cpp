#include "frameworkluaapi.h"

#include "frameworkbindings.h"

// The order is fixed: a table is created before anything is added to it and
// a base class before the classes derived from it. Each subsystem registers
// its names here as it lands, at its place in the list.
void registerFrameworkLuaApi()
{
    registerGlobalBindings();
    registerPlatformBindings();
    // The first block of g_app.
    registerApplicationBindings();
    registerCryptBindings();
    registerClockBindings();
    registerConfigManagerBindings();
    registerLoggerBindings();
    // g_http.
    registerModuleManagerBindings();
    registerDispatcherBindings();
    registerResourceManagerBindings();
    registerStatsBindings();
    // g_proxy.
    registerConfigBindings();
    registerModuleBindings();
    registerEventBindings();
    registerScheduledEventBindings();
    // The second block of g_app.
    registerGraphicalApplicationBindings();
    // g_window, g_mouse, g_graphics, g_atlas, g_textures, g_ui, g_html,
    // g_fonts, g_particles, g_shaders; the widget, layout, shader, particle
    // and network classes; g_sounds and the sound classes.
}
