#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

// A newer build of the program is installed by saving it beside the running
// executable under the executable's name, a hyphen and the Unix time of the
// build ("zembra-1767225600"); the next start runs the newest such copy.
// Only executable files named that way are ever run or removed: the running
// executable and every other file are left alone.

// Whether fileName is a copy of the executable named executableName: the
// executable's stem, "-", the decimal digits of a Unix time, and the
// executable's extension, all compared exactly.
bool isUpdateCopyName(std::string_view fileName, std::string_view executableName);

// The newest copy beside the executable when it is newer than the executable
// itself (by last-write time; equal times do not count). Every other copy is
// removed from the disk.
std::optional<std::filesystem::path> findNewerExecutable(const std::filesystem::path& executable);

// Runs the update check for the executable and starts the newer copy, if
// any, with the program's arguments after the program path. Gives the
// started process's id; nothing when no copy is newer or it could not be
// started, so that start-up goes on with this executable.
std::optional<pid_t> startNewerExecutable(const std::filesystem::path& executable, const std::vector<std::string>& arguments);
