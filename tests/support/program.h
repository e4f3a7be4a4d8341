#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ProgramRun
{
    int exitStatus = -1; // the exit code, or -1 when the program did not exit normally
    std::string output;  // what it wrote to standard output
    std::string errors;  // what it wrote to standard error
};

// The built client executable.
std::filesystem::path zembraExecutable();

// Runs a program to its end in the given working directory; arguments[0]
// becomes its program path.
ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingDirectory);
