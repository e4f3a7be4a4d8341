// The platform services on Linux: /proc and sysinfo for the machine's
// figures, os-release and uname for the system's name, stat for file times.
#include "platform.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The kernel keeps at most this many bytes of a process's name.
constexpr size_t kSystemNameLength = 15;
// Seconds from 1601-01-01 to 1970-01-01, and file-time ticks per second.
constexpr int64_t kFileTimeEpochOffset = 11644473600;
constexpr int64_t kFileTimeTicksPerSecond = 10000000;

// A file that cannot be opened gives an empty line, just as an empty file does. Callers rely on
// this when a process ends between being listed and being read.
std::string readFirstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string trimmed(std::string_view text)
{
    // For "  x y " the first kept position is 2 and the last is 4, so three characters remain;
    // inner blanks stay. Text of blanks alone gives the empty string.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// The value of the first "key : value" line of a /proc text file.
std::string readProcField(const std::string& path, std::string_view key)
{
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        const size_t colon = line.find(':');
        // Only the first colon splits the line, so a value may contain colons itself. The key is
        // trimmed because /proc pads it with tabs before the colon.
        if (colon != std::string::npos && trimmed(std::string_view(line).substr(0, colon)) == key)
            return trimmed(std::string_view(line).substr(colon + 1));
    }
    return {};
}

// PRETTY_NAME of os-release, without its quotes.
std::string readPrettyOsName()
{
    // The second path is tried when the first file is missing or lacks the key. The first matching
    // line ends the search, even if its value is empty.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);) {
            constexpr std::string_view key = "PRETTY_NAME=";
            if (!line.starts_with(key))
                continue;
            std::string value = line.substr(key.size());
            // Quotes go only as a matching pair; the size test keeps a single quote character from
            // counting as both ends.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

bool isZombie(const std::string& pid)
{
    const std::string stat = readFirstLine("/proc/" + pid + "/stat");
    // The name stands in parentheses and may contain spaces and parentheses itself, so the last
    // one marks its end. In "42 (a) b) Z 1" the state letter follows two places after it.
    const size_t nameEnd = stat.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] == 'Z';
}

std::string commandFileName(const std::string& pid)
{
    std::ifstream file("/proc/" + pid + "/cmdline");
    std::string command;
    // Arguments in cmdline are separated by zero bytes, so this reads just the first, the command
    // as it was started.
    std::getline(file, command, '\0');
    const size_t slash = command.rfind('/');
    return slash == std::string::npos ? command : command.substr(slash + 1);
}

bool isNamed(const std::string& pid, std::string_view name)
{
    const std::string systemName = readFirstLine("/proc/" + pid + "/comm");
    // For the 16-character name "longprogramname1" the kernel keeps "longprogramname". That prefix
    // alone could belong to another program, so the file name from the command line must match in
    // full.
    if (systemName == name)
        return true;
    // A longer name was cut by the kernel; the command line tells.
    return name.size() > kSystemNameLength && systemName == name.substr(0, kSystemNameLength) && commandFileName(pid) == name;
}

}

int Platform::getProcessId()
{
    return static_cast<int>(getpid());
}

bool Platform::isProcessRunning(std::string_view name)
{
    // An unreadable process name comes back empty and would equal an empty search name.
    if (name.empty())
        return false;
    std::error_code error;
    // If /proc cannot be opened, the iterator equals the end and the answer is false.
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        // Entries with anything but digits in their name are not processes.
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A zombie has already ended and merely waits for its parent to collect it, so it does not
        // count as running.
        if (isNamed(pid, name) && !isZombie(pid))
            return true;
    }
    return false;
}

int64_t Platform::getFileModificationTime(std::string file)
{
    // The struct keyword is required because a function of the same name hides the type.
    struct stat status
    {};
    if (::stat(file.c_str(), &status) != 0)
        return 0;
    // The offset is added while still in seconds, then the sum is scaled to ticks. Unix time 0
    // gives 116444736000000000, and half a second more adds 5000000.
    return (static_cast<int64_t>(status.st_mtim.tv_sec) + kFileTimeEpochOffset) * kFileTimeTicksPerSecond + status.st_mtim.tv_nsec / 100;
}

std::string Platform::getTempPath()
{
    const char* tmpdir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, so the path has at least one character when back() reads
    // it. The closing slash lets callers append a file name directly.
    std::string path = tmpdir && *tmpdir ? tmpdir : "/tmp";
    if (path.back() != '/')
        path += '/';
    return path;
}

std::string Platform::getCurrentDir()
{
    std::error_code error;
    std::string path = fs::current_path(error).generic_string();
    if (error || path.empty())
        return {};
    // The root directory already ends in a slash and stays "/".
    if (path.back() != '/')
        path += '/';
    return path;
}

std::string Platform::getCPUName()
{
    return readProcField("/proc/cpuinfo", "model name");
}

double Platform::getTotalSystemMemory()
{
    struct sysinfo info
    {};
    if (sysinfo(&info) != 0)
        return 0;
    // totalram counts units of mem_unit bytes. Converting before the multiplication keeps the
    // product from overflowing a narrow integer type.
    return static_cast<double>(info.totalram) * info.mem_unit;
}

double Platform::getMemoryUsage()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t totalPages = 0;
    uint64_t residentPages = 0;
    // The first two fields of statm are the total and the resident size, both in pages. With pages
    // of 4096 bytes, 2560 resident pages give 10485760 bytes.
    if (!(statm >> totalPages >> residentPages))
        return 0;
    return static_cast<double>(residentPages) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

std::string Platform::getOSName()
{
    std::string name = readPrettyOsName();
    struct utsname system
    {};
    if (uname(&system) != 0)
        return name.empty() ? "Linux" : name;
    // Without a name from os-release, the kernel's own system name stands in.
    if (name.empty())
        name = system.sysname;
    return fmt::format("{} (kernel {}, {})", name, system.release, system.machine);
}
