/*
 * Drives a Logger through its outputs: stdout, a bounded history, a log file, a callback and the
 * ending of the process on a fatal message. While no logic thread is set, a line is written at
 * once on the calling thread; once one is set, lines from other threads are posted and appear when
 * the dispatcher is polled. The callback also runs from a posted event, except when old messages
 * are replayed. Tests therefore call g_dispatcher.poll() by hand to decide when queued work
 * happens, and the fixture drains the queue before its logger is destroyed.
 */
#include <framework/core/logger.h>
#include <framework/core/threadindex.h>
#include <framework/events/eventdispatcher.h>

#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

std::vector<std::string> historyTexts(const Logger& logger)
{
    std::vector<std::string> texts;
    for (const LogEntry& entry : logger.getHistory())
        texts.push_back(entry.text);
    return texts;
}

// Gives each test a fresh logger and a directory of its own. Members are destroyed in reverse
// order, so the logger goes first, while the directory object still exists.
class LoggerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The dispatcher is shared by the process while SetUp runs per test, so the flag limits
        // init to one call.
        static std::once_flag dispatcherReady;
        std::call_once(dispatcherReady, [] { g_dispatcher.init(); });
        logger.setWriteDirectory(directory.path().string());
        logger.setLogicThreadPoster(postToLogicThread);
    }

    void TearDown() override
    {
        // Posted events point at this logger: run them before it goes.
        logger.setOnLog({});
        // With the callback cleared first, the drained events cannot call into a finished test
        // whose captured locals are gone.
        g_dispatcher.poll();
    }

    std::string captureStdout(const std::function<void()>& action)
    {
        testing::internal::CaptureStdout();
        action();
        return testing::internal::GetCapturedStdout();
    }

    TemporaryDirectory directory;
    Logger logger;
};

// A level must pass two hurdles: the configured minimum, and being one of those that are written
// at all. Debug, fine and the unknown value 6 fail the second even when the minimum lets them
// through. A dropped line must be missing from the history as well as from stdout.
TEST_F(LoggerTest, writesThePrefixedLineOfEveryLevelThatPassesTheFilter)
{
    const struct
    {
        const char* name;
        Fw::LogLevel level;
        Fw::LogLevel minimum;
        const char* line; // nullptr: dropped entirely
    } rows[] = {
        {"info has no prefix", Fw::LogInfo, Fw::LogDebug, "message"},
        {"warning", Fw::LogWarning, Fw::LogDebug, "WARNING: message"},
        {"error", Fw::LogError, Fw::LogDebug, "ERROR: message"},
        {"debug is never written", Fw::LogDebug, Fw::LogDebug, nullptr},
        {"nor is fine, even at minimum 0", Fw::LogFine, Fw::LogFine, nullptr},
        {"debug at minimum 0", Fw::LogDebug, Fw::LogFine, nullptr},
        {"below the minimum", Fw::LogWarning, Fw::LogError, nullptr},
        {"at the minimum", Fw::LogError, Fw::LogError, "ERROR: message"},
        {"unknown level", static_cast<Fw::LogLevel>(6), Fw::LogDebug, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A logger per row, so the history holds at most this row's line.
        Logger fresh;
        fresh.setLevel(row.minimum);
        EXPECT_EQ(fresh.getLevel(), row.minimum);
        const std::string out = captureStdout([&] { fresh.log(row.level, "message"); });
        if (row.line) {
            EXPECT_EQ(out, std::string(row.line) + "\n");
            ASSERT_EQ(fresh.getHistory().size(), 1u);
            EXPECT_EQ(fresh.getHistory().front().text, row.line);
            EXPECT_EQ(fresh.getHistory().front().level, row.level);
        } else {
            EXPECT_EQ(out, "");
            EXPECT_TRUE(fresh.getHistory().empty());
        }
    }
}

TEST_F(LoggerTest, startsAtMinimumLevelOneAndFormatsWithBraces)
{
    EXPECT_EQ(logger.getLevel(), Fw::LogDebug);
    const std::string out = captureStdout([&] { logger.warning("port {} of {}", 7171, "server"); });
    EXPECT_EQ(out, "WARNING: port 7171 of server\n");
}

TEST_F(LoggerTest, historyKeepsTheNewestThousandLinesWithTheirTime)
{
    // History times are whole seconds since the epoch, so the start is cut to seconds too; the 60
    // below is slack for a slow run.
    const auto before = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    captureStdout([&] {
        for (int i = 0; i < 1001; ++i)
            logger.info("line {}", i);
    });
    const auto& history = logger.getHistory();
    ASSERT_EQ(history.size(), Logger::kMaxHistory);
    EXPECT_EQ(history.front().text, "line 1");
    EXPECT_EQ(history.back().text, "line 1000");
    EXPECT_GE(history.back().time, before);
    EXPECT_LE(history.back().time, before + 60);
}

TEST_F(LoggerTest, callbackRunsAsALaterEventAndNeverReentersItself)
{
    std::vector<std::string> received;
    // The nested error is logged from inside the callback. Its event has to wait for the following
    // poll, which is why the first poll delivers one line and the second the other.
    logger.setOnLog([&](Fw::LogLevel level, std::string_view text, int64_t) {
        received.push_back(fmt::format("{}:{}", static_cast<int>(level), text));
        if (text == "first")
            logger.error("from the callback");
    });
    captureStdout([&] {
        logger.info("first");
        EXPECT_TRUE(received.empty()) << "the callback must not run inside log()";

        g_dispatcher.poll();
        EXPECT_EQ(received, (std::vector<std::string>{"2:first"}));

        g_dispatcher.poll();
        EXPECT_EQ(received, (std::vector<std::string>{"2:first", "4:ERROR: from the callback"}));
    });
}

TEST_F(LoggerTest, callbackClearedBeforeItsEventRunsIsNotCalled)
{
    int calls = 0;
    logger.setOnLog([&](Fw::LogLevel, std::string_view, int64_t) { ++calls; });
    captureStdout([&] { logger.info("message"); });
    // The event is already queued here; when it runs it has to respect the callback's current
    // state, not the one at the time of logging.
    logger.setOnLog({});
    g_dispatcher.poll();
    EXPECT_EQ(calls, 0);
}

TEST_F(LoggerTest, fireOldMessagesReplaysTheHistoryDirectlyOldestFirst)
{
    captureStdout([&] {
        logger.info("one");
        logger.warning("two");
    });
    std::vector<std::string> received;
    // Set after both lines were logged. No poll follows, so what arrives comes straight from the
    // replay, prefixes included.
    logger.setOnLog([&](Fw::LogLevel, std::string_view text, int64_t) { received.emplace_back(text); });
    logger.fireOldMessages();
    EXPECT_EQ(received, (std::vector<std::string>{"one", "WARNING: two"}));
}

TEST_F(LoggerTest, fireOldMessagesSurvivesACallbackThatLogsDuringTheReplay)
{
    captureStdout([&] {
        for (size_t i = 0; i < Logger::kMaxHistory; ++i)
            logger.info("old {}", i);
    });
    // The history is full, so a replay walking the live container would lose entries under its
    // feet or run on without end. The count must equal the entries present at the start, and the
    // new lines still reach the history.
    size_t calls = 0;
    logger.setOnLog([&](Fw::LogLevel, std::string_view, int64_t) {
        ++calls;
        // Each line pushes the oldest entry out of a full history.
        logger.info("replayed");
    });
    captureStdout([&] { logger.fireOldMessages(); });
    EXPECT_EQ(calls, Logger::kMaxHistory);
    EXPECT_EQ(logger.getHistory().back().text, "replayed");
    logger.setOnLog({});
}

// The name is what lies between the last blank before the opening bracket and that bracket: void
// __cdecl Game::walk(...) gives Game::walk. Without a bracket, the end of the text serves. If
// nothing remains, as for (anonymous), no location is added.
TEST_F(LoggerTest, logFuncAppendsTheLocationCutFromTheSignature)
{
    const struct
    {
        const char* function;
        const char* line;
    } rows[] = {
        {"void __cdecl Game::walk(enum Zmb::Direction)", "ERROR: failed\nat:\n\t[C++]: Game::walk"},
        {"bool Map::load(const std::string &)", "ERROR: failed\nat:\n\t[C++]: Map::load"},
        {"Protocol::send", "ERROR: failed\nat:\n\t[C++]: Protocol::send"},
        {"static int LuaInterface::luaCall", "ERROR: failed\nat:\n\t[C++]: LuaInterface::luaCall"},
        {"", "ERROR: failed"},
        {"(anonymous)", "ERROR: failed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.function);
        const std::string out = captureStdout([&] { logger.logFunc(Fw::LogError, "failed", row.function); });
        EXPECT_EQ(out, std::string(row.line) + "\n");
    }
}

TEST_F(LoggerTest, logFuncPutsTheScriptTracebackBeforeTheLocation)
{
    logger.setTracebackProvider([] { return std::string("\nstack traceback:\n\t[C]: in ?"); });
    const std::string out = captureStdout([&] {
        logger.logFunc(Fw::LogWarning, "bad value", "int f(int)");
        // Without a name no location is added, and no traceback either.
        logger.logFunc(Fw::LogWarning, "plain", "");
    });
    EXPECT_EQ(out, "WARNING: bad value\nstack traceback:\n\t[C]: in ?\nat:\n\t[C++]: f\nWARNING: plain\n");
}

// The location depends on how the compiler spells the function, so the test checks its shape: not
// empty, with no blank or bracket left from the signature.
TEST_F(LoggerTest, traceErrorAndTraceWarningNameASingleWordLocation)
{
    captureStdout([&] {
        logger.traceError("e");
        logger.traceWarning("w");
    });
    const auto texts = historyTexts(logger);
    ASSERT_EQ(texts.size(), 2u);
    for (const auto& [text, prefix] :
        {std::pair{texts[0], "ERROR: e\nat:\n\t[C++]: "}, std::pair{texts[1], "WARNING: w\nat:\n\t[C++]: "}}) {
        ASSERT_TRUE(text.starts_with(prefix)) << text;
        const std::string name = text.substr(std::string_view(prefix).size());
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find_first_of(" ("), std::string::npos);
    }
}

TEST_F(LoggerTest, otherThreadsRepostWhileTheLogicThreadRuns)
{
    // This thread becomes the logic thread, so the worker's calls must post their lines.
    logger.setLogicThreadIndex(stdext::getThreadIndex());
    std::vector<int16_t> tracebackThreads;
    logger.setTracebackProvider([&] {
        // Records which thread asked for the traceback. It must be the logic thread, once, even
        // though a worker logged the error.
        tracebackThreads.push_back(stdext::getThreadIndex());
        return std::string();
    });

    const std::string out = captureStdout([&] {
        std::thread([&] {
            logger.info("from a worker");
            logger.logFunc(Fw::LogError, "traced", "void f()");
        }).join();
        EXPECT_TRUE(logger.getHistory().empty()) << "nothing is written on the posting thread";
        g_dispatcher.poll();
    });

    EXPECT_EQ(out, "from a worker\nERROR: traced\nat:\n\t[C++]: f\n");
    EXPECT_EQ(tracebackThreads, std::vector<int16_t>{stdext::getThreadIndex()});
    logger.setLogicThreadIndex(Logger::kNoThread);
}

TEST_F(LoggerTest, writesEveryThreadAtOnceWhileNoLogicThreadIsSet)
{
    // No poll is made, so the line must have been written by the worker itself.
    const std::string out = captureStdout([&] { std::thread([&] { logger.info("early"); }).join(); });
    EXPECT_EQ(out, "early\n");
    EXPECT_EQ(historyTexts(logger), std::vector<std::string>{"early"});
}

TEST_F(LoggerTest, logFileAppendsToWhatTheFileHolds)
{
    const fs::path file = directory.writeFile("client.log", "kept\n");
    captureStdout([&] {
        logger.setLogFile("client.log");
        logger.info("one");
        logger.error("two");
        logger.debug("never");
    });
    // The logger still has the file open, so its lines must have reached the file by the time the
    // calls returned.
    EXPECT_EQ(readFile(file), "kept\none\nERROR: two\n");
}

TEST_F(LoggerTest, reopeningTheOpenLogFileKeepsLogging)
{
    const fs::path file = directory.path() / "client.log";
    captureStdout([&] {
        logger.setLogFile("client.log");
        logger.info("before");
        // The second open must append: truncating would lose the first line, and an error would
        // add one to the history.
        logger.setLogFile("client.log");
        logger.info("after");
    });
    EXPECT_EQ(readFile(file), "before\nafter\n");
    EXPECT_TRUE(historyTexts(logger) == (std::vector<std::string>{"before", "after"})) << "no error was logged";
}

TEST_F(LoggerTest, switchingLogFilesClosesTheFirst)
{
    captureStdout([&] {
        logger.setLogFile("first.log");
        logger.info("a");
        // A full path is accepted when it lies inside the write directory; plain names are taken
        // relative to it.
        logger.setLogFile(directory.path().string() + "/second.log");
        logger.info("b");
    });
    EXPECT_EQ(readFile(directory.path() / "first.log"), "a\n");
    EXPECT_EQ(readFile(directory.path() / "second.log"), "b\n");
}

TEST_F(LoggerTest, logFileNamesStayUtf8)
{
    const std::string name = "journal-\xC5\xBE\xE2\x82\xAC.log"; // "journal-" + U+017E + U+20AC
    captureStdout([&] {
        logger.setLogFile(name);
        logger.info("x");
    });
    EXPECT_EQ(readFile(directory.path() / name), "x\n");
}

TEST_F(LoggerTest, logFilesOutsideTheWriteDirectoryAreRefused)
{
    // Both directories sit in the fixture's own, so that a name which did get
    // out lands where this test can see it.
    const fs::path write = directory.path() / "write", outside = directory.path() / "outside";
    // This gives logs/../../x.log a real folder to pass through: up to write, then out to the
    // fixture's directory.
    fs::create_directories(write / "logs");
    fs::create_directory(outside);
    // The name link/x.log has no dots and starts inside, so the check must follow links to see
    // where it ends.
    fs::create_directory_symlink(outside, write / "link");
    logger.setWriteDirectory(write.string());

    const struct
    {
        std::string name;
        const char* reason;
    } rows[] = {
        {"../x.log", "climbs out"},
        {"logs/../../x.log", "climbs out through a folder"},
        {(outside / "x.log").string(), "absolute elsewhere"},
        {"link/x.log", "a link that leads out"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reason);
        const std::string out = captureStdout([&] {
            logger.setLogFile(row.name);
            logger.info("not in a file");
        });
        EXPECT_EQ(
            out, fmt::format("ERROR: Unable to save log to '{}': the path leads out of the write directory\nnot in a file\n", row.name));
    }
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(directory.path() / "x.log"));
}

// Dots alone are no reason for refusal: what counts is where the resolved path ends, here still
// inside.
TEST_F(LoggerTest, namesInsideTheWriteDirectoryAreAccepted)
{
    fs::create_directory(directory.path() / "logs");
    captureStdout([&] {
        logger.setLogFile("logs/./a.log");
        logger.info("a");
        logger.setLogFile("logs/../b.log");
        logger.info("b");
    });
    EXPECT_EQ(readFile(directory.path() / "logs" / "a.log"), "a\n");
    EXPECT_EQ(readFile(directory.path() / "b.log"), "b\n");
}

TEST_F(LoggerTest, aLogFileThatCannotBeOpenedIsReportedAndSkipped)
{
    const std::string out = captureStdout([&] {
        logger.setLogFile("first.log");
        logger.setLogFile("missing/x.log");
        logger.info("stdout only");
    });
    EXPECT_EQ(out, "ERROR: Unable to save log to 'missing/x.log'\nstdout only\n");
    // The first file was created by its opening and is no longer open when the error is reported,
    // so even that line is missing from it.
    EXPECT_EQ(readFile(directory.path() / "first.log"), "") << "the file opened before was closed";
}

// A death test's child runs the test again from its start; it finds the
// parent's directory in the environment instead of making one of its own.
class SharedDirectory
{
public:
    static constexpr const char* kVariable = "ZB_LOGGER_DEATH_TEST_DIR";

    SharedDirectory()
    {
        if (const char* inherited = std::getenv(kVariable)) {
            m_path = inherited;
            // m_owned stays null in the child, so the directory belongs to the parent, which reads
            // the log after the child has ended.
            return;
        }
        m_owned = std::make_unique<TemporaryDirectory>();
        m_path = m_owned->path();
        setenv(kVariable, m_path.c_str(), 1);
    }
    // Without this, the next death test in the process would take the child's branch with a
    // directory from a finished test.
    ~SharedDirectory() { unsetenv(kVariable); }
    const fs::path& path() const { return m_path; }

private:
    std::unique_ptr<TemporaryDirectory> m_owned;
    fs::path m_path;
};

// Runs in the child. Sets up a file and a display that tries to log again, then sends a fatal
// message from a worker or from this thread. Should fatal return, the text printed at the end and
// exit code 0 both fail the caller's expectation.
void logFatalAndCheckItIsLast(Logger& logger, bool onWorker)
{
    logger.setLogFile("fatal.log");
    logger.setFatalDisplay([&logger](std::string_view message) {
        // Silent from here on: the process is ending.
        logger.error("after the fatal message");
        fmt::print(stderr, "box: {}\n", message);
    });
    if (onWorker) {
        logger.setLogicThreadIndex(stdext::getThreadIndex());
        // With fatal working, join does not return: the worker ends the process itself instead of
        // waiting for the logic thread to poll.
        std::thread([&logger] { logger.fatal("worker gave up"); }).join();
    } else {
        logger.fatal("worker gave up");
    }
    // Reached only if the process went on.
    fmt::print(stderr, "still running\n");
    std::exit(0);
}

using LoggerDeathTest = LoggerTest;

TEST_F(LoggerDeathTest, fatalFromAnotherThreadEndsTheProcessAtOnce)
{
    SharedDirectory shared;
    logger.setWriteDirectory(shared.path().string());
    // The anchors make the display's line the whole of standard error, where the message arrives
    // without the prefix the file gets. The single line in the file then shows that the error
    // logged by the display was dropped.
    EXPECT_EXIT(logFatalAndCheckItIsLast(logger, true), testing::ExitedWithCode(255), "^box: worker gave up\n$");
    EXPECT_EQ(readFile(shared.path() / "fatal.log"), "FATAL ERROR: worker gave up\n");
}

// No logic thread index is set, so fatal is called and handled on the same thread.
TEST_F(LoggerDeathTest, fatalBeforeTheLogicThreadEndsTheProcessAtOnce)
{
    SharedDirectory shared;
    logger.setWriteDirectory(shared.path().string());
    EXPECT_EXIT(logFatalAndCheckItIsLast(logger, false), testing::ExitedWithCode(255), "^box: worker gave up\n$");
    EXPECT_EQ(readFile(shared.path() / "fatal.log"), "FATAL ERROR: worker gave up\n");
}

// No display is set, so the pattern, unanchored here, looks for the message within whatever
// standard error holds.
TEST_F(LoggerDeathTest, fatalTextGoesToStandardErrorUntilAMessageBoxIsSet)
{
    EXPECT_EXIT(logger.fatal("Unable to run script init.lua!"), testing::ExitedWithCode(255), "Unable to run script init.lua!");
}

}
