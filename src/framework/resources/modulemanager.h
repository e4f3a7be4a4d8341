#pragma once

#include "declarations.h"

#include <framework/events/declarations.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

// The registry of modules. Descriptors are found one folder below the root
// of the virtual file system; each module is kept under its name for the
// whole run. The list is kept in load order, so that unloading undoes
// loading in reverse: loaded modules at the front, the last loaded first,
// then the others, the last unloaded at the back.
//
// Everything here runs on the Lua thread, except the live reload's file
// check, which runs on the thread pool and posts the reload back to
// g_dispatcher.
class ModuleManager
{
public:
    // What the live reload's window title is made of, known only to the
    // application; set once at start-up.
    using AppNameQuery = std::function<std::string()>;
    using WindowTitleSetter = std::function<void(const std::string& title)>;

    static constexpr int kLiveReloadPeriod = 500;

    void discoverModules();
    // Null when the descriptor cannot be read, parsed or converted (logged).
    ModulePtr discoverModule(const std::string& moduleFile);
    // Loads the auto-load modules up to that priority, lowest first.
    void autoLoadModules(int maxPriority);
    // A module that is missing or fails to load ends the program.
    void ensureModuleLoaded(std::string_view moduleName);
    void unloadModules();
    // Reloads the reloadable modules that nothing loaded and unreloadable
    // depends on, dependencies before their dependants.
    void reloadModules();
    // Follows the modules' files and reloads a module whose files change.
    void enableAutoReload();
    bool isAutoReloadEnabled() const { return m_autoReloadEnabled; }

    ModulePtr getModule(std::string_view moduleName);
    std::deque<ModulePtr> getModules() { return m_modules; }
    // The list itself, for walks that change nothing in it.
    const std::deque<ModulePtr>& modules() const { return m_modules; }
    ModulePtr getCurrentModule() { return m_currentModule; }

    // For the modules themselves: the module whose load runs, and its place
    // in the list after it loaded or unloaded.
    void setCurrentModule(ModulePtr module) { m_currentModule = std::move(module); }
    void updateModuleLoadOrder(const ModulePtr& module);

    // The shutdown's last step: forgets every module and stops following
    // their files. Run it before the Lua state closes.
    void clear();

    void setAppNameQuery(AppNameQuery query) { m_appNameQuery = std::move(query); }
    const AppNameQuery& getAppNameQuery() const { return m_appNameQuery; }
    void setWindowTitleSetter(WindowTitleSetter setter) { m_windowTitleSetter = std::move(setter); }
    const WindowTitleSetter& getWindowTitleSetter() const { return m_windowTitleSetter; }

private:
    void showLiveReloadTitle();

    std::deque<ModulePtr> m_modules;
    // Equal priorities keep the order of discovery.
    std::multimap<int, ModulePtr> m_autoLoadModules;
    ModulePtr m_currentModule;
    ScheduledEventPtr m_liveReloadEvent;
    AppNameQuery m_appNameQuery;
    WindowTitleSetter m_windowTitleSetter;
    bool m_autoReloadEnabled = false;
};

extern ModuleManager g_modules;
