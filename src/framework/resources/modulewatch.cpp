/*
 * Takes a snapshot of the modification times of the reloadable modules' files, then compares the
 * files with it on demand. build() lists the folder of a reloadable module through g_resources and
 * keeps the files with a positive time. findChangedModule() asks for the times again and stops at
 * the first newer one. Both read times through the same helper, so the values can be compared.
 */
#include "modulewatch.h"

#include "module.h"
#include "resourcemanager.h"

#include <framework/core/logger.h>
#include <framework/platform/platform.h>

#include <fmt/format.h>

ModuleWatch ModuleWatch::build(const std::deque<ModulePtr>& modules)
{
    ModuleWatch watch;
    for (const ModulePtr& module : modules) {
        if (!module->isReloadble())
            continue;
        WatchedModule watched{module, {}};
        for (std::string& path : g_resources.listDirectoryFiles(fmt::format("/{}", module->getName()), true, false, true)) {
            const int64_t time = modificationTime(path);
            if (time > 0)
                watched.files.push_back(std::make_shared<FileInfo>(FileInfo{std::move(path), time}));
        }
        if (watched.files.empty()) {
            g_logger.warning("ERROR: unable to find any file for module(" + module->getName() + ")");
            continue;
        }
        watch.m_modules.push_back(std::move(watched));
    }
    return watch;
}

std::weak_ptr<Module> ModuleWatch::findChangedModule() const
{
    for (const WatchedModule& watched : m_modules) {
        for (const FileInfoPtr& file : watched.files) {
            const int64_t time = modificationTime(file->path);
            if (time > file->modificationTime) {
                // Stored before returning, or the next check would report the same change again.
                file->modificationTime = time;
                return watched.module;
            }
        }
    }
    return {};
}

int64_t ModuleWatch::modificationTime(const std::string& path)
{
    return g_platform.getFileModificationTime(g_resources.getRealPath(path));
}
