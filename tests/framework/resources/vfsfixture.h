#pragma once

#include <framework/resources/resourcemanager.h>

#include <support/scopedenvironment.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

#include <physfs.h>
#include <sys/resource.h>

#include <csignal>

#include <string>
#include <vector>

// A file system of its own: a scratch folder that holds a work directory
// ("work/") and the user data folder (XDG_DATA_HOME, "data/").
class VfsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scratch.writeFile("work/init.lua", "-- entry");
        resources.init(nullptr);
    }
    void TearDown() override
    {
        resources.terminate();
        // A handle left open keeps the file system alive and spoils the tests after.
        EXPECT_FALSE(PHYSFS_isInit());
    }

    // Mounts "work/" as the work directory and makes "write/" the write
    // directory.
    void mountWorkAndWriteDirs()
    {
        ASSERT_TRUE(resources.discoverWorkDir("init.lua", {workDir()}));
        std::filesystem::create_directories(scratch / "write");
        ASSERT_TRUE(resources.setWriteDir(writeDir()));
    }

    // The scratch folder as text, ending with "/".
    std::string dir() const { return scratch.path().string() + "/"; }
    std::string workDir() const { return dir() + "work/"; }
    std::string writeDir() const { return dir() + "write"; }
    void makeDir(std::string_view name) const { std::filesystem::create_directories(scratch / name); }

    // What the file system searches, in order.
    static std::vector<std::string> mounted()
    {
        std::vector<std::string> paths;
        char** list = PHYSFS_getSearchPath();
        for (char** entry = list; entry && *entry; ++entry)
            paths.emplace_back(*entry);
        PHYSFS_freeList(list);
        return paths;
    }

    // Files may grow to this many bytes while the object lives; writing
    // further fails as on a full disk.
    class ScopedFileSizeLimit
    {
    public:
        explicit ScopedFileSizeLimit(rlim_t bytes)
        {
            getrlimit(RLIMIT_FSIZE, &m_previous);
            m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = m_previous;
            limit.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        ~ScopedFileSizeLimit()
        {
            setrlimit(RLIMIT_FSIZE, &m_previous);
            std::signal(SIGXFSZ, m_previousHandler);
        }
        ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
        ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    private:
        rlimit m_previous{};
        void (*m_previousHandler)(int) = nullptr;
    };

    TemporaryDirectory scratch;
    ScopedEnv dataHome{"XDG_DATA_HOME", (scratch.path() / "data").string()};
    ResourceManager resources;
};
