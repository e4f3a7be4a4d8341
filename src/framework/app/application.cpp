#include "application.h"

#include "startupoptions.h"

#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/net/connection.h>
#include <framework/net/proxy/proxymanager.h>
#include <framework/platform/crashhandler.h>
#include <framework/platform/crashreport.h>
#include <framework/platform/platform.h>
#include <framework/platform/platformidentity.h>
#include <framework/resources/configmanager.h>
#include <framework/resources/modulemanager.h>
#include <framework/resources/resourcemanager.h>

#include <csignal>
#include <locale>

namespace {

// What the signal handler reads and writes. Only lock-free atomics: a handler
// may interrupt any code, the holder of any lock or the allocator included.
std::atomic<const Application*> s_signalledApplication{nullptr};
std::atomic<bool> s_exitSignalHandled{false};
std::atomic<bool> s_closeRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<const Application*>::is_always_lock_free);

constexpr int kExitSignals[] = {SIGTERM, SIGINT};

void setExitSignalAction(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // The signal must not make a blocking call of some other code fail.
    action.sa_flags = SA_RESTART;
    for (const int signal : kExitSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace

void exitSignalHandler(int signal)
{
    if (signal != SIGINT && signal != SIGTERM)
        return;
    const Application* application = s_signalledApplication.load(std::memory_order_acquire);
    if (!application || application->isStopping() || application->isTerminated())
        return;
    if (s_exitSignalHandled.exchange(true, std::memory_order_acq_rel))
        return;
    s_closeRequested.store(true, std::memory_order_release);
}

Application::~Application() = default;

void Application::init(const std::vector<std::string>& arguments, std::unique_ptr<ApplicationContext> context)
{
    m_context = std::move(context);

    installExitSignalHandlers();
    CrashHandler::install({m_name, kVersion, kBuildRevision, kBuildCommit});

    // Numbers are read and written through streams in the program's own
    // notation, whatever the user's environment prefers.
    std::locale::global(std::locale::classic());

    g_dispatcher.init();
    g_foregroundMapDispatcher.init();
    g_mainThreadDispatcher.init();

    m_startupOptions = joinStartupOptions(arguments);
    if (!m_startupOptions.empty())
        g_logger.info(startupOptionsLine(m_startupOptions));
    m_startupArguments = arguments;
    if (requestsMobileEmulation(arguments))
        g_platform.setDevice(kMobileEmulationDevice);

    g_configs.init();
    g_configs.loadPublicConfig("config.ini");
    g_lua.init();
    if (m_context)
        m_context->registerLuaApi();
    // Before any script runs, so that scripts find the relays' thread running.
    g_proxy.init();
}

void Application::setName(std::string_view name)
{
    m_name = name;
    CrashHandler::setApplicationName(m_name);
}

void Application::deinit()
{
    raiseScriptCallback("onTerminate");

    poll();
    Application::poll();

    g_foregroundMapDispatcher.shutdown();
    g_dispatcher.shutdown();
    g_mainThreadDispatcher.shutdown();

    g_modules.unloadModules();
    g_modules.clear();
    g_lua.collectGarbage();
}

void Application::terminate()
{
    // The connections stop first: nothing may arrive for objects that the
    // steps below release.
    Connection::terminate();
    g_configs.terminate();
    g_resources.terminate();
    g_lua.terminate();
    g_proxy.terminate();

    m_terminated.store(true, std::memory_order_release);
    restoreExitSignalHandlers();

    // NOTE: the new process starts only now, so that it reads the settings
    // this one has just saved, and cannot save older ones over them later.
    if (m_restartRequested.load(std::memory_order_acquire))
        startAgain();
}

void Application::poll()
{
    pollCloseRequest();
    g_lua.releaseDeferredRefs();
    g_clock.update();
    g_dispatcher.poll();
    Connection::poll();
    // The second pass runs what the connection handlers posted.
    g_dispatcher.poll();
    Connection::poll();
    g_clock.update();
}

void Application::exit()
{
    raiseScriptCallback("onExit");
    m_stopping.store(true, std::memory_order_release);
}

void Application::close()
{
    if (!raiseScriptCallback("onClose"))
        exit();
}

void Application::restart()
{
    raiseScriptCallback("onRestart");
    m_restartRequested.store(true, std::memory_order_release);
    exit();
}

void Application::installExitSignalHandlers()
{
    s_signalledApplication.store(this, std::memory_order_release);
    setExitSignalAction(exitSignalHandler);
}

void Application::restoreExitSignalHandlers()
{
    setExitSignalAction(SIG_DFL);
}

bool Application::raiseScriptCallback(const std::string& field)
{
    // Before the Lua state exists and after it is closed, no script can answer.
    if (!g_lua.hasState())
        return false;
    return g_lua.callGlobalField<bool>("g_app", field);
}

void Application::pollCloseRequest()
{
    // Posted rather than called, so the close runs as the window's does: as
    // an event of g_dispatcher, which this poll runs next.
    if (s_closeRequested.exchange(false, std::memory_order_acq_rel))
        g_dispatcher.addEvent([this] { close(); });
}

void Application::startAgain()
{
    // The system gives the new process its program path as its first
    // argument; the rest are this one's.
    const std::vector<std::string> arguments(
        m_startupArguments.empty() ? m_startupArguments.end() : m_startupArguments.begin() + 1, m_startupArguments.end());
    if (!g_platform.spawnProcess(g_resources.getExecutablePath().string(), arguments))
        g_logger.error("Unable to start the application again from '{}'", g_resources.getExecutablePath().string());
}
