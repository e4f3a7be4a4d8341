#include "clientupdate.h"

#include <framework/core/logger.h>
#include <framework/resources/resourcemanager.h>

#include <chrono>

#include <fmt/format.h>

namespace {

std::string withoutLeadingSlash(std::string path)
{
    if (path.size() > 1 && path.front() == '/')
        path.erase(0, 1);
    return path;
}

// An update writes over the work directory: it is the write directory for
// the scope's life, then the one set before (or none) again.
class WorkDirAsWriteDir
{
public:
    WorkDirAsWriteDir() : m_previousWriteDir(g_resources.getWriteDir()) { g_resources.setWriteDir(g_resources.getWorkDir()); }
    ~WorkDirAsWriteDir() { g_resources.restoreWriteDir(m_previousWriteDir); }
    WorkDirAsWriteDir(const WorkDirAsWriteDir&) = delete;
    WorkDirAsWriteDir& operator=(const WorkDirAsWriteDir&) = delete;

private:
    const std::string m_previousWriteDir;
};

bool writeDownload(const std::string& fileName, const std::string& bytes, bool createDirectory)
{
    return g_resources.writeFileBuffer(fileName, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), createDirectory);
}

void writeDownloadedFiles(const std::set<std::string>& files)
{
    const WorkDirAsWriteDir writingIntoWorkDir;
    for (const std::string& file : files) {
        const std::string path = withoutLeadingSlash(file);
        const auto download = g_resources.findDownload(path);
        if (!download) {
            g_logger.error("Cannot find file: {} in downloads", path);
            continue;
        }
        // NOTE: a file fetched in clear could have been changed on the way;
        // it stays readable under "/downloads" but never becomes program code.
        if (!g_resources.isVerifiedDownload(path)) {
            g_logger.error("Refusing to install {}: it did not come over verified TLS", path);
            continue;
        }
        // The file system refuses names that climb out of the write
        // directory, so a download lands inside the work directory or nowhere.
        if (!writeDownload(path, *download, true))
            g_logger.error("Cannot write file: {}", path);
    }
}

}

void updateClientFiles(const std::set<std::string>& files)
{
    g_logger.info("Updating client, {} files", files.size());
    writeDownloadedFiles(files);
    g_resources.addSearchPath(g_resources.getWorkDir(), true);
}

void updateClientExecutable(std::string fileName)
{
    if (fileName.size() <= 2) {
        g_logger.fatal("Invalid executable name");
        return;
    }
    fileName = withoutLeadingSlash(std::move(fileName));
    const auto download = g_resources.findDownload(fileName);
    if (!download) {
        g_logger.fatal("Cannot find executable: {} in downloads", fileName);
        return;
    }
    if (!g_resources.isVerifiedDownload(fileName)) {
        g_logger.error("Refusing to install the executable {}: it did not come over verified TLS", fileName);
        return;
    }

    const WorkDirAsWriteDir writingIntoWorkDir;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    const auto& executable = g_resources.getExecutablePath();
    const std::string newName = fmt::format("{}-{}{}", executable.stem().string(), now.count(), executable.extension().string());
    g_logger.info("Updating binary file: {}", newName);
    // A copy cut short is removed by the write (the next start would run it),
    // and the file is closed before the write directory changes back.
    if (!writeDownload(newName, *download, false))
        g_logger.error("Unable to install the new executable '{}'", newName);
}
