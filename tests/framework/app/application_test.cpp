/*
 * Checks the life of an application: its defaults, its start with arguments, the ways it is asked
 * to close or restart, and its end. TestApplication has an empty run loop, so each test makes the
 * calls itself, in the order start, poll or restart, then terminate. Closing goes through the Lua
 * callbacks, which may veto it, and ends in the stopping state that the tests read. The resources,
 * the platform device, the dispatcher and the signal handlers are shared by the whole process, so
 * tests put back the paths, devices and handlers they replace.
 */
#include <framework/app/application.h>
#include <framework/app/graphicalapplication.h>
#include <framework/core/threadindex.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/platform/platform.h>
#include <framework/platform/platformidentity.h>
#include <framework/resources/resourcemanager.h>

#include <support/logcapture.h>
#include <support/luafixture.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

#include <csignal>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// An application whose loop the test drives itself.
class TestApplication : public Application
{
public:
    void run() override {}
    void close() override
    {
        // Counted before the call is passed on. exit() also sets the stopping state, so the count
        // is what shows that a close was requested.
        ++closes;
        Application::close();
    }

    // As the entry does: the file system is up before the application starts;
    // terminate shuts it down.
    void start(const std::vector<std::string>& arguments, std::unique_ptr<ApplicationContext> context = nullptr)
    {
        g_resources.init(nullptr);
        init(arguments, std::move(context));
    }

    using Application::clearStopping;
    using Application::installExitSignalHandlers;
    using Application::restoreExitSignalHandlers;

    int closes = 0;
};

// The dispatcher belongs to the process, so it is initialised once however many tests ask for it.
void prepareDispatcher()
{
    static std::once_flag ready;
    std::call_once(ready, [] { g_dispatcher.init(); });
}

// What a writer puts into the FIFO, once one has opened and closed it; empty
// when none comes for a minute.
std::string drainFifo(const fs::path& fifo)
{
    // Without O_NONBLOCK, opening the reading end would wait for a writer with no time limit; this
    // way the waiting is left to poll and its 60,000 ms.
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    std::string data;
    pollfd ready{fd, POLLIN, 0};
    while (fd >= 0 && ::poll(&ready, 1, 60'000) > 0) {
        char buffer[256];
        const ssize_t count = ::read(fd, buffer, sizeof(buffer));
        // A count of 0 means that the writer has closed its end, so the data is complete; a read
        // error ends the loop as well.
        if (count <= 0)
            break;
        data.append(buffer, static_cast<size_t>(count));
    }
    if (fd >= 0)
        ::close(fd);
    return data;
}

TEST(Application, constructionDefaults)
{
    EXPECT_EQ(g_app.getCharset(), "cp1252");
    EXPECT_EQ(g_app.getOrganizationName(), "zmbDravelin");
    EXPECT_EQ(g_app.getName(), "Zembra - Dravelin");
    EXPECT_EQ(g_app.getCompactName(), "zmbDravelin");
    EXPECT_EQ(g_app.getStartupOptions(), "");
    EXPECT_TRUE(g_app.getStartupArguments().empty());
    EXPECT_EQ(g_app.getContext(), nullptr);
    EXPECT_FALSE(g_app.isRunning());
    EXPECT_FALSE(g_app.isStopping());
    EXPECT_FALSE(g_app.isTerminated());

    EXPECT_FALSE(g_app.isOnInputEvent());
    EXPECT_TRUE(g_app.isOptimized());
    EXPECT_TRUE(g_app.isEffectOptimizationForced());
    EXPECT_FALSE(g_app.isDrawingEffectsOnTop());
    EXPECT_TRUE(g_app.isDrawingTexts());
    EXPECT_FALSE(g_app.isLoadingAsyncTexture());
    EXPECT_EQ(g_app.getCreatureInformationScale(), 1.0f);
    EXPECT_EQ(g_app.getAnimatedTextScale(), 1.0f);
    EXPECT_EQ(g_app.getStaticTextScale(), 1.0f);
}

// A Lua state whose g_app table records which of its callbacks ran.
class ScriptCallbacks : public LuaFixture
{
protected:
    void SetUp() override
    {
        LuaFixture::SetUp();
        // The callbacks look up vetoClose when they run, so a test can set it afterwards. Left
        // unset it is nil, which is no veto.
        run(R"(
            calls = ''
            g_app = g_app or {}
            g_app.onClose = function() calls = calls .. 'close ' return vetoClose end
            g_app.onExit = function() calls = calls .. 'exit ' return true end
            g_app.onRestart = function() calls = calls .. 'restart ' end
        )");
    }
    // getGlobal leaves the value on the Lua stack and popString takes it off again, so the stack
    // stays balanced.
    static std::string calls()
    {
        g_lua.getGlobal("calls");
        return g_lua.popString();
    }

    TestApplication application;
};

TEST_F(ScriptCallbacks, aTrueAnswerOfOnCloseKeepsTheApplicationRunning)
{
    run("vetoClose = true");
    application.close();
    EXPECT_FALSE(application.isStopping());
    EXPECT_EQ(calls(), "close ");

    run("vetoClose = nil");
    application.close();
    EXPECT_TRUE(application.isStopping());
    // The string covers both attempts: the vetoed one stopped after onClose, the second went on to
    // onExit.
    EXPECT_EQ(calls(), "close close exit ");
}

TEST_F(ScriptCallbacks, restartTellsTheScriptsThenExits)
{
    // restart does not ask onClose, so a veto there could not hold it back; onExit still runs.
    application.restart();
    EXPECT_TRUE(application.isStopping());
    EXPECT_EQ(calls(), "restart exit ");
}

TEST_F(ScriptCallbacks, outsideTheLuaThreadACallbackIsRefusedAndCountsAsFalse)
{
    run("vetoClose = true");
    const LogCapture log;
    // Storing another thread's index makes this thread count as one outside Lua. The veto set
    // above is then not heard, so the close goes through and no callback leaves a trace.
    g_luaThreadIndex.store(static_cast<int16_t>(stdext::getThreadIndex() + 1));
    application.close();
    g_luaThreadIndex.store(-1);

    EXPECT_TRUE(application.isStopping());
    EXPECT_EQ(calls(), "");
    EXPECT_TRUE(log.saw("WARNING: callGlobalField(g_app, onClose) is being called outside the context of the lua call."));
}

TEST(Application, withoutScriptsCloseExits)
{
    TestApplication application;
    application.close();
    EXPECT_TRUE(application.isStopping());
}

// NOTE: a termination signal is acted on once per process, so every case of
// it lives in this one test.
TEST(Application, terminationSignalsBecomeOneCloseRequestAtTheNextPoll)
{
    prepareDispatcher();
    TestApplication application;
    application.installExitSignalHandlers();

    // The handler is called directly because the default action of a raised SIGHUP is to end the
    // process.
    exitSignalHandler(SIGHUP);
    application.poll();
    EXPECT_EQ(application.closes, 0) << "only SIGINT and SIGTERM ask to close";

    application.exit();
    std::raise(SIGTERM);
    // Stopping is cleared before the poll, so a signal that had merely been put off would show up
    // now. It must have been dropped on arrival, without using up the one signal that is acted on.
    application.clearStopping();
    application.poll();
    EXPECT_EQ(application.closes, 0) << "a signal while stopping is ignored";

    std::raise(SIGTERM);
    EXPECT_EQ(application.closes, 0) << "the handler itself closes nothing";
    // Two signals arrive before the same poll, yet they make a single close request.
    std::raise(SIGINT);
    application.poll();
    EXPECT_EQ(application.closes, 1);
    EXPECT_TRUE(application.isStopping());

    // With stopping cleared again, the earlier signal is the one reason left for ignoring this
    // one.
    application.clearStopping();
    std::raise(SIGINT);
    application.poll();
    EXPECT_EQ(application.closes, 1) << "a second signal is ignored";

    TestApplication::restoreExitSignalHandlers();
}

TEST(Application, initKeepsTheArgumentsAndTheContext)
{
    TestApplication application;
    application.start({"prog", "-x", "a b"}, std::make_unique<ApplicationContext>(64));
    // The options string puts a space before each argument after the program name, so it cannot
    // tell "a b" from two arguments. The list keeps them apart.
    EXPECT_EQ(application.getStartupOptions(), " -x a b");
    EXPECT_EQ(application.getStartupArguments(), (std::vector<std::string>{"prog", "-x", "a b"}));
    ASSERT_NE(application.getContext(), nullptr);
    EXPECT_EQ(application.getContext()->getSpriteSize(), 64);
    application.terminate();
    EXPECT_TRUE(application.isTerminated());
}

TEST(Application, initEmulatesAMobileDeviceOnlyForTheWholeOption)
{
    // "--no-mobile" contains "-mobile", so a plain substring search would wrongly switch the
    // emulation on.
    for (const auto& [option, mobile] : {std::pair{"-mobile", true}, std::pair{"--no-mobile", false}}) {
        SCOPED_TRACE(option);
        TestApplication application;
        application.start({"prog", option});
        EXPECT_EQ(g_platform.getDevice(), mobile ? kMobileEmulationDevice : kHostDevice);
        application.terminate();
        // The device is global and would otherwise carry over into the next row and later tests.
        g_platform.setDevice(kHostDevice);
    }
}

TEST(Application, restartStartsTheExecutableAgainWithTheSameArgumentsOnceTerminated)
{
    const TemporaryDirectory directory;
    const fs::path fifo = directory / "arguments";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path program = directory.writeFile("program", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + fifo.string() + "\"\n");
    fs::permissions(program, fs::perms::owner_all);
    const fs::path executable = g_resources.getExecutablePath();
    g_resources.setExecutablePath(program);

    TestApplication application;
    application.start({"prog", "-x", "a b"});
    application.restart();
    EXPECT_TRUE(application.isStopping());
    application.terminate();
    // The program name is not passed on as an argument, and "a b" arrives on one line, so it was
    // handed over as a single argument.
    EXPECT_EQ(drainFifo(fifo), "-x\na b\n");

    // The path was replaced in the global resource manager, so later tests need the real one back.
    g_resources.setExecutablePath(executable);
}

} // namespace
