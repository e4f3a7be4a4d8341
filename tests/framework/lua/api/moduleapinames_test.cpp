// The names scripts find in the configuration, module, dispatcher, resource
// and statistics tables and in the classes they hand out: exactly these, no
// more, spelt as scripts have always called them.

#include "luaapitest.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Describes a singleton's table or a class's table alike, since scripts see both as global tables
// of functions.
struct BoundTable
{
    const char* name;
    // In the order of registration.
    std::vector<std::string> functions;
};

// A class lists only what it registers itself. ScheduledEvent therefore leaves out cancel and the
// other names that it gets from Event. The spelling is part of the contract: isReloadble has to
// stay as it is for the scripts that call it.
const BoundTable kTables[] = {
    {"g_configs", {"getSettings", "get", "loadSettings", "load", "unload", "setRenderBackend", "getRenderBackend", "create", "saveSettings"}},
    {"g_modules",
     {"discoverModules", "autoLoadModules", "discoverModule", "ensureModuleLoaded", "unloadModules", "reloadModules", "getModule",
      "getModules", "getCurrentModule", "enableAutoReload", "isAutoReloadEnabled"}},
    {"g_dispatcher",
     {"addEvent", "addEventEx", "scheduleEvent", "scheduleEventEx", "cycleEvent", "cycleEventEx", "deferEvent", "deferEventEx"}},
    {"g_resources",
     {"addSearchPath", "setupUserWriteDir", "setWriteDir", "searchAndAddPackages", "removeSearchPath", "fileExists", "directoryExists",
      "getRealDir", "getWorkDir", "getUserDir", "getWriteDir", "getSearchPaths", "getRealPath", "listDirectoryFiles", "getDirectoryFiles",
      "readFileContents", "writeFileContents", "writeFileContentsToWorkDir", "guessFilePath", "isFileType", "getFileName", "getFileTime",
      "makeDir", "deleteFile", "resolvePath", "fileChecksum", "filesChecksums", "selfChecksum", "updateFiles", "updateExecutable",
      "createArchive", "decompressArchive"}},
    {"g_stats",
     {"types", "get", "clear", "clearAll", "pause", "resume", "getSlow", "clearSlow", "getSleepTime", "resetSleepTime", "getWidgetsInfo"}},
    {"Config",
     {"save", "setValue", "setList", "getValue", "getList", "exists", "remove", "setNode", "getNode", "getNodeSize", "getOrCreateNode",
      "mergeNode", "getFileName", "clear"}},
    {"Module",
     {"load", "unload", "reload", "canReload", "canUnload", "isLoaded", "isReloadble", "isSandboxed", "getDescription", "getName",
      "getAuthor", "getWebsite", "getVersion", "getSandbox", "isAutoLoad", "getAutoLoadPriority"}},
    {"Event", {"cancel", "execute", "isCanceled", "isExecuted"}},
    {"ScheduledEvent", {"nextCycle", "ticks", "remainingTicks", "delay", "cyclesExecuted", "maxCycles"}},
};

class ModuleApiNamesTest : public LuaApiTest
{
protected:
    // The sorted names of the functions a table holds itself (not those of
    // a base class), one blank between.
    static std::string functionsOf(const std::string& table)
    {
        // pairs walks the table's own fields and does not follow a metatable, which is what keeps
        // inherited functions out. Fields that are not functions, such as __baseName, are passed
        // over. The names are sorted because pairs has no fixed order, and the 1 asks run to leave
        // the joined string on the stack.
        run("local names = {}\n"
            "for name, value in pairs(" + table + ") do\n"
            "  if type(value) == 'function' then names[#names + 1] = name end\n"
            "end\n"
            "table.sort(names)\n"
            "return table.concat(names, ' ')",
            1);
        // Takes the one result off again, so the stack is as it was before the call.
        return g_lua.popString();
    }

    static std::string sortedJoined(std::vector<std::string> names)
    {
        // Sorts its own copy, so the table above can stay in the order of registration.
        std::sort(names.begin(), names.end());
        std::ostringstream joined;
        // The blank goes before every name but the first, to match table.concat: "b" and "a" give
        // "a b".
        for (size_t i = 0; i < names.size(); ++i)
            joined << (i ? " " : "") << names[i];
        return joined.str();
    }
};

TEST_F(ModuleApiNamesTest, EveryTableAndClassHoldsExactlyItsNames)
{
    for (const BoundTable& table : kTables) {
        SCOPED_TRACE(table.name);
        // Comparing the joined strings makes a failure print both full lists. A missing, extra,
        // misspelt or repeated name makes them differ.
        EXPECT_EQ(functionsOf(table.name), sortedJoined(table.functions));
    }
}

TEST_F(ModuleApiNamesTest, ClassesHaveTheirBasesAndNoFactory)
{
    struct Case
    {
        const char* className;
        const char* base;
    };
    // Each row names the direct base only: ScheduledEvent gives Event, and not the LuaObject above
    // it.
    for (const Case& row : {Case{"Config", "LuaObject"}, Case{"Module", "LuaObject"}, Case{"Event", "LuaObject"}, Case{"ScheduledEvent", "Event"}}) {
        SCOPED_TRACE(row.className);
        const std::string name = row.className;
        // tostring is needed because joining nil to a string raises an error in Lua. A class
        // without a create function thus gives, for ScheduledEvent, "Event nil".
        run("return " + name + ".__baseName .. ' ' .. tostring(" + name + ".create)", 1);
        EXPECT_EQ(g_lua.popString(), std::string(row.base) + " nil");
    }
    // Reached through the base; the correctly spelt name is not there.
    run("return type(ScheduledEvent.cancel) .. ' ' .. type(Module.isReloadable) .. ' ' .. type(Module.getClassName)", 1);
    // The first function comes from Event and the last from LuaObject, so lookup through the bases
    // works although the lists above hold own names only.
    EXPECT_EQ(g_lua.popString(), "function nil function");
}

}
