#pragma once

#include "applicationcontext.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The life of the program whatever it draws: its identity texts, its start-up
// arguments, the ordered start and release of the managers that need no
// window, the plain poll, and the exit, close and restart requests that
// scripts observe (g_app.onExit, onRestart) or veto (g_app.onClose).
//
// Order of life: init -> run -> deinit -> terminate, each once, on the main
// thread. exit, close and restart run wherever scripts run.
//
// SIGINT and SIGTERM ask the application to close, as the window's close
// button does, so scripts can veto them: the handler only raises a flag, and
// the next poll turns it into the close request.
class Application
{
public:
    static constexpr std::string_view kVersion = "1.0.0";
    static constexpr std::string_view kBuildCommit = "main";
    static constexpr std::string_view kBuildRevision = "0.001";
    static constexpr std::string_view kOs = "linux";

    Application() = default;
    virtual ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual void init(const std::vector<std::string>& arguments, std::unique_ptr<ApplicationContext> context);
    virtual void deinit();
    virtual void terminate();
    // The main loop; returns once the application stops.
    virtual void run() = 0;
    virtual void poll();
    virtual void exit();
    virtual void close();
    virtual void restart();

    // The name also heads the crash report.
    void setName(std::string_view name);
    void setCompactName(std::string_view compactName) { m_compactName = compactName; }
    void setOrganizationName(std::string_view organizationName) { m_organizationName = organizationName; }

    const std::string& getCharset() const { return m_charset; }
    const std::string& getName() const { return m_name; }
    const std::string& getCompactName() const { return m_compactName; }
    const std::string& getOrganizationName() const { return m_organizationName; }
    const std::string& getStartupOptions() const { return m_startupOptions; }
    const std::vector<std::string>& getStartupArguments() const { return m_startupArguments; }
    ApplicationContext* getContext() const { return m_context.get(); }

    // Readable from any thread, and from the signal handler.
    bool isRunning() const { return m_running.load(std::memory_order_acquire); }
    bool isStopping() const { return m_stopping.load(std::memory_order_acquire); }
    bool isTerminated() const { return m_terminated.load(std::memory_order_acquire); }

    static std::string_view getVersion() { return kVersion; }
    static std::string_view getBuildCommit() { return kBuildCommit; }
    static std::string_view getBuildRevision() { return kBuildRevision; }
    static std::string_view getOs() { return kOs; }

protected:
    // Makes this application the one that termination signals ask to close.
    void installExitSignalHandlers();
    // Gives SIGTERM, then SIGINT, their default handling again.
    static void restoreExitSignalHandlers();

    void setRunning(bool running) { m_running.store(running, std::memory_order_release); }
    void clearStopping() { m_stopping.store(false, std::memory_order_release); }
    // Stops both loops at their next check without asking scripts: for a
    // failure that left no one to ask.
    void requestStop() { m_stopping.store(true, std::memory_order_release); }

    // Raises the script callback g_app.<field>; a callback that is not defined
    // answers false.
    static bool raiseScriptCallback(const std::string& field);

private:
    void pollCloseRequest();
    void startAgain();

    std::string m_charset = "cp1252";
    std::string m_organizationName = "zmbDravelin";
    std::string m_name = "Zembra - Dravelin";
    std::string m_compactName = "zmbDravelin";
    std::string m_startupOptions;
    std::vector<std::string> m_startupArguments;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_stopping{false};
    // Set by restart, acted on by terminate once the settings are saved.
    std::atomic<bool> m_restartRequested{false};
    std::unique_ptr<ApplicationContext> m_context;
};

// Installed for SIGINT and SIGTERM by Application::init. Acts once per
// process, and not at all while the application is stopping or terminated.
void exitSignalHandler(int signal);
