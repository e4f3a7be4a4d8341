#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The processes this program started. Only these may be ended by name: the
// program never signals a process it did not start. Children that have ended
// are collected whenever the list is used, so none lingers as a zombie.
class ChildProcesses
{
public:
    ChildProcesses() = default;
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;

    // Starts the program with exactly these arguments, each one argument of
    // the child whatever it contains; there is no shell and no quoting. A path
    // without "/" is looked up in PATH. Answers the child's id, or -1 when the
    // program could not be started.
    int spawn(const std::string& path, const std::vector<std::string>& args);

    // Ends the first running child called name (the file name it was started
    // as, or the name the system reports for it) and waits for it to go.
    bool kill(std::string_view name);

    // Waits until the child with this id has ended; answers its exit status as
    // waitpid reports it, or -1 when it is not a child of ours.
    int wait(int pid);

private:
    struct Child
    {
        int pid;
        std::string name;
    };

    void collectEnded();

    std::mutex m_mutex;
    std::vector<Child> m_children;
};
