/*
 * Serves the Lua engine's script requests from the global resource manager. Resolving and reading
 * are single calls, while listing walks the directories depth first and gathers full paths into
 * one vector.
 */
#include "vfsscriptfiles.h"

#include "resourcemanager.h"

namespace {

void collectScripts(const std::string& directory, bool recursive, const std::string& contains, std::vector<std::string>& paths)
{
    for (const std::string& name : g_resources.listDirectoryFiles(directory)) {
        const std::string path = directory + "/" + name;
        // The downloads overlay is not a mounted directory, but is walked like one.
        if (recursive && (path == "/downloads" || g_resources.directoryExists(path))) {
            collectScripts(path, true, contains, paths);
            continue;
        }
        // The filter looks at the file name alone, so a directory whose name holds the text does
        // not bring in its files.
        if (g_resources.isFileType(name, "lua") && (contains.empty() || name.find(contains) != std::string::npos))
            paths.push_back(path);
    }
}

}

std::string VfsScriptFiles::resolveScript(const std::string& path)
{
    return g_resources.guessFilePath(path, "lua");
}

std::string VfsScriptFiles::readScript(const std::string& path)
{
    return g_resources.readFileContents(path);
}

std::vector<std::string> VfsScriptFiles::listScripts(const std::string& directory, bool recursive, const std::string& contains)
{
    std::vector<std::string> paths;
    collectScripts(directory, recursive, contains, paths);
    return paths;
}
