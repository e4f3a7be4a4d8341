#include "logger.h"

#include "threadindex.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace {

constexpr std::string_view kPrefixes[] = {"", "", "", "WARNING: ", "ERROR: ", "FATAL ERROR: "};

int64_t secondsSinceEpoch()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void writeToStandardError(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// "void __cdecl Foo::bar(int)" gives "Foo::bar": the part before the first "("
// and, when that holds a blank, what follows its last blank.
std::string_view functionName(std::string_view function)
{
    std::string_view name = function.substr(0, function.find('('));
    const size_t blank = name.rfind(' ');
    if (blank != std::string_view::npos)
        name.remove_prefix(blank + 1);
    return name;
}

// The file a log file name stands for, when it lies inside the directory.
// Links and ".." are resolved before the test, so neither leads out of it.
std::optional<std::filesystem::path> confinedPath(std::string_view file, const std::string& directory)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path base = fs::absolute(directory.empty() ? fs::path(".") : fs::path(directory), error);
    if (!error)
        base = fs::weakly_canonical(base, error);
    if (error)
        return std::nullopt;
    const fs::path name(file);
    const fs::path target = fs::weakly_canonical(name.is_absolute() ? name : base / name, error);
    if (error)
        return std::nullopt;
    const fs::path relative = target.lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..")
        return std::nullopt;
    return target;
}

}

Logger::Logger() = default;
Logger::~Logger() = default;

bool Logger::mustRepost() const
{
    const int16_t logicThread = getLogicThreadIndex();
    return logicThread != kNoThread && stdext::getThreadIndex() != logicThread;
}

void Logger::postToLogicThread(std::function<void()> task) const
{
    if (const LogicThreadPoster poster = m_poster.load(std::memory_order_acquire))
        poster(std::move(task));
}

void Logger::log(Fw::LogLevel level, std::string_view message)
{
    if (level < Fw::LogInfo || level > Fw::LogFatal || level < getLevel() || m_fatalHandled.load(std::memory_order_acquire))
        return;

    // A fatal condition is never deferred: the caller must not carry on past
    // it, and a posted message would be lost once the logic thread's dispatcher has stopped.
    if (level == Fw::LogFatal)
        endWithFatal(message);

    if (mustRepost()) {
        postToLogicThread([this, level, text = std::string(message)] { log(level, text); });
        return;
    }

    std::string line;
    line.reserve(kPrefixes[level].size() + message.size());
    line.append(kPrefixes[level]).append(message);
    writeLine(level, std::move(line));
}

void Logger::writeToOutputs(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);

    // A stream that failed once stays skipped until setLogFile opens a file again.
    if (m_logFile && m_logFile->good()) {
        m_logFile->write(line.data(), static_cast<std::streamsize>(line.size()));
        m_logFile->put('\n');
        m_logFile->flush();
    }
}

void Logger::writeLine(Fw::LogLevel level, std::string line)
{
    const int64_t time = secondsSinceEpoch();
    bool hasCallback = false;
    {
        std::lock_guard lock(m_mutex);
        writeToOutputs(line);
        hasCallback = static_cast<bool>(m_onLog);
        m_history.push_back({level, hasCallback ? line : std::move(line), time});
        if (m_history.size() > kMaxHistory)
            m_history.pop_front();
    }
    if (hasCallback)
        postToCallback(level, std::move(line), time);
}

void Logger::postToCallback(Fw::LogLevel level, std::string line, int64_t time)
{
    // The callback is read again when the event runs: it may have been
    // cleared or replaced in between.
    postToLogicThread([this, level, line = std::move(line), time] {
        OnLogCallback callback;
        {
            std::lock_guard lock(m_mutex);
            callback = m_onLog;
        }
        if (callback)
            callback(level, line, time);
    });
}

void Logger::endWithFatal(std::string_view message)
{
    if (m_fatalHandled.exchange(true, std::memory_order_acq_rel)) {
        // Another thread's fatal message is already ending the process; this
        // caller must not go on past its own fatal condition in the meantime.
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }

    FatalDisplay display;
    {
        std::lock_guard lock(m_mutex);
        writeToOutputs(fmt::format("{}{}", kPrefixes[Fw::LogFatal], message));
        display = m_fatalDisplay;
    }
    if (display)
        display(message);
    else
        writeToStandardError(message);

    // NOTE: the normal exit path would run the static destructors, and the
    // thread pool's waits for the running logic task, which may be this one.
    std::fflush(nullptr);
    std::_Exit(-1);
}

std::string Logger::takeTraceback()
{
    TracebackProvider provider;
    {
        std::lock_guard lock(m_mutex);
        provider = m_tracebackProvider;
    }
    return provider ? provider() : std::string();
}

void Logger::logFunc(Fw::LogLevel level, std::string_view message, std::string_view function)
{
    // The traceback and the name are taken on the logic thread, where the
    // script runs; a fatal message is written here and now, without them.
    const bool onOtherThread = mustRepost();
    if (onOtherThread && level != Fw::LogFatal) {
        postToLogicThread([this, level, text = std::string(message), name = std::string(function)] { logFunc(level, text, name); });
        return;
    }

    const std::string_view name = functionName(function);
    if (name.empty()) {
        log(level, message);
        return;
    }
    std::string text(message);
    if (!onOtherThread)
        text += takeTraceback();
    text.append("\nat:\n\t[C++]: ").append(name);
    log(level, text);
}

void Logger::traceError(std::string_view message)
{
    logFunc(Fw::LogError, message, "Logger::traceError");
}

void Logger::traceWarning(std::string_view message)
{
    logFunc(Fw::LogWarning, message, "Logger::traceWarning");
}

void Logger::fireOldMessages()
{
    // A copy is walked: the callback may log, which changes the history.
    OnLogCallback callback;
    std::deque<LogEntry> history;
    {
        std::lock_guard lock(m_mutex);
        if (!m_onLog)
            return;
        callback = m_onLog;
        history = m_history;
    }
    for (const LogEntry& entry : history)
        callback(entry.level, entry.text, entry.time);
}

void Logger::setLogFile(std::string_view file)
{
    std::string directory;
    {
        std::lock_guard lock(m_mutex);
        directory = m_writeDirectory;
    }
    const std::optional<std::filesystem::path> path = confinedPath(file, directory);
    if (!path) {
        error("Unable to save log to '{}': the path leads out of the write directory", file);
        return;
    }

    bool opened = false;
    {
        std::lock_guard lock(m_mutex);
        // Closed first: opening a stream that is still open fails and would
        // stop all file logging.
        m_logFile.reset();
        auto stream = std::make_unique<std::ofstream>(*path, std::ios::out | std::ios::app);
        opened = stream->is_open() && stream->good();
        if (opened) {
            stream->flush();
            m_logFile = std::move(stream);
        }
    }
    if (!opened)
        error("Unable to save log to '{}'", file);
}

void Logger::setOnLog(OnLogCallback callback)
{
    // The old callable leaves with the parameter, after the lock is released:
    // destroying a script callback may release Lua references.
    std::lock_guard lock(m_mutex);
    m_onLog.swap(callback);
}

void Logger::setWriteDirectory(std::string_view directory)
{
    std::lock_guard lock(m_mutex);
    m_writeDirectory = directory;
}

void Logger::setTracebackProvider(TracebackProvider provider)
{
    std::lock_guard lock(m_mutex);
    m_tracebackProvider = std::move(provider);
}

bool Logger::hasFatalDisplay() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<bool>(m_fatalDisplay);
}

void Logger::setFatalDisplay(FatalDisplay display)
{
    std::lock_guard lock(m_mutex);
    m_fatalDisplay = std::move(display);
}
