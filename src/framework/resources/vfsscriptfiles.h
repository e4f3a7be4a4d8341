#pragma once

// The scripts of the virtual file system, as the Lua engine reads them.

#include <framework/lua/scriptfiles.h>

class VfsScriptFiles final : public ScriptFiles
{
public:
    std::string resolveScript(const std::string& path) override;
    std::string readScript(const std::string& path) override;
    std::vector<std::string> listScripts(const std::string& directory, bool recursive, const std::string& contains) override;
};
