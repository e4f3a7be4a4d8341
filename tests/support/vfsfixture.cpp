/*
 * Builds a scratch directory tree, points XDG_DATA_HOME into it and brings up a resource manager
 * over it, either the global one or one of its own. Paths given to the real-file helpers are
 * resolved against the scratch root, outside the manager, so tests can compare the two views.
 */
#include "vfsfixture.h"

#include "filecontents.h"

#include <framework/resources/resourcemanager.h>

#include <gtest/gtest.h>

#include <physfs.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

VfsFixture::VfsFixture(VfsManager manager)
    : m_dataHome("XDG_DATA_HOME", (m_scratch.path() / "data").string()),
      m_ownResources(manager == VfsManager::Own ? std::make_unique<ResourceManager>() : nullptr),
      m_resources(m_ownResources ? *m_ownResources : g_resources)
{
    // The marker and the write directory have to exist before the mounts below look for them.
    writeReal("work/init.lua", "-- entry");
    makeDir("write");
    m_resources.init(nullptr);
    // Thrown, not asserted: gtest fails a test whose fixture cannot be built
    // and skips its body.
    if (manager == VfsManager::Global && !(m_resources.discoverWorkDir("init.lua", {workDir()}) && m_resources.setWriteDir(writeDir()))) {
        // A constructor that throws gets no destructor call, so the manager is shut down here.
        m_resources.terminate();
        throw std::runtime_error("unable to mount the scratch work and write directories");
    }
}

VfsFixture::~VfsFixture()
{
    // Members are destroyed after this body, so the scratch folder and the environment variable
    // are still in place while the manager shuts down.
    m_resources.terminate();
    // A handle left open keeps the file system alive and spoils the tests after.
    EXPECT_FALSE(PHYSFS_isInit());
}

void VfsFixture::mountWorkAndWriteDirs()
{
    ASSERT_TRUE(m_resources.discoverWorkDir("init.lua", {workDir()}));
    ASSERT_TRUE(m_resources.setWriteDir(writeDir()));
}

std::filesystem::path VfsFixture::writeReal(std::string_view relativePath, std::string_view contents) const
{
    return m_scratch.writeFile(relativePath, contents);
}

std::string VfsFixture::readReal(std::string_view relativePath) const
{
    return readFileContents(root() / relativePath);
}

bool VfsFixture::existsReal(std::string_view relativePath) const
{
    return std::filesystem::exists(root() / relativePath);
}

void VfsFixture::makeDir(std::string_view relativePath) const
{
    std::filesystem::create_directories(root() / relativePath);
}

std::vector<std::string> VfsFixture::mounted()
{
    std::vector<std::string> paths;
    char** list = PHYSFS_getSearchPath();
    // The list from PhysicsFS ends with a null entry.
    for (char** entry = list; entry && *entry; ++entry)
        paths.emplace_back(*entry);
    PHYSFS_freeList(list);
    return paths;
}
