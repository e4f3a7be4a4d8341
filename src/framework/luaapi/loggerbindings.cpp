// g_logger: the program's log, as scripts write to it and listen to it.

#include "frameworkbindings.h"

#include <framework/core/logger.h>
#include <framework/lua/luabinder.h>

namespace {

// Logger's level functions also have formatting overloads.
using LogText = void (Logger::*)(std::string_view);

}

void registerLoggerBindings()
{
    constexpr std::string_view table = "g_logger";
    // Comes before the bindings, which add their functions to this table by name.
    g_lua.registerSingletonClass(table);
    // Bound by address to the program-wide logger, so scripts and C++ code act on the same object
    // and its settings.
    g_lua.bindSingletonFunction(table, "log", &Logger::log, &g_logger);
    g_lua.bindSingletonFunction(table, "fireOldMessages", &Logger::fireOldMessages, &g_logger);
    g_lua.bindSingletonFunction(table, "setLogFile", &Logger::setLogFile, &g_logger);
    g_lua.bindSingletonFunction(table, "setOnLog", &Logger::setOnLog, &g_logger);
    // The cast selects the overload that takes finished text. A bare &Logger::debug would name the
    // whole overload set, from which the binder's template could not deduce a type; the four
    // levels below need it for the same reason.
    g_lua.bindSingletonFunction(table, "debug", static_cast<LogText>(&Logger::debug), &g_logger);
    g_lua.bindSingletonFunction(table, "info", static_cast<LogText>(&Logger::info), &g_logger);
    g_lua.bindSingletonFunction(table, "warning", static_cast<LogText>(&Logger::warning), &g_logger);
    g_lua.bindSingletonFunction(table, "error", static_cast<LogText>(&Logger::error), &g_logger);
    g_lua.bindSingletonFunction(table, "fatal", static_cast<LogText>(&Logger::fatal), &g_logger);
    g_lua.bindSingletonFunction(table, "setLevel", &Logger::setLevel, &g_logger);
    g_lua.bindSingletonFunction(table, "getLevel", &Logger::getLevel, &g_logger);
}
