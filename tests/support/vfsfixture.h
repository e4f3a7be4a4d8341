#pragma once

#include "scopedenvironment.h"
#include "temporarydirectory.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ResourceManager;

// Which resource manager a VfsFixture sets up.
enum class VfsManager {
    // g_resources, as the code that reaches files through it expects it:
    // the work and write directories mounted.
    Global,
    // A fresh manager of the test's own, for the manager's own tests; nothing
    // is mounted until the test asks (mountWorkAndWriteDirs).
    Own,
};

// A file system of its own over a scratch folder that holds
//   work/   the work directory, with its marker "init.lua",
//   write/  the write directory,
//   data/   the user data folder (XDG_DATA_HOME).
// Mixed into a fixture beside testing::Test (or LuaFixture), it comes up as
// the fixture is built, before SetUp, and goes after TearDown, so that the
// fixture's own state can lean on the files from start to end.
class VfsFixture
{
public:
    explicit VfsFixture(VfsManager manager = VfsManager::Global);
    ~VfsFixture();

    VfsFixture(const VfsFixture&) = delete;
    VfsFixture& operator=(const VfsFixture&) = delete;

protected:
    // Mounts "work/" as the work directory and makes "write/" the write directory.
    void mountWorkAndWriteDirs();

    // The scratch folder itself.
    const std::filesystem::path& root() const { return m_scratch.path(); }
    // The scratch folder and the directories in it as the manager names
    // them: folders to mount end with "/", the write directory does not.
    std::string dir() const { return root().string() + "/"; }
    std::string workDir() const { return dir() + "work/"; }
    std::string writeDir() const { return dir() + "write"; }

    // Files and folders of the real scratch folder, by their path below it.
    std::filesystem::path writeReal(std::string_view relativePath, std::string_view contents) const;
    std::string readReal(std::string_view relativePath) const;
    bool existsReal(std::string_view relativePath) const;
    void makeDir(std::string_view relativePath) const;

    // What the file system searches, in order.
    static std::vector<std::string> mounted();

private:
    TemporaryDirectory m_scratch;
    ScopedEnv m_dataHome;
    std::unique_ptr<ResourceManager> m_ownResources;

protected:
    ResourceManager& m_resources;
};
