/*
 * Looks beside the running executable for copies with a numeric suffix, starts the most recently
 * written one if it is newer than the executable, and deletes the rest. startNewerExecutable gets
 * its choice from findNewerExecutable, which draws its candidates from listUpdateCopies, and hands
 * it to spawn. The lookup comes before the start, so the other copies are already removed when the
 * new process begins.
 */
#include "selfupdate.h"

#include <framework/core/logger.h>

#include <algorithm>
#include <cstring>

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

bool isExecutableFile(const fs::directory_entry& entry)
{
    std::error_code error;
    return entry.is_regular_file(error) && ::access(entry.path().c_str(), X_OK) == 0;
}

std::vector<fs::path> listUpdateCopies(const fs::path& executable)
{
    const std::string executableName = executable.filename().string();
    // A bare name such as "zembra" has no parent path, so the current folder is searched for it.
    const fs::path folder = executable.has_parent_path() ? executable.parent_path() : fs::path(".");
    std::vector<fs::path> copies;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // The name is tested first, so files with other names cost no permission check.
        if (!isUpdateCopyName(it->path().filename().string(), executableName) || !isExecutableFile(*it))
            continue;
        // A link to the running executable under a copy's name is still the running executable.
        std::error_code unknown;
        // An entry that cannot be compared is skipped as well, since it might be the running
        // executable, which must be neither started anew nor deleted.
        if (fs::equivalent(it->path(), executable, unknown) || unknown)
            continue;
        copies.push_back(it->path());
    }
    if (error)
        g_logger.warning("Unable to look for a newer executable beside '{}': {}", executable.string(), error.message());
    return copies;
}

fs::file_time_type lastWriteTime(const fs::path& path)
{
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    // An unreadable time counts as the oldest possible, so a copy with a readable time can still
    // win against the executable.
    return error ? fs::file_time_type::min() : time;
}

std::optional<pid_t> spawn(const fs::path& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argumentTexts{program.string()};
    // Element 0 is the old program path; the copy's own path has taken its place. An empty list
    // has no element to skip.
    if (!arguments.empty())
        argumentTexts.insert(argumentTexts.end(), arguments.begin() + 1, arguments.end());
    // These pointers lead into argumentTexts, which must not change until the process is started.
    std::vector<char*> argv;
    for (std::string& text : argumentTexts)
        argv.push_back(text.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int result = ::posix_spawn(&pid, argumentTexts.front().c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (result != 0) {
        g_logger.error("Unable to start the newer executable '{}': {}", program.string(), std::strerror(result));
        return std::nullopt;
    }
    return pid;
}

} // namespace

bool isUpdateCopyName(std::string_view fileName, std::string_view executableName)
{
    const fs::path executable(executableName);
    const std::string stem = executable.stem().string();
    const std::string extension = executable.extension().string();
    // At least one character must stand between the hyphen and the extension: for "zembra", the 7
    // characters of "zembra-" are refused and the 8 of "zembra-1" go on. This also keeps the index
    // and the substr below within the name.
    if (fileName.size() <= stem.size() + 1 + extension.size())
        return false;
    if (!fileName.starts_with(stem) || fileName[stem.size()] != '-' || !fileName.ends_with(extension))
        return false;
    const std::string_view time = fileName.substr(stem.size() + 1, fileName.size() - stem.size() - 1 - extension.size());
    return std::all_of(time.begin(), time.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<fs::path> findNewerExecutable(const fs::path& executable)
{
    const std::vector<fs::path> copies = listUpdateCopies(executable);

    // Points into copies, so the removal loop can recognise the chosen copy by its address.
    const fs::path* newest = nullptr;
    fs::file_time_type newestTime = lastWriteTime(executable);
    for (const fs::path& copy : copies) {
        std::error_code error;
        const fs::file_time_type time = fs::last_write_time(copy, error);
        if (!error && time > newestTime) {
            newest = &copy;
            newestTime = time;
        }
    }

    // When no copy is newer, newest is null and all of them are removed. A failed removal is
    // ignored and does not change the result.
    for (const fs::path& copy : copies) {
        std::error_code ignored;
        if (&copy != newest)
            fs::remove(copy, ignored);
    }

    if (!newest)
        return std::nullopt;
    return *newest;
}

std::optional<pid_t> startNewerExecutable(const fs::path& executable, const std::vector<std::string>& arguments)
{
    const std::optional<fs::path> newer = findNewerExecutable(executable);
    if (!newer)
        return std::nullopt;
    return spawn(*newer, arguments);
}
