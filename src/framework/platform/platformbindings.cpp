// g_platform: what scripts may ask of the operating system. The platform
// itself keeps scripts within bounds: processes start from an argument
// vector, never through a shell; files are copied and removed only inside
// the write directory; only web addresses and folders are opened.

#include "luabindings.h"

#include "luadevicecasts.h"

#include <framework/lua/luabinder.h>
#include <framework/platform/platform.h>

// These two enums appear as parameters of getDeviceShortName and getOsShortName, bound below.
ZB_TYPE_NAME(DeviceType, "enum DeviceType");
ZB_TYPE_NAME(OperatingSystem, "enum OperatingSystem");

// Each entry pairs a script name with a Platform method and the one global object, whose address
// is handed over, so g_platform has to outlive the bindings. The script names repeat the method
// names, but as separate strings: renaming a method leaves scripts working, while changing a
// string breaks them. setWriteRoot, setOpener and setDevice are not bound here, so this table
// gives scripts no way to move the write root or replace the opener.
void registerPlatformBindings()
{
    constexpr std::string_view table = "g_platform";
    // The table is registered before functions are bound to it by the same name.
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "spawnProcess", &Platform::spawnProcess, &g_platform);
    g_lua.bindSingletonFunction(table, "getProcessId", &Platform::getProcessId, &g_platform);
    g_lua.bindSingletonFunction(table, "isProcessRunning", &Platform::isProcessRunning, &g_platform);
    g_lua.bindSingletonFunction(table, "copyFile", &Platform::copyFile, &g_platform);
    g_lua.bindSingletonFunction(table, "fileExists", &Platform::fileExists, &g_platform);
    g_lua.bindSingletonFunction(table, "removeFile", &Platform::removeFile, &g_platform);
    g_lua.bindSingletonFunction(table, "killProcess", &Platform::killProcess, &g_platform);
    g_lua.bindSingletonFunction(table, "getTempPath", &Platform::getTempPath, &g_platform);
    // A pointer to a member function carries no default arguments, so the `now = false` of the
    // declaration is not part of what is bound.
    g_lua.bindSingletonFunction(table, "openUrl", &Platform::openUrl, &g_platform);
    g_lua.bindSingletonFunction(table, "getCPUName", &Platform::getCPUName, &g_platform);
    g_lua.bindSingletonFunction(table, "getTotalSystemMemory", &Platform::getTotalSystemMemory, &g_platform);
    g_lua.bindSingletonFunction(table, "getMemoryUsage", &Platform::getMemoryUsage, &g_platform);
    g_lua.bindSingletonFunction(table, "getOSName", &Platform::getOSName, &g_platform);
    g_lua.bindSingletonFunction(table, "getFileModificationTime", &Platform::getFileModificationTime, &g_platform);
    // Returns a Device by value; luadevicecasts.h declares the overload that pushes it as a table.
    g_lua.bindSingletonFunction(table, "getDevice", &Platform::getDevice, &g_platform);
    g_lua.bindSingletonFunction(table, "getDeviceShortName", &Platform::getDeviceShortName, &g_platform);
    g_lua.bindSingletonFunction(table, "getOsShortName", &Platform::getOsShortName, &g_platform);
    g_lua.bindSingletonFunction(table, "isDesktop", &Platform::isDesktop, &g_platform);
    g_lua.bindSingletonFunction(table, "isMobile", &Platform::isMobile, &g_platform);
    g_lua.bindSingletonFunction(table, "isBrowser", &Platform::isBrowser, &g_platform);
    g_lua.bindSingletonFunction(table, "isConsole", &Platform::isConsole, &g_platform);
    g_lua.bindSingletonFunction(table, "openDir", &Platform::openDir, &g_platform);
}
