// g_resources: the virtual file system as scripts see it. Every write,
// removal and folder it makes stays inside the write directory: the file
// system refuses names that are absolute on the disk or climb with "..".

#include "frameworkbindings.h"

#include <framework/lua/luabinder.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/resources/resourcemanager.h>

// Exposes the g_resources object to Lua as a singleton table, one C++ method per script function.
// The table is registered first and each later call adds an entry that pairs a script name with a
// member pointer and the object's address. No file system method is called here, so registration
// does not depend on search paths or a write directory being set up.
void registerResourceManagerBindings()
{
    constexpr std::string_view table = "g_resources";
    g_lua.registerSingletonClass(table);
    // The quoted name is what scripts look up and has no link to the C++ name: renaming the method
    // leaves scripts working once the pointer is updated, while changing the string breaks its
    // callers only at run time.
    g_lua.bindSingletonFunction(table, "addSearchPath", &ResourceManager::addSearchPath, &g_resources);
    g_lua.bindSingletonFunction(table, "setupUserWriteDir", &ResourceManager::setupUserWriteDir, &g_resources);
    g_lua.bindSingletonFunction(table, "setWriteDir", &ResourceManager::setWriteDir, &g_resources);
    g_lua.bindSingletonFunction(table, "searchAndAddPackages", &ResourceManager::searchAndAddPackages, &g_resources);
    g_lua.bindSingletonFunction(table, "removeSearchPath", &ResourceManager::removeSearchPath, &g_resources);
    g_lua.bindSingletonFunction(table, "fileExists", &ResourceManager::fileExists, &g_resources);
    g_lua.bindSingletonFunction(table, "directoryExists", &ResourceManager::directoryExists, &g_resources);
    g_lua.bindSingletonFunction(table, "getRealDir", &ResourceManager::getRealDir, &g_resources);
    g_lua.bindSingletonFunction(table, "getWorkDir", &ResourceManager::getWorkDir, &g_resources);
    g_lua.bindSingletonFunction(table, "getUserDir", &ResourceManager::getUserDir, &g_resources);
    g_lua.bindSingletonFunction(table, "getWriteDir", &ResourceManager::getWriteDir, &g_resources);
    g_lua.bindSingletonFunction(table, "getSearchPaths", &ResourceManager::getSearchPaths, &g_resources);
    // The binder works from the type of the member pointer, so changing a method's parameters or
    // result also changes what scripts must pass or receive. Adding an overload makes a plain
    // pointer like this one ambiguous; it then needs a cast or a lambda.
    g_lua.bindSingletonFunction(table, "getRealPath", &ResourceManager::getRealPath, &g_resources);
    g_lua.bindSingletonFunction(table, "listDirectoryFiles", &ResourceManager::listDirectoryFiles, &g_resources);
    g_lua.bindSingletonFunction(table, "getDirectoryFiles", &ResourceManager::getDirectoryFiles, &g_resources);
    g_lua.bindSingletonFunction(table, "readFileContents", &ResourceManager::readFileContents, &g_resources);
    g_lua.bindSingletonFunction(table, "writeFileContents", &ResourceManager::writeFileContents, &g_resources);
    g_lua.bindSingletonFunction(table, "writeFileContentsToWorkDir", &ResourceManager::writeFileContentsToWorkDir, &g_resources);
    g_lua.bindSingletonFunction(table, "guessFilePath", &ResourceManager::guessFilePath, &g_resources);
    g_lua.bindSingletonFunction(table, "isFileType", &ResourceManager::isFileType, &g_resources);
    g_lua.bindSingletonFunction(table, "getFileName", &ResourceManager::getFileName, &g_resources);
    g_lua.bindSingletonFunction(table, "getFileTime", &ResourceManager::getFileTime, &g_resources);
    g_lua.bindSingletonFunction(table, "makeDir", &ResourceManager::makeDir, &g_resources);
    g_lua.bindSingletonFunction(table, "deleteFile", &ResourceManager::deleteFile, &g_resources);
    g_lua.bindSingletonFunction(table, "resolvePath", &ResourceManager::resolvePath, &g_resources);
    // Default arguments are not part of a member pointer's type, so the binder cannot see them.
    // When a script passes one argument to a method with two and the second fails to convert,
    // index 2 is above the stack size of 1 and the error names its type as nil.
    g_lua.bindSingletonFunction(table, "fileChecksum", &ResourceManager::fileChecksum, &g_resources);
    g_lua.bindSingletonFunction(table, "filesChecksums", &ResourceManager::filesChecksums, &g_resources);
    g_lua.bindSingletonFunction(table, "selfChecksum", &ResourceManager::selfChecksum, &g_resources);
    g_lua.bindSingletonFunction(table, "updateFiles", &ResourceManager::updateFiles, &g_resources);
    g_lua.bindSingletonFunction(table, "updateExecutable", &ResourceManager::updateExecutable, &g_resources);
    g_lua.bindSingletonFunction(table, "createArchive", &ResourceManager::createArchive, &g_resources);
    g_lua.bindSingletonFunction(table, "decompressArchive", &ResourceManager::decompressArchive, &g_resources);
}
