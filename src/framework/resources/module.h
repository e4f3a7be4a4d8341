#pragma once

#include "declarations.h"
#include "zbmldeclarations.h"

#include <framework/lua/luaobject.h>
#include <framework/platform/device.h>

#include <list>
#include <string>
#include <string_view>
#include <unordered_set>

class LuaInterface;

// A directory of scripts described by a ".zbmod" document: its dependencies
// load first, then its scripts and its load code run, optionally inside a
// sandbox of its own. A sandbox is a table whose reads of undefined names fall
// through to the globals and which keeps every global the module defines; it
// is also what package.loaded holds under the module's name while it is
// loaded.
//
// Modules are loaded and unloaded on the Lua thread only.
class Module : public LuaObject
{
public:
    explicit Module(std::string name);
    ~Module() override;

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Reads the descriptor's "Module" node. Lists are appended to, never
    // cleared. A value that does not convert throws ZBMLException.
    void discover(const ZBMLNodePtr& moduleNode);

    // True when the module is loaded afterwards, or when it needs no loading
    // (disabled, or not meant for this device).
    bool load();
    void unload();
    bool reload();

    bool canUnload() { return m_loaded && m_reloadable && !hasDependants(); }
    bool canReload() { return m_reloadable && !hasDependants(); }
    // Whether a loaded module lists this one among its dependencies.
    bool hasDependants();
    // Whether the dependency list holds `name`; with `recursive`, also
    // whether a registered dependency depends on it, searched the same way.
    bool hasDependency(std::string_view name, bool recursive = false);

    // Pushes the sandbox table; one result.
    int getSandbox(LuaInterface* lua);

    std::string getName() const { return m_name; }
    std::string getDescription() const { return m_description; }
    std::string getAuthor() const { return m_author; }
    std::string getWebsite() const { return m_website; }
    std::string getVersion() const { return m_version; }
    bool isLoaded() const { return m_loaded; }
    // NOTE: scripts know it by this spelling.
    bool isReloadble() const { return m_reloadable; }
    bool isSandboxed() const { return m_sandboxed; }
    bool isAutoLoad() const { return m_autoLoad; }
    int getAutoLoadPriority() const { return m_autoLoadPriority; }

private:
    bool isForThisDevice() const;
    bool searchDependency(std::string_view name, std::unordered_set<const Module*>& asked) const;

    void readScripts(const ZBMLNodePtr& scriptsNode);
    void addScript(std::string path);
    void readCode(const ZBMLNodePtr& codeNode, std::string& code, std::string& chunkName);

    void loadDependencies();
    void runScripts();
    void runCode(const std::string& code, const std::string& chunkName);
    void loadLaterModules();
    void enterSandbox();
    void leaveSandbox();
    // package.loaded[name] becomes the sandbox, or nil.
    void setPackageLoaded(bool loaded);
    void clearSandbox();

    bool m_enabled = true;
    bool m_loaded = false;
    bool m_autoLoad = false;
    bool m_reloadable = false;
    bool m_sandboxed = false;
    int m_autoLoadPriority = 0;
    int m_sandboxEnv = -1;
    std::string m_loadCode;
    std::string m_loadChunkName;
    std::string m_unloadCode;
    std::string m_unloadChunkName;
    std::string m_name;
    std::string m_description;
    std::string m_author;
    std::string m_website;
    std::string m_version;
    std::list<std::string> m_dependencies;
    // Absolute paths without their extension.
    std::list<std::string> m_scripts;
    std::list<std::string> m_loadLaterModules;
    // Any one of them matching this device lets the module load; none at all
    // means every device. A zero field matches any value.
    std::list<Device> m_devices;
};
