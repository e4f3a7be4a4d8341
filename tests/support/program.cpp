/*
 * Starts programs as child processes and collects their exit status, standard output and standard
 * error. runProgram sends both streams to temporary files, waits for the end and then reads them
 * back. RunningProgram takes standard output through a pipe instead, so waitForOutput can follow
 * it while the child runs, and finish drains what is left. Both ways go through spawn and
 * waitForExit, and both hold a shared lock on the X server, when DISPLAY is set, from before the
 * start until the child has been waited for.
 */
#include "program.h"

#include "filecontents.h"
#include "x11peer.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Long enough for a loaded machine running sanitized builds; only a hung
// program ever waits this long.
constexpr int kOutputTimeoutMs = 60'000;

// Owns the list of file actions, so it is destroyed even when spawn throws. Copying is off because
// two owners would destroy the same list.
class SpawnActions
{
public:
    SpawnActions() { posix_spawn_file_actions_init(&m_actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

pid_t spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments, SpawnActions& actions,
    const std::filesystem::path& workingDirectory)
{
    // Actions run in the child in the order they were added, so the callers' redirections come
    // before this change of directory. The test's own directory stays as it was.
    posix_spawn_file_actions_addchdir_np(actions.get(), workingDirectory.c_str());

    // argv needs writable strings, hence the copy. The pointers hold only while texts is neither
    // resized nor destroyed.
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // The result is the error number itself, with 0 for success. PATH is not searched.
    if (posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("unable to start " + program.string());
    return pid;
}

int waitForExit(pid_t pid)
{
    int status = 0;
    // A signal handled by the test can interrupt the wait, which is then begun again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Programs show their windows on the tests' X server.
std::unique_ptr<X11ServerLock> shareDisplay()
{
    if (!std::getenv("DISPLAY"))
        return nullptr;
    return std::make_unique<X11ServerLock>(X11ServerLock::Mode::Shared);
}

} // namespace

std::filesystem::path zembraExecutable()
{
    const char* buildDir = std::getenv("ZB_BUILD_DIR");
    if (!buildDir)
        throw std::runtime_error("ZB_BUILD_DIR is not set");
    return std::filesystem::path(buildDir) / "src" / "zembra";
}

ProgramRun runProgram(
    const std::filesystem::path& program, const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory)
{
    // Output goes to files rather than pipes, so a chatty program can never
    // block on a pipe nobody reads.
    const TemporaryDirectory outputs;
    const std::string outputFile = (outputs / "stdout").string();
    const std::string errorFile = (outputs / "stderr").string();

    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(actions.get(), 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Being a local, the lock lasts until the function returns, after the child has ended.
    const std::unique_ptr<X11ServerLock> displayShare = shareDisplay();
    const pid_t pid = spawn(program, arguments, actions, workingDirectory);

    ProgramRun run;
    run.exitStatus = waitForExit(pid);
    run.output = readFileContents(outputFile);
    run.errors = readFileContents(errorFile);
    return run;
}

RunningProgram::RunningProgram(
    const std::filesystem::path& program, const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory)
    : m_displayShare(shareDisplay())
{
    int pipeEnds[2];
    // Close-on-exec keeps both ends out of the child; the copy that dup2 makes as descriptor 1
    // lacks that flag and stays open.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("unable to make a pipe");
    m_output = pipeEnds[0];

    SpawnActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(actions.get(), 2, (m_errors / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The destructor does not run for a constructor that throws, so both ends are closed by hand.
    try {
        m_pid = spawn(program, arguments, actions, workingDirectory);
    } catch (...) {
        ::close(pipeEnds[1]);
        ::close(m_output);
        throw;
    }
    ::close(pipeEnds[1]);
}

RunningProgram::~RunningProgram()
{
    // After finish the pid is -1 and nothing is killed. Otherwise the wait reaps the killed child.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        waitForExit(m_pid);
    }
    if (m_output >= 0)
        ::close(m_output);
}

RunningProgram::Read RunningProgram::readSome()
{
    pollfd ready{m_output, POLLIN, 0};
    int polled = 0;
    while ((polled = ::poll(&ready, 1, kOutputTimeoutMs)) < 0 && errno == EINTR) {}
    if (polled == 0)
        return Read::TimedOut;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(m_output, buffer, sizeof(buffer))) < 0 && errno == EINTR) {}
    // A count of 0 is the end of the output; a failed read is treated the same way.
    if (count <= 0)
        return Read::Closed;
    m_outputText.append(buffer, static_cast<size_t>(count));
    return Read::Data;
}

bool RunningProgram::waitForOutput(std::string_view text)
{
    // Searching all the text gathered so far also finds a match split between two reads, or one
    // that arrived earlier.
    while (m_outputText.find(text) == std::string::npos) {
        if (readSome() != Read::Data)
            return false;
    }
    return true;
}

void RunningProgram::sendSignal(int signal)
{
    ::kill(m_pid, signal);
}

ProgramRun RunningProgram::finish()
{
    Read read = Read::Data;
    while ((read = readSome()) == Read::Data) {}
    // Output that goes quiet without closing means the program hangs.
    if (read == Read::TimedOut)
        ::kill(m_pid, SIGKILL);
    ProgramRun run;
    run.exitStatus = waitForExit(m_pid);
    // The reaped pid may be given to another process, so the destructor must not signal it.
    m_pid = -1;
    m_displayShare.reset();
    run.output = m_outputText;
    run.errors = readFileContents(m_errors / "stderr");
    return run;
}

std::string withoutVulkanProbeLines(const std::string& output)
{
    std::string kept;
    std::istringstream lines(output);
    // Each kept line gets a newline, even a last one that had none.
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("[vulkan]"))
            kept += line + "\n";
    }
    return kept;
}
