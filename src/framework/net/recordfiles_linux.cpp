#include "recordfiles.h"

#include <framework/core/logger.h>
#include <framework/resources/resourcemanager.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kFolder = "records";
constexpr mode_t kOwnerOnlyFolder = S_IRWXU;
constexpr mode_t kOwnerOnlyFile = S_IRUSR | S_IWUSR;

bool isPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}

namespace RecordFiles {

std::optional<std::filesystem::path> pathOf(std::string_view name)
{
    if (!isPlainFileName(name)) {
        g_logger.error("Invalid record name '{}': a record is named by a plain file name, without folders", name);
        return std::nullopt;
    }
    const std::string& writeDir = g_resources.getWriteDir();
    if (writeDir.empty()) {
        g_logger.error("Unable to keep record '{}': there is no write directory", name);
        return std::nullopt;
    }
    return std::filesystem::path(writeDir) / kFolder / name;
}

File create(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.parent_path();
    if (::mkdir(folder.c_str(), kOwnerOnlyFolder) != 0 && errno != EEXIST) {
        g_logger.error("Unable to make the records folder '{}': {}", folder.string(), std::strerror(errno));
        return nullptr;
    }
    // O_NOFOLLOW: a link planted in the folder would send the record elsewhere.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kOwnerOnlyFile);
    if (fd < 0) {
        g_logger.error("Unable to write record '{}': {}", path.string(), std::strerror(errno));
        return nullptr;
    }
    // An older record keeps the permissions it was made with.
    if (::fchmod(fd, kOwnerOnlyFile) != 0)
        g_logger.warning("Unable to make record '{}' private: {}", path.string(), std::strerror(errno));
    std::FILE* file = ::fdopen(fd, "w");
    if (!file) {
        g_logger.error("Unable to write record '{}': {}", path.string(), std::strerror(errno));
        ::close(fd);
    }
    return File(file);
}

}
