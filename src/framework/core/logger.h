#pragma once

#include "const.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

struct LogEntry
{
    Fw::LogLevel level;
    std::string text;
    int64_t time;
};

// The one channel through which the program reports what happens. A line is
// the level's prefix followed by the message; it goes to standard output, the
// log file, the history of the last 1000 lines and the script's log callback.
class Logger
{
public:
    using OnLogCallback = std::function<void(Fw::LogLevel, std::string_view, int64_t)>;

    static constexpr size_t kMaxHistory = 1000;

    void log(Fw::LogLevel level, std::string_view message);

    void debug(std::string_view message) { log(Fw::LogDebug, message); }
    void info(std::string_view message) { log(Fw::LogInfo, message); }
    void warning(std::string_view message) { log(Fw::LogWarning, message); }
    void error(std::string_view message) { log(Fw::LogError, message); }
    void fatal(std::string_view message) { log(Fw::LogFatal, message); }

    template<typename... Args>
        requires(sizeof...(Args) > 0)
    void debug(fmt::format_string<Args...> format, Args&&... args) { log(Fw::LogDebug, fmt::format(format, std::forward<Args>(args)...)); }
    template<typename... Args>
        requires(sizeof...(Args) > 0)
    void info(fmt::format_string<Args...> format, Args&&... args) { log(Fw::LogInfo, fmt::format(format, std::forward<Args>(args)...)); }
    template<typename... Args>
        requires(sizeof...(Args) > 0)
    void warning(fmt::format_string<Args...> format, Args&&... args) { log(Fw::LogWarning, fmt::format(format, std::forward<Args>(args)...)); }
    template<typename... Args>
        requires(sizeof...(Args) > 0)
    void error(fmt::format_string<Args...> format, Args&&... args) { log(Fw::LogError, fmt::format(format, std::forward<Args>(args)...)); }
    template<typename... Args>
        requires(sizeof...(Args) > 0)
    void fatal(fmt::format_string<Args...> format, Args&&... args) { log(Fw::LogFatal, fmt::format(format, std::forward<Args>(args)...)); }

    const std::deque<LogEntry>& getHistory() const { return m_history; }
    void setLevel(Fw::LogLevel level) { m_level = level; }
    Fw::LogLevel getLevel() const { return m_level; }

private:
    std::deque<LogEntry> m_history;
    Fw::LogLevel m_level = Fw::LogDebug;
};

extern Logger g_logger;
