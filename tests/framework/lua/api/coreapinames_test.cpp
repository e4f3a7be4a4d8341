// The names that scripts see in the global functions and the platform,
// application, clock and logger tables, against the published API.

#include "luaapitest.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct TableNames
{
    // This text is pasted into Lua source as an expression, so it must be the name of a global.
    const char* table;
    std::vector<std::string> names;
};

// The order of the names is free, because both sides are sorted before they are compared. A name
// added to or removed from a binding has to be changed here too.
const TableNames kTables[] = {
    {"g_platform",
     {"spawnProcess", "getProcessId", "isProcessRunning", "copyFile", "fileExists", "removeFile", "killProcess", "getTempPath",
      "openUrl", "getCPUName", "getTotalSystemMemory", "getMemoryUsage", "getOSName", "getFileModificationTime", "getDevice",
      "getDeviceShortName", "getOsShortName", "isDesktop", "isMobile", "isBrowser", "isConsole", "openDir"}},
    {"g_app",
     {// Application
      "setName", "setCompactName", "setOrganizationName", "isRunning", "isStopping", "getName", "getCompactName", "getVersion",
      "getBuildCompiler", "getBuildDate", "getBuildRevision", "getBuildCommit", "getBuildType", "getBuildArch", "getOs",
      "getStartupOptions", "exit", "restart",
      // GraphicalApplication
      "isOnInputEvent", "optimize", "forceEffectOptimization", "setDrawEffectOnTop", "getFps", "getGraphicsFps", "getProcessingFps",
      "getMaxFps", "setMaxFps", "getTargetFps", "setTargetFps", "resetTargetFps", "isDrawingTexts", "setDrawTexts",
      "setLoadingAsyncTexture", "isEncrypted", "isScaled", "setHUDScale", "setCreatureInformationScale", "setAnimatedTextScale",
      "setStaticTextScale", "doScreenshot", "doMapScreenshot"}},
    {"g_clock", {"micros", "millis", "seconds", "realMillis", "realMicros"}},
    {"g_logger",
     {"log", "fireOldMessages", "setLogFile", "setOnLog", "debug", "info", "warning", "error", "fatal", "setLevel", "getLevel"}},
};

// These are only checked for presence, since the global table also holds Lua's own functions and
// an exact comparison would fail on them.
const std::vector<std::string> kGlobalFunctions = {"torect", "topoint", "tocolor", "tosize", "recttostring", "pointtostring", "colortostring",
                                                   "sizetostring", "iptostring", "stringtoip", "listSubnetAddresses", "ucwords", "regexMatch"};

// Takes its argument by value, so the constant table that is passed in keeps its order.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

class CoreApiNamesTest : public LuaApiTest
{
protected:
    // The names of the table's fields, and separately those that are not functions.
    static void listTable(const std::string& table, std::vector<std::string>& functions, std::vector<std::string>& others)
    {
        // The script sorts the keys because pairs gives them in no fixed order, then joins them
        // into one string. A table with functions b and a and a number x gives "a b|x". This works
        // as long as no key holds a blank or a bar.
        g_lua.evaluateExpression("(function(t) local f, o = {}, {}\n"
                                 "  for k, v in pairs(t) do if type(v) == 'function' then f[#f + 1] = k else o[#o + 1] = k end end\n"
                                 "  table.sort(f) table.sort(o) return table.concat(f, ' ') .. '|' .. table.concat(o, ' ') end)("
                                     + table + ")",
                                 "=test");
        const std::string listed = g_lua.popString();
        // The script writes the bar even when a half is empty, so find succeeds, and an empty half
        // becomes an empty list.
        const size_t bar = listed.find('|');
        functions = split(listed.substr(0, bar));
        others = split(listed.substr(bar + 1));
    }

    static std::vector<std::string> split(const std::string& text)
    {
        std::vector<std::string> words;
        size_t start = 0;
        while (start < text.size()) {
            // After the last word find returns npos, which min turns into the text's length. For
            // "a b" the first word ends at 1 and the second at 3; start then becomes 4 and the
            // loop ends. An empty text gives no words.
            const size_t end = std::min(text.find(' ', start), text.size());
            words.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return words;
    }
};

TEST_F(CoreApiNamesTest, EachTableHoldsExactlyItsFunctions)
{
    for (const TableNames& expected : kTables) {
        SCOPED_TRACE(expected.table);
        std::vector<std::string> functions;
        std::vector<std::string> others;
        listTable(expected.table, functions, others);
        // Comparing whole lists catches a missing name, an extra one and one that is listed twice.
        EXPECT_EQ(functions, sorted(expected.names));
        // A field that is not a function, such as a constant or a nested table, fails the test as
        // well.
        EXPECT_TRUE(others.empty());
    }
}

TEST_F(CoreApiNamesTest, TheGlobalFunctionsAreThere)
{
    for (const std::string& name : kGlobalFunctions) {
        SCOPED_TRACE(name);
        // An unknown global reads as nil, so a missing function shows up as "nil" in the
        // comparison and raises no error.
        EXPECT_EQ(text("type(" + name + ")"), "function");
    }
}

TEST_F(CoreApiNamesTest, SingletonTablesHaveNoMetatable)
{
    for (const TableNames& table : kTables) {
        SCOPED_TRACE(table.table);
        EXPECT_EQ(text("getmetatable(" + std::string(table.table) + ")"), "nil");
    }
}

}
