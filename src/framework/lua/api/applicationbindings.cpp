// g_app: the application's identity, life-cycle flags and stop requests.

#include "frameworkbindings.h"

#include <framework/app/graphicalapplication.h>
#include <framework/lua/luabinder.h>
#include <framework/platform/buildinfo.h>

// Publishes the g_app object to Lua as a singleton table of the same name. Registration creates
// the table, then fills it with methods bound to the object's address and with small lambdas that
// turn build details into strings or ask the application to stop. It must run before
// registerGraphicalApplicationBindings, which adds a second block to this table.
void registerApplicationBindings()
{
    constexpr std::string_view table = "g_app";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "setName", &Application::setName, &g_app);
    g_lua.bindSingletonFunction(table, "setCompactName", &Application::setCompactName, &g_app);
    g_lua.bindSingletonFunction(table, "setOrganizationName", &Application::setOrganizationName, &g_app);
    g_lua.bindSingletonFunction(table, "getName", &Application::getName, &g_app);
    g_lua.bindSingletonFunction(table, "getCompactName", &Application::getCompactName, &g_app);
    g_lua.bindSingletonFunction(table, "isRunning", &Application::isRunning, &g_app);
    g_lua.bindSingletonFunction(table, "isStopping", &Application::isStopping, &g_app);
    // The lambdas from here to getBuildArch need no object, as the getters are called on the class
    // itself; each result becomes a std::string, so the binder receives one owned type whatever
    // the getter returns.
    g_lua.bindSingletonFunction(table, "getVersion", [] { return std::string(Application::getVersion()); });
    g_lua.bindSingletonFunction(table, "getBuildCommit", [] { return std::string(Application::getBuildCommit()); });
    g_lua.bindSingletonFunction(table, "getBuildRevision", [] { return std::string(Application::getBuildRevision()); });
    g_lua.bindSingletonFunction(table, "getOs", [] { return std::string(Application::getOs()); });
    g_lua.bindSingletonFunction(table, "getBuildCompiler", [] { return std::string(BuildInfo::compiler()); });
    g_lua.bindSingletonFunction(table, "getBuildDate", [] { return std::string(BuildInfo::date()); });
    g_lua.bindSingletonFunction(table, "getBuildType", [] { return std::string(BuildInfo::type()); });
    g_lua.bindSingletonFunction(table, "getBuildArch", [] { return std::string(BuildInfo::arch()); });
    g_lua.bindSingletonFunction(table, "getStartupOptions", &Application::getStartupOptions, &g_app);
    // The lambda returns nothing, so a script gets no value back from exit or restart, whatever
    // the C++ calls return.
    g_lua.bindSingletonFunction(table, "exit", [] { g_app.exit(); });
    g_lua.bindSingletonFunction(table, "restart", [] { g_app.restart(); });
}
