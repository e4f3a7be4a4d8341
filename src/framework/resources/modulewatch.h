#pragma once

#include "declarations.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// The files that live reload follows: for each reloadable module, the files
// under the root folder named like it, with the modification time last seen.
//
// Copies share the file records, so a time stored through one copy is seen
// by all. The check runs on a pool thread, one at a time; the records have
// that one writer.
class ModuleWatch
{
public:
    struct FileInfo
    {
        std::string path;
        // As the platform reports file times.
        int64_t modificationTime = 0;
    };
    using FileInfoPtr = std::shared_ptr<FileInfo>;

    struct WatchedModule
    {
        // NOTE: weak, so that a check running on a pool thread never ends up
        // holding the last owner of a module, whose release touches Lua.
        std::weak_ptr<Module> module;
        std::vector<FileInfoPtr> files;
    };

    // Reads the files' times now; a reloadable module without a file is not
    // watched, and is reported.
    static ModuleWatch build(const std::deque<ModulePtr>& modules);

    // The first module, in watch order, with a file newer than last seen; that
    // time is stored, and later modules are left for the next check. Null when
    // nothing changed.
    std::weak_ptr<Module> findChangedModule() const;

    const std::vector<WatchedModule>& getModules() const { return m_modules; }

private:
    static int64_t modificationTime(const std::string& path);

    std::vector<WatchedModule> m_modules;
};
