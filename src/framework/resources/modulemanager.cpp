/*
 * Finds module descriptors, keeps the resulting modules in one list and drives their loading,
 * unloading and reloading. Modules call back into updateModuleLoadOrder() whenever their state
 * changes, so walks that load or unload work on a copy of the list. Live reload is a cycle: a
 * timed event starts a file check on the thread pool, and a change found there is posted to the
 * dispatcher, where the module is unloaded and loaded again.
 */
#include "modulemanager.h"

#include "module.h"
#include "modulewatch.h"
#include "resourcemanager.h"
#include "zbmldocument.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/core/threadpool.h>
#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace {

// Set while a file check runs, so that checks never overlap and the watched
// times have one writer.
constinit std::atomic<bool> g_fileCheckRunning{false};

// The module may be gone by the time the event runs; then nothing happens.
void reloadChangedModule(const std::weak_ptr<Module>& watched)
{
    if (const ModulePtr module = watched.lock()) {
        g_logger.info("Reloading " + module->getName());
        module->unload();
        module->load();
    }
}

// On a pool thread. At most one module is reloaded per check.
void checkFiles(const ModuleWatch& watch)
{
    // Clears the flag however the check ends, as a flag left set would make startFileCheck() skip
    // every later check. The release pairs with the exchange there, so the next check sees what
    // this one wrote.
    struct ClearFlag
    {
        ~ClearFlag() { g_fileCheckRunning.store(false, std::memory_order_release); }
    } clearFlag;

    // The pointer stays weak on this thread: holding the last ModulePtr here would run the
    // module's destructor, which uses the Lua state.
    const std::weak_ptr<Module> changed = watch.findChangedModule();
    if (!changed.expired())
        g_dispatcher.addEvent([changed] { reloadChangedModule(changed); });
}

void startFileCheck(const ModuleWatch& watch)
{
    // A true old value means the previous check is still running; this tick is dropped, not
    // queued.
    if (g_fileCheckRunning.exchange(true, std::memory_order_acq_rel))
        return;
    g_threadPool.submit([watch] { checkFiles(watch); });
}

}

void ModuleManager::discoverModules()
{
    m_autoLoadModules.clear();
    for (const std::string& directory : g_resources.listDirectoryFiles("/")) {
        for (const std::string& file : g_resources.listDirectoryFiles("/" + directory)) {
            if (!g_resources.isFileType(file, "zbmod"))
                continue;
            const ModulePtr module = discoverModule("/" + directory + "/" + file);
            if (module && module->isAutoLoad())
                m_autoLoadModules.emplace(module->getAutoLoadPriority(), module);
        }
    }
}

ModulePtr ModuleManager::discoverModule(const std::string& moduleFile)
{
    try {
        const ZBMLDocumentPtr document = ZBMLDocument::parseFile(moduleFile, {});
        const ZBMLNodePtr moduleNode = document->at("Module");
        const std::string name = moduleNode->at("name")->value<std::string>();

        // A known name is read again into the same object, so pointers to it stay good. A new
        // module joins the list only after its descriptor was read in full.
        ModulePtr module = getModule(name);
        const bool isNew = !module;
        if (isNew)
            module = std::make_shared<Module>(name);
        module->discover(moduleNode);
        if (isNew)
            m_modules.push_back(module);
        return module;
    } catch (const stdext::exception& e) {
        // A descriptor that fails half-way yields nothing, so that what it
        // read (its autoload line, say) takes no effect.
        g_logger.error("Unable to discover module from file '{}': {}", moduleFile, e.what());
        return nullptr;
    }
}

void ModuleManager::autoLoadModules(int maxPriority)
{
    // A copy: a module's scripts may discover modules while it loads.
    const std::vector<std::pair<int, ModulePtr>> autoLoadModules(m_autoLoadModules.begin(), m_autoLoadModules.end());
    for (const auto& [priority, module] : autoLoadModules) {
        // The map is sorted by priority, so the first one above the limit ends the walk. With a
        // limit of 99, priorities 10 and 99 load and 100 waits for a later call, which passes
        // quickly over the modules already loaded.
        if (priority > maxPriority)
            break;
        module->load();
    }
}

void ModuleManager::ensureModuleLoaded(std::string_view moduleName)
{
    const ModulePtr module = getModule(moduleName);
    if (!module || !module->load())
        g_logger.fatal("Unable to load '{}' module", moduleName);
}

void ModuleManager::unloadModules()
{
    // getModules() returns a copy, needed because each unload moves its module within m_modules.
    // Dependencies finish loading before their dependants and so stand behind them, to be unloaded
    // later.
    for (const ModulePtr& module : getModules())
        module->unload();
}

// Each pass unloads the modules that nothing loaded depends on any more, so
// dependants go before their dependencies; loading the list front to back
// then brings dependencies back first.
void ModuleManager::reloadModules()
{
    constexpr int kUnloadPasses = 10;
    std::deque<ModulePtr> toReload;
    for (int pass = 0; pass < kUnloadPasses; ++pass) {
        for (const ModulePtr& module : getModules()) {
            // With C needing B and B needing A, the list C, B, A is unloaded in one pass, and
            // push_front leaves A, B, C to load. Further passes serve lists where a dependency
            // stands before its dependant.
            if (module->isLoaded() && module->isReloadble() && !module->hasDependants()) {
                module->unload();
                toReload.push_front(module);
            }
        }
    }
    for (const ModulePtr& module : toReload)
        module->load();
}

void ModuleManager::enableAutoReload()
{
    if (m_autoReloadEnabled)
        return;
    showLiveReloadTitle();
    m_autoReloadEnabled = true;

    // The watch is built once, from the modules registered at this point, and the event keeps its
    // own copy.
    const ModuleWatch watch = ModuleWatch::build(m_modules);
    m_liveReloadEvent = g_dispatcher.cycleEvent([watch] { startFileCheck(watch); }, kLiveReloadPeriod);
}

void ModuleManager::showLiveReloadTitle()
{
    if (!m_windowTitleSetter)
        return;
    const std::string appName = m_appNameQuery ? m_appNameQuery() : std::string();
    m_windowTitleSetter(appName + " (LIVE RELOAD ENABLED)");
}

ModulePtr ModuleManager::getModule(std::string_view moduleName)
{
    const auto it = std::ranges::find_if(m_modules, [moduleName](const ModulePtr& module) { return module->getName() == moduleName; });
    return it != m_modules.end() ? *it : nullptr;
}

void ModuleManager::updateModuleLoadOrder(const ModulePtr& module)
{
    // The caller must pass a pointer of its own, not a reference into m_modules, which the erase
    // would leave dangling. Loading B in the list A, B, C gives B, A, C.
    if (const auto it = std::ranges::find(m_modules, module); it != m_modules.end())
        m_modules.erase(it);
    if (module->isLoaded())
        m_modules.push_front(module);
    else
        m_modules.push_back(module);
}

void ModuleManager::clear()
{
    if (m_liveReloadEvent) {
        m_liveReloadEvent->cancel();
        m_liveReloadEvent.reset();
    }
    m_autoReloadEnabled = false;
    // The current module and the auto-load map own modules as well, so all three must let go
    // before the destructors can release the sandboxes.
    m_currentModule.reset();
    m_autoLoadModules.clear();
    m_modules.clear();
}
