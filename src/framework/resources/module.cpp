/*
 * Turns a parsed module descriptor into settings and runs the module's life on the shared Lua
 * state. discover() fills the fields that load() works from: dependencies load first, then the
 * scripts and the load code run, and the modules listed for later follow once this one counts as
 * loaded. unload() runs the unload code, empties the sandbox and takes the module out of
 * package.loaded. Both report to g_modules, which keeps the order of the list. The sandbox table
 * is made once, in the constructor, and reused by later loads.
 */
#include "module.h"

#include "modulemanager.h"
#include "resourcemanager.h"
#include "zbmlnode.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/core/path.h>
#include <framework/core/string.h>
#include <framework/core/time.h>
#include <framework/lua/luainterface.h>

#include <fmt/format.h>
#include <framework/platform/platform.h>
#include <framework/platform/platformnames.h>

#include <algorithm>

namespace {

// Cuts the extension of the path's last element; a leading dot is part of
// the name, not an extension.
std::string withoutExtension(std::string path)
{
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare name starts at 0. In
    // "/game/init.lua" the name starts at 6 and the dot is at 10, which gives "/game/init"; in
    // "/a.b/init" the dot at 2 lies before the name and stays.
    const size_t nameStart = path.rfind('/') + 1;
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot > nameStart)
        path.erase(dot);
    return path;
}

// A missing key gives an empty list, the same as a key without children.
std::list<std::string> readList(const ZBMLNodePtr& moduleNode, std::string_view key)
{
    std::list<std::string> items;
    if (const ZBMLNodePtr listNode = moduleNode->get(key)) {
        for (const ZBMLNodePtr& item : listNode->children())
            items.push_back(item->value<std::string>());
    }
    return items;
}

// "device" or "device:os"; a name that is not known, or is left out, matches
// any value.
Device readDevice(std::string_view text)
{
    const std::vector<std::string_view> pieces = stdext::split<std::string_view>(text, ":");
    Device device;
    if (!pieces.empty())
        device.type = deviceTypeFromName(pieces[0]);
    if (pieces.size() > 1)
        device.os = osFromName(pieces[1]);
    return device;
}

}

Module::Module(std::string name) : m_name(std::move(name))
{
    if (!g_lua.hasState())
        return;
    // The stack holds the sandbox and above it the metatable, whose __index becomes the global
    // table. Without a Lua state m_sandboxEnv stays -1, which the destructor takes as nothing to
    // release.
    g_lua.newTable();
    g_lua.newTable();
    g_lua.getRef(g_lua.getGlobalEnvironmentRef());
    g_lua.setField("__index");
    g_lua.setMetatable(-2);
    m_sandboxEnv = g_lua.ref();
}

Module::~Module()
{
    if (m_sandboxEnv >= 0 && g_lua.hasState())
        g_lua.unref(m_sandboxEnv);
}

void Module::discover(const ZBMLNodePtr& moduleNode)
{
    m_description = moduleNode->valueAt<std::string>("description", "none");
    m_author = moduleNode->valueAt<std::string>("author", "none");
    m_website = moduleNode->valueAt<std::string>("website", "none");
    m_version = moduleNode->valueAt<std::string>("version", "none");
    m_enabled = moduleNode->valueAt<bool>("enabled", true);
    m_autoLoad = moduleNode->valueAt<bool>("autoload", false);
    m_reloadable = moduleNode->valueAt<bool>("reloadable", true);
    m_sandboxed = moduleNode->valueAt<bool>("sandboxed", false);
    m_autoLoadPriority = moduleNode->valueAt<int>("autoload-priority", 9999);

    for (const std::string& device : readList(moduleNode, "devices"))
        m_devices.push_back(readDevice(device));
    m_dependencies.splice(m_dependencies.end(), readList(moduleNode, "dependencies"));
    if (const ZBMLNodePtr scriptsNode = moduleNode->get("scripts"))
        readScripts(scriptsNode);
    m_loadLaterModules.splice(m_loadLaterModules.end(), readList(moduleNode, "load-later"));

    readCode(moduleNode->get("@onLoad"), m_loadCode, m_loadChunkName);
    readCode(moduleNode->get("@onUnload"), m_unloadCode, m_unloadChunkName);
}

void Module::readScripts(const ZBMLNodePtr& scriptsNode)
{
    const std::string source = scriptsNode->source();
    for (const ZBMLNodePtr& item : scriptsNode->children()) {
        std::string path = withoutExtension(stdext::resolvePath(item->value<std::string>(), source));
        if (!path.ends_with('*')) {
            m_scripts.push_back(std::move(path));
            continue;
        }
        path.pop_back();
        if (path.ends_with('/'))
            path.pop_back();
        for (const std::string& file : g_resources.listDirectoryFiles(path.empty() ? "/" : path, true, false, true)) {
            if (g_resources.isFileType(file, "lua"))
                addScript(withoutExtension(file));
        }
    }
}

// A script that a wildcard finds again keeps the place it was listed at.
void Module::addScript(std::string path)
{
    if (std::find(m_scripts.begin(), m_scripts.end(), path) == m_scripts.end())
        m_scripts.push_back(std::move(path));
}

// The chunk name carries the descriptor's file and line, so that Lua's
// messages point into the descriptor.
void Module::readCode(const ZBMLNodePtr& codeNode, std::string& code, std::string& chunkName)
{
    // Without the node both strings stay as they were; runCode() skips code that is empty.
    if (!codeNode)
        return;
    code = codeNode->value<std::string>();
    chunkName = fmt::format("@{}:[{}]", codeNode->source(), codeNode->tag());
}

bool Module::load()
{
    // These cases count as success, so a disabled dependency does not keep its dependants from
    // loading.
    if (m_loaded || !m_enabled || !isForThisDevice())
        return true;

    const int64_t startTime = stdext::millis();
    const ModulePtr self = static_self_cast<Module>();
    // A dependency's load runs inside this one; when it ends, this module is
    // the current one again.
    const ModulePtr outerModule = g_modules.getCurrentModule();
    g_modules.setCurrentModule(self);
    // Done before any script runs, so that a require() of this name finds the sandbox table
    // instead of searching for a file.
    setPackageLoaded(true);

    try {
        // Dependencies load before the sandbox is entered: their chunks must not take it as their
        // globals, and a sandboxed dependency resets the environment when it ends.
        loadDependencies();
        enterSandbox();
        runScripts();
        runCode(m_loadCode, m_loadChunkName);
        leaveSandbox();
    } catch (const stdext::exception& e) {
        // The globals first: package.loaded is looked up through them.
        leaveSandbox();
        setPackageLoaded(false);
        g_logger.error("Unable to load module '{}': {}", m_name, e.what());
        g_modules.setCurrentModule(outerModule);
        return false;
    }

    // The flag is set first because updateModuleLoadOrder() reads it to choose the end of the
    // list. It also stops two modules that name each other in load-later from loading each other
    // for ever.
    m_loaded = true;
    g_logger.debug("Loaded module '{}' ({:.2f}s)", m_name, static_cast<double>(stdext::millis() - startTime) / 1000.0);
    g_modules.updateModuleLoadOrder(self);
    loadLaterModules();
    g_modules.setCurrentModule(outerModule);
    return true;
}

void Module::unload()
{
    if (!m_loaded)
        return;

    try {
        enterSandbox();
        runCode(m_unloadCode, m_unloadChunkName);
        leaveSandbox();
    } catch (const stdext::exception& e) {
        // NOTE: the globals must come back here too, or every chunk compiled
        // afterwards would land in this module's sandbox.
        leaveSandbox();
        g_logger.error("Unable to unload module '{}': {}", m_name, e.what());
    }

    // Runs after the unload code, which may still need the module's globals. The reference and the
    // metatable stay, so the next load() fills the same table.
    clearSandbox();
    setPackageLoaded(false);
    m_loaded = false;
    g_modules.updateModuleLoadOrder(static_self_cast<Module>());
}

// A module that is not loaded is simply loaded. The descriptor is not read again, and canReload()
// is left to the caller.
bool Module::reload()
{
    unload();
    return load();
}

bool Module::hasDependants()
{
    return std::ranges::any_of(
        g_modules.modules(), [this](const ModulePtr& module) { return module->isLoaded() && module->hasDependency(m_name); });
}

bool Module::hasDependency(std::string_view name, bool recursive)
{
    if (!recursive)
        return std::ranges::find(m_dependencies, name) != m_dependencies.end();
    // The set starts with this module, so a cycle that leads back here is not searched twice. If A
    // lists B and B lists C, asking A for C misses in A's own list and succeeds in B's.
    std::unordered_set<const Module*> asked{this};
    return searchDependency(name, asked);
}

// Each module is asked once per search, so that a cycle among the
// dependencies ends the search instead of recursing for ever.
bool Module::searchDependency(std::string_view name, std::unordered_set<const Module*>& asked) const
{
    if (std::ranges::find(m_dependencies, name) != m_dependencies.end())
        return true;
    for (const std::string& dependencyName : m_dependencies) {
        const ModulePtr dependency = g_modules.getModule(dependencyName);
        if (dependency && asked.insert(dependency.get()).second && dependency->searchDependency(name, asked))
            return true;
    }
    return false;
}

int Module::getSandbox(LuaInterface* lua)
{
    lua->getRef(m_sandboxEnv);
    return 1;
}

bool Module::isForThisDevice() const
{
    if (m_devices.empty())
        return true;
    const Device platformDevice = g_platform.getDevice();
    return std::ranges::any_of(m_devices, [&platformDevice](const Device& device) {
        // An entry must match in both fields, with an unknown field matching anything: one that
        // gives only a device type accepts that type on every system.
        return (device.type == DeviceUnknown || device.type == platformDevice.type) &&
            (device.os == OsUnknown || device.os == platformDevice.os);
    });
}

void Module::loadDependencies()
{
    for (const std::string& dependencyName : m_dependencies) {
        if (dependencyName == m_name)
            throw stdext::exception("cannot depend on itself");
        const ModulePtr dependency = g_modules.getModule(dependencyName);
        if (!dependency)
            throw stdext::exception("dependency '{}' was not found", dependencyName);
        // Checked before loading, because m_loaded is still false while a load runs: with A and B
        // depending on each other, each would otherwise start the other's load again.
        if (dependency->hasDependency(m_name, true))
            throw stdext::exception("dependency '{}' is recursively depending on itself", dependencyName);
        if (!dependency->isLoaded() && !dependency->load())
            throw stdext::exception("dependency '{}' has failed to load", dependencyName);
    }
}

void Module::runScripts()
{
    for (const std::string& script : m_scripts) {
        // loadScript() leaves the compiled chunk on the stack and the call consumes it, with no
        // arguments and no results. An exception skips the remaining scripts and fails the load.
        g_lua.loadScript(script);
        g_lua.call(0, 0);
    }
}

// Chunks compiled while the sandbox is the thread's environment take it as
// their globals.
void Module::runCode(const std::string& code, const std::string& chunkName)
{
    if (code.empty())
        return;
    g_lua.loadBuffer(code, chunkName);
    g_lua.call(0, 0);
}

void Module::loadLaterModules()
{
    // This module is already loaded here, so a missing or failing entry is not held against it.
    for (const std::string& moduleName : m_loadLaterModules) {
        const ModulePtr module = g_modules.getModule(moduleName);
        if (!module) {
            g_logger.error("Unable to find module '{}' required by '{}'", moduleName, m_name);
            continue;
        }
        if (!module->isLoaded())
            module->load();
    }
}

void Module::enterSandbox()
{
    if (m_sandboxed)
        g_lua.setGlobalEnvironment(m_sandboxEnv);
}

void Module::leaveSandbox()
{
    if (m_sandboxed)
        g_lua.resetGlobalEnvironment();
}

void Module::setPackageLoaded(bool loaded)
{
    // Each path pops just what it pushed, even when package or package.loaded is not a table. The
    // sandbox table is stored for modules that are not sandboxed too.
    g_lua.getGlobal("package");
    if (g_lua.isTable()) {
        g_lua.getField("loaded");
        if (g_lua.isTable()) {
            if (loaded)
                g_lua.getRef(m_sandboxEnv);
            else
                g_lua.pushNil();
            g_lua.setField(m_name);
        }
        g_lua.pop();
    }
    g_lua.pop();
}

void Module::clearSandbox()
{
    g_lua.getRef(m_sandboxEnv);
    g_lua.pushNil();
    // next() replaces the key with the following key and value. The value is dropped and the key
    // doubled, so that rawSet() uses up one copy, with the table at -4, and the other carries the
    // walk on. Lua allows existing fields to be set to nil during such a walk.
    while (g_lua.next()) {
        g_lua.pop();
        g_lua.pushValue(-1);
        g_lua.pushNil();
        g_lua.rawSet(-4);
    }
    g_lua.pop();
}
