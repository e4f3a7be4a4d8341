/*
 * Starts programs, remembers each child by id and name, and signals or awaits only those it
 * remembers. The mutex guards the list; kill and wait take a child off it under the lock, then
 * block in waitpid without the lock, so a slow child holds up no other caller. Once off the list,
 * a child is out of reach of collectEnded, and its exit status belongs to the call that removed
 * it.
 */
#include "childprocesses.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A child keeps none of our descriptors (sockets, log and data files), our
// blocked signals or our signal handlers: it starts as if from a shell.
class SpawnSettings
{
public:
    SpawnSettings()
    {
        posix_spawnattr_init(&m_attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        // The action of SIGKILL and SIGSTOP cannot be changed, so they stay out of the set to
        // reset.
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        // The mask and the default set take effect only when these flags are set.
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        posix_spawn_file_actions_init(&m_actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // Closes descriptors from 3 up in the child; standard input, output and error stay shared
        // with it.
        posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);
#endif
    }
    ~SpawnSettings()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    const posix_spawnattr_t* attributes() const
    {
        return &m_attributes;
    }
    const posix_spawn_file_actions_t* actions() const
    {
        return &m_actions;
    }

private:
    posix_spawnattr_t m_attributes;
    posix_spawn_file_actions_t m_actions;
};

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "/usr/bin/env" gives "env"; a path without a slash is returned whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name the kernel keeps for a process (at most 15 bytes of its file name).
std::string systemNameOf(int pid)
{
    // The name stays empty when the file cannot be read, for instance because the process is gone.
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

int waitForExit(int pid)
{
    int status = 0;
    // A signal caught by this thread can interrupt the wait, which then starts again; any other
    // failure gives -1.
    while (waitpid(pid, &status, 0) == -1) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

}

int ChildProcesses::spawn(const std::string& path, const std::vector<std::string>& args)
{
    // The pointers refer to the caller's strings, which outlive the call. The list needs the path
    // as argument 0 and a null pointer at its end, hence the two extra places.
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const SpawnSettings settings;
    pid_t pid = -1;
    if (posix_spawnp(&pid, path.c_str(), settings.actions(), settings.attributes(), argv.data(), environ) != 0)
        return -1;

    std::lock_guard lock(m_mutex);
    collectEnded();
    m_children.push_back({pid, fileNameOf(path)});
    return pid;
}

bool ChildProcesses::kill(std::string_view name)
{
    int pid = -1;
    {
        std::lock_guard lock(m_mutex);
        collectEnded();
        const auto child = std::find_if(m_children.begin(), m_children.end(),
            [name](const Child& candidate) { return candidate.name == name || systemNameOf(candidate.pid) == name; });
        // The signal is sent under the lock, so no other thread can collect the child between the
        // search and this call. Until it is collected its id cannot be reused, so the signal
        // cannot hit a stranger.
        if (child == m_children.end() || ::kill(child->pid, SIGKILL) != 0)
            return false;
        pid = child->pid;
        m_children.erase(child);
    }
    waitForExit(pid);
    return true;
}

// Does not call collectEnded first: that would reap a child that has just ended and discard the
// status this call is to answer.
int ChildProcesses::wait(int pid)
{
    {
        std::lock_guard lock(m_mutex);
        const auto child =
            std::find_if(m_children.begin(), m_children.end(), [pid](const Child& candidate) { return candidate.pid == pid; });
        if (child == m_children.end())
            return -1;
        m_children.erase(child);
    }
    return waitForExit(pid);
}

void ChildProcesses::collectEnded()
{
    std::erase_if(m_children, [](const Child& child) {
        // WNOHANG makes waitpid answer 0 for a child still running, which keeps its entry. ECHILD
        // means there is nothing left to collect, so the entry goes as well.
        const pid_t result = waitpid(child.pid, nullptr, WNOHANG);
        return result == child.pid || (result == -1 && errno == ECHILD);
    });
}
