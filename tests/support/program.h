#pragma once

#include "temporarydirectory.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

struct ProgramRun
{
    int exitStatus = -1; // the exit code, or -1 when the program did not exit normally
    std::string output; // what it wrote to standard output
    std::string errors; // what it wrote to standard error
};

// The built client executable.
std::filesystem::path zembraExecutable();

// The program's output without the lines of the Vulkan probe, which its
// thread may write between a script's lines.
std::string withoutVulkanProbeLines(const std::string& output);

// Runs a program to its end in the given working directory; arguments[0]
// becomes its program path.
ProgramRun runProgram(
    const std::filesystem::path& program, const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory);

// A program started in the background, whose standard output the test reads
// as it comes, so that it can act once the program has reached some point.
// A program still running when the object goes is killed.
class RunningProgram
{
public:
    RunningProgram(
        const std::filesystem::path& program, const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory);
    ~RunningProgram();

    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Reads the output until it holds the text; false when the program
    // closed its output first, or gave nothing for a long while.
    bool waitForOutput(std::string_view text);
    void sendSignal(int signal);
    pid_t pid() const { return m_pid; }
    // What the program wrote so far.
    const std::string& outputSoFar() const { return m_outputText; }
    // Reads the rest of the output and waits for the program to end.
    ProgramRun finish();

private:
    enum class Read {
        Data,
        Closed,
        TimedOut,
    };

    Read readSome();

    TemporaryDirectory m_errors;
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_outputText;
};
