// g_resources: the virtual file system as scripts see it. Every file a
// script writes or removes, and every folder it makes, stays inside the
// write directory (for the client update, the work directory): the file
// system takes each name as below that folder and refuses any that climbs
// with "..".

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/resources/resourcemanager.h>

#include <iterator>
#include <vector>

namespace {

// Lists cross to Lua as arrays, whatever holds them natively.
template<typename Sequence>
std::vector<std::string> toArray(Sequence&& names)
{
    // The strings are moved out of the sequence, so pass a temporary, as both callers below do; a
    // named container would be left with moved-from strings.
    return {std::make_move_iterator(names.begin()), std::make_move_iterator(names.end())};
}

std::vector<std::string> getSearchPaths()
{
    // The manager returns its deque by value, so the move empties that copy and leaves the
    // recorded search paths as they are.
    return toArray(g_resources.getSearchPaths());
}

// Stands in for the member function, which returns a std::list. The default arguments declared
// there are not part of a function's type, so this wrapper names all four parameters.
std::vector<std::string> listDirectoryFiles(const std::string& directoryPath, bool fullPath, bool raw, bool recursive)
{
    return toArray(g_resources.listDirectoryFiles(directoryPath, fullPath, raw, recursive));
}

}

// Creates the table and then enters the functions one by one under the names scripts use. Member
// functions are bound together with the address of g_resources, the object they run on; the two
// list wrappers above are free functions and reach the same object themselves. Renaming a string
// here changes what scripts must call, while renaming a method does not.
void registerResourceManagerBindings()
{
    constexpr std::string_view table = "g_resources";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "addSearchPath", &ResourceManager::addSearchPath, &g_resources);
    g_lua.bindSingletonFunction(table, "setupUserWriteDir", &ResourceManager::setupUserWriteDir, &g_resources);
    // The method's second parameter is part of the bound signature, although its value is not
    // used.
    g_lua.bindSingletonFunction(table, "setWriteDir", &ResourceManager::setWriteDir, &g_resources);
    g_lua.bindSingletonFunction(table, "searchAndAddPackages", &ResourceManager::searchAndAddPackages, &g_resources);
    g_lua.bindSingletonFunction(table, "removeSearchPath", &ResourceManager::removeSearchPath, &g_resources);
    g_lua.bindSingletonFunction(table, "fileExists", &ResourceManager::fileExists, &g_resources);
    g_lua.bindSingletonFunction(table, "directoryExists", &ResourceManager::directoryExists, &g_resources);
    g_lua.bindSingletonFunction(table, "getRealDir", &ResourceManager::getRealDir, &g_resources);
    g_lua.bindSingletonFunction(table, "getWorkDir", &ResourceManager::getWorkDir, &g_resources);
    g_lua.bindSingletonFunction(table, "getUserDir", &ResourceManager::getUserDir, &g_resources);
    g_lua.bindSingletonFunction(table, "getWriteDir", &ResourceManager::getWriteDir, &g_resources);
    g_lua.bindSingletonFunction(table, "getSearchPaths", &getSearchPaths);
    g_lua.bindSingletonFunction(table, "getRealPath", &ResourceManager::getRealPath, &g_resources);
    g_lua.bindSingletonFunction(table, "listDirectoryFiles", &listDirectoryFiles);
    // Unlike listDirectoryFiles, this takes a path of the disk and also mounts the folders it
    // walks, so a script's call can change which file a name finds afterwards.
    g_lua.bindSingletonFunction(table, "getDirectoryFiles", &ResourceManager::getDirectoryFiles, &g_resources);
    g_lua.bindSingletonFunction(table, "readFileContents", &ResourceManager::readFileContents, &g_resources);
    g_lua.bindSingletonFunction(table, "writeFileContents", &ResourceManager::writeFileContents, &g_resources);
    // Differs from writeFileContents in creating the missing folders of the name first; both write
    // below the write directory.
    g_lua.bindSingletonFunction(table, "writeFileContentsToWorkDir", &ResourceManager::writeFileContentsToWorkDir, &g_resources);
    g_lua.bindSingletonFunction(table, "guessFilePath", &ResourceManager::guessFilePath, &g_resources);
    g_lua.bindSingletonFunction(table, "isFileType", &ResourceManager::isFileType, &g_resources);
    g_lua.bindSingletonFunction(table, "getFileName", &ResourceManager::getFileName, &g_resources);
    g_lua.bindSingletonFunction(table, "getFileTime", &ResourceManager::getFileTime, &g_resources);
    g_lua.bindSingletonFunction(table, "makeDir", &ResourceManager::makeDir, &g_resources);
    g_lua.bindSingletonFunction(table, "deleteFile", &ResourceManager::deleteFile, &g_resources);
    g_lua.bindSingletonFunction(table, "resolvePath", &ResourceManager::resolvePath, &g_resources);
    g_lua.bindSingletonFunction(table, "fileChecksum", &ResourceManager::fileChecksum, &g_resources);
    // Reads the mounted files on the calling thread during the call, so its cost grows with their
    // total size; fileChecksum reads a path once and then answers from memory.
    g_lua.bindSingletonFunction(table, "filesChecksums", &ResourceManager::filesChecksums, &g_resources);
    g_lua.bindSingletonFunction(table, "selfChecksum", &ResourceManager::selfChecksum, &g_resources);
    g_lua.bindSingletonFunction(table, "createArchive", &ResourceManager::createArchive, &g_resources);
    g_lua.bindSingletonFunction(table, "decompressArchive", &ResourceManager::decompressArchive, &g_resources);
}
