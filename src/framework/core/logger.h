#pragma once

#include "const.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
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
//
// While the logic thread runs (its index is set), a message from any other
// thread is re-posted to the logic thread and written there, and the log
// callback always runs as a later event there, never inside log(). Both go
// through the poster that the event layer installs (g_dispatcher); until it
// does, they are dropped. A fatal
// message is the exception: it is written on the thread that logs it, shown,
// and ends the process at once with exit code -1.
class Logger
{
public:
    using OnLogCallback = std::function<void(Fw::LogLevel, std::string_view, int64_t)>;
    // Returns the current script traceback, or an empty text outside a script call.
    using TracebackProvider = std::function<std::string()>;
    // Shows the text of a fatal message and returns when the user has seen it.
    using FatalDisplay = std::function<void(std::string_view)>;
    // Queues a task to run later on the logic thread; callable from any thread.
    using LogicThreadPoster = void (*)(std::function<void()> task);

    static constexpr size_t kMaxHistory = 1000;
    static constexpr int16_t kNoThread = -1;

    Logger();
    ~Logger();

    void log(Fw::LogLevel level, std::string_view message);
    // Logs the message followed by where it happened: the script traceback
    // and the name of the native function (cut from a signature).
    void logFunc(Fw::LogLevel level, std::string_view message, std::string_view function);
    void traceError(std::string_view message);
    void traceWarning(std::string_view message);

    void debug(std::string_view message) { log(Fw::LogDebug, message); }
    void info(std::string_view message) { log(Fw::LogInfo, message); }
    void warning(std::string_view message) { log(Fw::LogWarning, message); }
    void error(std::string_view message) { log(Fw::LogError, message); }
    void fatal(std::string_view message) { log(Fw::LogFatal, message); }

    template<typename... Args>
    requires(sizeof...(Args) > 0) void debug(fmt::format_string<Args...> format, Args&&... args)
    {
        log(Fw::LogDebug, fmt::format(format, std::forward<Args>(args)...));
    }
    template<typename... Args>
    requires(sizeof...(Args) > 0) void info(fmt::format_string<Args...> format, Args&&... args)
    {
        log(Fw::LogInfo, fmt::format(format, std::forward<Args>(args)...));
    }
    template<typename... Args>
    requires(sizeof...(Args) > 0) void warning(fmt::format_string<Args...> format, Args&&... args)
    {
        log(Fw::LogWarning, fmt::format(format, std::forward<Args>(args)...));
    }
    template<typename... Args>
    requires(sizeof...(Args) > 0) void error(fmt::format_string<Args...> format, Args&&... args)
    {
        log(Fw::LogError, fmt::format(format, std::forward<Args>(args)...));
    }
    template<typename... Args>
    requires(sizeof...(Args) > 0) void fatal(fmt::format_string<Args...> format, Args&&... args)
    {
        log(Fw::LogFatal, fmt::format(format, std::forward<Args>(args)...));
    }

    // Calls the log callback directly for every history entry, oldest first.
    void fireOldMessages();

    // Appends to the named file from now on; a name relative to the write
    // directory, or an absolute one inside it. The file opened before is closed.
    void setLogFile(std::string_view file);
    void setOnLog(OnLogCallback callback);

    // Any value is stored; fine and debug messages are dropped whatever it is.
    void setLevel(Fw::LogLevel level) { m_level.store(level, std::memory_order_relaxed); }
    Fw::LogLevel getLevel() const { return m_level.load(std::memory_order_relaxed); }

    // NOTE: read it on the thread that logs (the logic thread while it runs).
    const std::deque<LogEntry>& getHistory() const { return m_history; }

    // Set by the application while its logic thread runs; kNoThread otherwise.
    void setLogicThreadIndex(int16_t index) { m_logicThreadIndex.store(index, std::memory_order_release); }
    int16_t getLogicThreadIndex() const { return m_logicThreadIndex.load(std::memory_order_acquire); }

    // The directory that log files must stay inside (a real directory, set by
    // the resource manager); until it is set, the current directory.
    void setWriteDirectory(std::string_view directory);
    void setTracebackProvider(TracebackProvider provider);
    void setLogicThreadPoster(LogicThreadPoster poster) { m_poster.store(poster, std::memory_order_release); }
    LogicThreadPoster getLogicThreadPoster() const { return m_poster.load(std::memory_order_acquire); }
    // Until the window layer sets its message box, fatal texts go to standard error.
    void setFatalDisplay(FatalDisplay display);
    bool hasFatalDisplay() const;

private:
    bool mustRepost() const;
    void postToLogicThread(std::function<void()> task) const;
    std::string takeTraceback();
    void writeLine(Fw::LogLevel level, std::string line);
    void writeToOutputs(std::string_view line);
    void postToCallback(Fw::LogLevel level, std::string line, int64_t time);
    [[noreturn]] void endWithFatal(std::string_view message);

    // Guards the outputs, the history and the callables, so that a fatal
    // message may be written from any thread. Never held while a callable runs.
    mutable std::mutex m_mutex;
    std::deque<LogEntry> m_history;
    OnLogCallback m_onLog;
    std::unique_ptr<std::ofstream> m_logFile;
    std::string m_writeDirectory;
    TracebackProvider m_tracebackProvider;
    FatalDisplay m_fatalDisplay;
    std::atomic<Fw::LogLevel> m_level{Fw::LogDebug};
    std::atomic<int16_t> m_logicThreadIndex{kNoThread};
    std::atomic<LogicThreadPoster> m_poster{nullptr};
    std::atomic<bool> m_fatalHandled{false};
};

extern Logger g_logger;
