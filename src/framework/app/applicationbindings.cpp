// g_app: the application, in two blocks of one table. The first, the
// application's identity, life-cycle flags and stop requests, comes early;
// the second, the graphical application's drawing switches, frame rates and
// screenshots, after the core classes.

#include "luabindings.h"

#include <framework/app/graphicalapplication.h>
#include <framework/lua/luabinder.h>
#include <framework/platform/buildinfo.h>

namespace {

constexpr std::string_view table = "g_app";

}

// Has to run before registerGraphicalApplicationBindings, because only this function registers the
// table that both fill.
void registerApplicationBindings()
{
    g_lua.registerSingletonClass(table);
    // Besides storing the name, this passes it to the crash handler, so a rename by a script also
    // changes the crash report. The two setters below only store their text.
    g_lua.bindSingletonFunction(table, "setName", &Application::setName, &g_app);
    g_lua.bindSingletonFunction(table, "setCompactName", &Application::setCompactName, &g_app);
    g_lua.bindSingletonFunction(table, "setOrganizationName", &Application::setOrganizationName, &g_app);
    g_lua.bindSingletonFunction(table, "isRunning", &Application::isRunning, &g_app);
    // Application::exit raises onExit before it sets this flag, so an exit that a script asked for
    // still reads as not stopping inside that callback.
    g_lua.bindSingletonFunction(table, "isStopping", &Application::isStopping, &g_app);
    g_lua.bindSingletonFunction(table, "getName", &Application::getName, &g_app);
    g_lua.bindSingletonFunction(table, "getCompactName", &Application::getCompactName, &g_app);
    // A static member needs no object, so no instance is given; the BuildInfo functions below are
    // bound the same way.
    g_lua.bindSingletonFunction(table, "getVersion", &Application::getVersion);
    g_lua.bindSingletonFunction(table, "getBuildCompiler", &BuildInfo::compiler);
    g_lua.bindSingletonFunction(table, "getBuildDate", &BuildInfo::date);
    // Revision and commit come from the same constants that Application::init hands to the crash
    // handler, so scripts and crash reports show the same values.
    g_lua.bindSingletonFunction(table, "getBuildRevision", &Application::getBuildRevision);
    g_lua.bindSingletonFunction(table, "getBuildCommit", &Application::getBuildCommit);
    g_lua.bindSingletonFunction(table, "getBuildType", &BuildInfo::type);
    g_lua.bindSingletonFunction(table, "getBuildArch", &BuildInfo::arch);
    g_lua.bindSingletonFunction(table, "getOs", &Application::getOs);
    // Application::init joins the options before it has the Lua functions registered, so the text
    // is complete by the time a script can ask for it.
    g_lua.bindSingletonFunction(table, "getStartupOptions", &Application::getStartupOptions, &g_app);
    // Application::exit does not raise onClose, so scripts get no veto here as they do with a
    // close request. The method is virtual, and the bound pointer calls the override of the
    // object's own class.
    g_lua.bindSingletonFunction(table, "exit", &Application::exit, &g_app);
    // Application::restart raises onRestart and then calls exit, so onExit follows it. The new
    // process starts only at the end of terminate.
    g_lua.bindSingletonFunction(table, "restart", &Application::restart, &g_app);
}

// Adds to the table that the first block registered, so it must run after it. These are members of
// GraphicalApplication, while the first block binds members that any Application has.
void registerGraphicalApplicationBindings()
{
    g_lua.bindSingletonFunction(table, "isOnInputEvent", &GraphicalApplication::isOnInputEvent, &g_app);
    g_lua.bindSingletonFunction(table, "optimize", &GraphicalApplication::optimize, &g_app);
    g_lua.bindSingletonFunction(table, "forceEffectOptimization", &GraphicalApplication::forceEffectOptimization, &g_app);
    g_lua.bindSingletonFunction(table, "setDrawEffectOnTop", &GraphicalApplication::setDrawEffectOnTop, &g_app);
    // One accessor under two names.
    g_lua.bindSingletonFunction(table, "getFps", &GraphicalApplication::getFps, &g_app);
    g_lua.bindSingletonFunction(table, "getGraphicsFps", &GraphicalApplication::getFps, &g_app);
    g_lua.bindSingletonFunction(table, "getProcessingFps", &GraphicalApplication::getProcessingFps, &g_app);
    g_lua.bindSingletonFunction(table, "getMaxFps", &GraphicalApplication::getMaxFps, &g_app);
    g_lua.bindSingletonFunction(table, "setMaxFps", &GraphicalApplication::setMaxFps, &g_app);
    g_lua.bindSingletonFunction(table, "getTargetFps", &GraphicalApplication::getTargetFps, &g_app);
    g_lua.bindSingletonFunction(table, "setTargetFps", &GraphicalApplication::setTargetFps, &g_app);
    g_lua.bindSingletonFunction(table, "resetTargetFps", &GraphicalApplication::resetTargetFps, &g_app);
    g_lua.bindSingletonFunction(table, "isDrawingTexts", &GraphicalApplication::isDrawingTexts, &g_app);
    // Scripts find a function by its string alone: a C++ method can be renamed freely, but a
    // changed string breaks the scripts that call it.
    g_lua.bindSingletonFunction(table, "setDrawTexts", &GraphicalApplication::setDrawTexts, &g_app);
    g_lua.bindSingletonFunction(table, "setLoadingAsyncTexture", &GraphicalApplication::setLoadingAsyncTexture, &g_app);
    g_lua.bindSingletonFunction(table, "isEncrypted", &GraphicalApplication::isEncrypted, &g_app);
    g_lua.bindSingletonFunction(table, "isScaled", &GraphicalApplication::isScaled, &g_app);
    g_lua.bindSingletonFunction(table, "setHUDScale", &GraphicalApplication::setHUDScale, &g_app);
    g_lua.bindSingletonFunction(table, "setCreatureInformationScale", &GraphicalApplication::setCreatureInformationScale, &g_app);
    g_lua.bindSingletonFunction(table, "setAnimatedTextScale", &GraphicalApplication::setAnimatedTextScale, &g_app);
    g_lua.bindSingletonFunction(table, "setStaticTextScale", &GraphicalApplication::setStaticTextScale, &g_app);
    g_lua.bindSingletonFunction(table, "doScreenshot", &GraphicalApplication::doScreenshot, &g_app);
    g_lua.bindSingletonFunction(table, "doMapScreenshot", &GraphicalApplication::doMapScreenshot, &g_app);
}
