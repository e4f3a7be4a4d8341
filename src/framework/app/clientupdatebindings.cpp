// g_resources.updateFiles and g_resources.updateExecutable: the client update
// belongs to the application, though scripts reach it through g_resources.

#include "luabindings.h"

#include "clientupdate.h"

#include <framework/lua/luabinder.h>

#include <set>
#include <vector>

namespace {

// The values of the table, each once; its keys do not count.
void updateFiles(const std::vector<std::string>& files)
{
    updateClientFiles(std::set<std::string>(files.begin(), files.end()));
}

}

void registerClientUpdateBindings()
{
    constexpr std::string_view table = "g_resources";
    g_lua.bindSingletonFunction(table, "updateFiles", &updateFiles);
    g_lua.bindSingletonFunction(table, "updateExecutable", &updateClientExecutable);
}
