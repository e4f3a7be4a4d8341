#pragma once

#include <framework/resources/resourcemanager.h>

#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The program's own file system (g_resources) over a fresh folder: "work/"
// mounted as the work directory, "write/" as the write directory.
class GlobalVfsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        writeReal("work/init.lua", "-- entry");
        std::filesystem::create_directories(m_root / "write");
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.discoverWorkDir("init.lua", {(m_root / "work").string() + "/"}));
        ASSERT_TRUE(g_resources.setWriteDir((m_root / "write").string()));
    }

    void TearDown() override { g_resources.terminate(); }

    // A file of the real folder, by its path below the test's root.
    void writeReal(const std::string& relativePath, const std::string& contents) const { m_directory.writeFile(relativePath, contents); }

    std::string readReal(const std::string& relativePath) const
    {
        std::ifstream in(m_root / relativePath, std::ios::binary);
        std::ostringstream contents;
        contents << in.rdbuf();
        return contents.str();
    }

    bool existsReal(const std::string& relativePath) const { return std::filesystem::exists(m_root / relativePath); }

    TemporaryDirectory m_directory;
    const std::filesystem::path& m_root = m_directory.path();
};
