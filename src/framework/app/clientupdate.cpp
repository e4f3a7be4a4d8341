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

}

void updateClientFiles(const std::set<std::string>& files)
{
    g_logger.info("Updating client, {} files", files.size());
    const std::string previousWriteDir = g_resources.getWriteDir();
    g_resources.setWriteDir(g_resources.getWorkDir());
    for (const std::string& file : files) {
        const std::string path = withoutLeadingSlash(file);
        const auto download = g_resources.findDownload(path);
        if (!download) {
            g_logger.error("Cannot find file: {} in downloads", path);
            continue;
        }
        // The file system refuses names that climb out of the write
        // directory, so a download lands inside the work directory or nowhere.
        if (!g_resources.writeFileBuffer(path, reinterpret_cast<const uint8_t*>(download->data()), download->size(), true))
            g_logger.error("Cannot write file: {}", path);
    }
    g_resources.restoreWriteDir(previousWriteDir);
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

    const std::string previousWriteDir = g_resources.getWriteDir();
    g_resources.setWriteDir(g_resources.getWorkDir());
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    const auto& executable = g_resources.getExecutablePath();
    const std::string newName = fmt::format("{}-{}{}", executable.stem().string(), now.count(), executable.extension().string());
    g_logger.info("Updating binary file: {}", newName);
    // A copy cut short is removed by the write (the next start would run it),
    // and the file is closed before the write directory changes back.
    if (!g_resources.writeFileBuffer(newName, reinterpret_cast<const uint8_t*>(download->data()), download->size()))
        g_logger.error("Unable to install the new executable '{}'", newName);
    g_resources.restoreWriteDir(previousWriteDir);
}
