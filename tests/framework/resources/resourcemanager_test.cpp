#include "craftedzip.h"
#include "vfsfixture.h"

#include <framework/core/exception.h>
#include <framework/platform/platform.h>

#include <support/logwatch.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string readReal(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template<typename Container>
std::vector<std::string> sorted(const Container& items)
{
    std::vector<std::string> result(items.begin(), items.end());
    std::sort(result.begin(), result.end());
    return result;
}

// ---- the work directory ----

TEST(WorkDirCandidates, comeInTheirOrderEachEndingWithASeparator)
{
    EXPECT_EQ(ResourceManager::workDirCandidates("/cwd/", "/opt/zembra/bin/", "zmbDravelin"),
              (std::vector<std::string>{"/cwd/", "/opt/zembra/bin/", "/opt/zembra/bin//game_data/", "/opt/zembra/bin/../",
                                        "/opt/zembra/bin/../share/zmbDravelin/"}));
    EXPECT_EQ(ResourceManager::workDirCandidates("/cwd/", "", "zmbDravelin"), std::vector<std::string>{"/cwd/"});
}

TEST_F(VfsTest, discoveryTakesTheFirstCandidateShowingTheMarkerAndUnmountsTheOthers)
{
    makeDir("empty");
    scratch.writeFile("second/init.lua", "-- another entry");
    const std::vector<std::string> candidates{dir() + "missing/", dir() + "empty/", workDir(), dir() + "second/"};

    ASSERT_TRUE(resources.discoverWorkDir("init.lua", candidates));
    EXPECT_EQ(resources.getWorkDir(), workDir());
    EXPECT_EQ(mounted(), std::vector<std::string>{workDir()});
    EXPECT_TRUE(resources.getSearchPaths().empty());
}

TEST_F(VfsTest, discoveryWithoutAnyMarkerFailsAndLeavesNothingMounted)
{
    makeDir("empty");
    EXPECT_FALSE(resources.discoverWorkDir("init.lua", {dir() + "empty/", dir() + "missing/"}));
    EXPECT_TRUE(resources.getWorkDir().empty());
    EXPECT_TRUE(mounted().empty());
}

TEST_F(VfsTest, theCurrentDirectoryIsTheFirstCandidate)
{
    const ScopedCurrentDir inWork(scratch.path() / "work");
    ASSERT_TRUE(resources.discoverWorkDir("init.lua"));
    EXPECT_EQ(resources.getWorkDir(), g_platform.getCurrentDir());
    EXPECT_EQ(fs::path(resources.getWorkDir()), fs::canonical(scratch.path() / "work") / "");
}

// ---- the write directory ----

TEST_F(VfsTest, userWriteDirLiesUnderXdgDataHome)
{
    ASSERT_TRUE(resources.setupUserWriteDir("zmbDravelin"));
    const std::string dataDir = (scratch.path() / "data").string();
    EXPECT_EQ(resources.getUserDir(), dataDir + "/zmbDravelin/");
    EXPECT_EQ(resources.getWriteDir(), dataDir + "/zmbDravelin/zmbDravelin");
    EXPECT_EQ(resources.getSearchPaths(), std::deque<std::string>{resources.getWriteDir()});

    ASSERT_TRUE(resources.writeFileContents("/hello.txt", "hello"));
    EXPECT_EQ(readReal(scratch.path() / "data/zmbDravelin/zmbDravelin/hello.txt"), "hello");
}

TEST_F(VfsTest, userDirFollowsTheCompactNameAndFallsBackToHome)
{
    resources.setCompactNameQuery([] { return std::string("otherApp"); });
    EXPECT_EQ(resources.getUserDir(), (scratch.path() / "data").string() + "/otherApp/");

    const ScopedEnv home("HOME", (scratch.path() / "home").string());
    for (std::optional<std::string> xdg : {std::optional<std::string>(), std::optional<std::string>("relative/data")}) {
        SCOPED_TRACE(xdg.value_or("unset"));
        const ScopedEnv dataHomeUnset("XDG_DATA_HOME", xdg);
        EXPECT_EQ(resources.getUserDir(), (scratch.path() / "home").string() + "/.local/share/otherApp/");
        EXPECT_TRUE(fs::is_directory(scratch.path() / "home/.local/share/otherApp"));
    }
}

TEST_F(VfsTest, aNewWriteDirReplacesTheOldOneInTheSearchPath)
{
    makeDir("first");
    makeDir("second");
    ASSERT_TRUE(resources.addSearchPath(workDir(), false));
    ASSERT_TRUE(resources.setWriteDir(dir() + "first"));
    ASSERT_TRUE(resources.setWriteDir(dir() + "second"));

    EXPECT_EQ(resources.getSearchPaths(), (std::deque<std::string>{workDir(), dir() + "second"}));
    EXPECT_EQ(mounted(), (std::vector<std::string>{workDir(), dir() + "second"}));
}

TEST_F(VfsTest, aRefusedWriteDirKeepsThePreviousOne)
{
    mountWorkAndWriteDirs();
    const LogWatch log;
    EXPECT_FALSE(resources.setWriteDir(dir() + "missing"));
    EXPECT_TRUE(log.saw("Unable to set write directory '" + dir() + "missing'"));
    EXPECT_EQ(resources.getWriteDir(), writeDir());
    EXPECT_TRUE(resources.writeFileContents("/still.txt", "works"));
    EXPECT_EQ(readReal(scratch.path() / "write/still.txt"), "works");
}

// ---- search paths and packages ----

TEST_F(VfsTest, searchPathsKeepTheirOrderAndAreRecordedOnce)
{
    makeDir("a");
    makeDir("b");
    makeDir("c");
    ASSERT_TRUE(resources.addSearchPath(dir() + "a", false));
    ASSERT_TRUE(resources.addSearchPath(dir() + "b", false));
    ASSERT_TRUE(resources.addSearchPath(dir() + "c", true));
    ASSERT_TRUE(resources.addSearchPath(dir() + "a", true));

    const std::deque<std::string> expected{dir() + "c", dir() + "a", dir() + "b"};
    EXPECT_EQ(resources.getSearchPaths(), expected);
    EXPECT_EQ(mounted(), std::vector<std::string>(expected.begin(), expected.end()));

    EXPECT_TRUE(resources.removeSearchPath(dir() + "a"));
    EXPECT_FALSE(resources.removeSearchPath(dir() + "a"));
    EXPECT_EQ(resources.getSearchPaths(), (std::deque<std::string>{dir() + "c", dir() + "b"}));
}

TEST_F(VfsTest, aPathThatDoesNotMountAloneIsTriedUnderEachSearchPath)
{
    scratch.writeFile("base/extra/file.txt", "inside");
    ASSERT_TRUE(resources.addSearchPath(dir() + "base/", false));
    ASSERT_TRUE(resources.addSearchPath("extra", true));
    EXPECT_EQ(resources.getSearchPaths().front(), dir() + "base/extra");
    EXPECT_EQ(resources.readFileContents("/file.txt"), "inside");

    EXPECT_FALSE(resources.addSearchPath("nowhere", true));
    EXPECT_EQ(resources.getSearchPaths().size(), 2u);
}

TEST_F(VfsTest, packagesInAFolderOfTheWorkDirAreMountedFirst)
{
    scratch.writeFile("work/packages/data.zip", CraftedZip().add("packaged/hello.txt", "from the package").add("init.lua", "-- packaged").finish());
    scratch.writeFile("work/packages/broken.zip", "this is no archive");
    scratch.writeFile("work/packages/readme.txt", "not a package");
    mountWorkAndWriteDirs();

    const LogWatch log;
    resources.searchAndAddPackages("/packages", ".zip");

    const std::string package = dir() + "work/packages/data.zip";
    EXPECT_EQ(resources.getSearchPaths().front(), package);
    EXPECT_EQ(resources.readFileContents("/packaged/hello.txt"), "from the package");
    EXPECT_EQ(resources.readFileContents("/init.lua"), "-- packaged");
    EXPECT_EQ(resources.getRealDir("/packaged/hello.txt"), package);
    EXPECT_TRUE(log.saw("Unable to read package '" + dir() + "work/packages/broken.zip'"));
    EXPECT_FALSE(log.saw("readme.txt"));
}

// ---- reading, writing, existence ----

TEST_F(VfsTest, filesWrittenAreReadBackAndTested)
{
    scratch.writeFile("work/data/things.txt", "mounted");
    mountWorkAndWriteDirs();

    ASSERT_TRUE(resources.writeFileContents("/saved.txt", std::string("a\0b", 3)));
    ASSERT_TRUE(resources.makeDir("/made/deeper"));
    EXPECT_EQ(resources.readFileContents("/saved.txt"), std::string("a\0b", 3));
    EXPECT_EQ(readReal(scratch.path() / "write/saved.txt"), std::string("a\0b", 3));

    struct Case
    {
        const char* name;
        bool file;
        bool directory;
    };
    const Case cases[] = {
        {"/saved.txt", true, false},      {"/data/things.txt", true, false}, {"/data", false, true},
        {"/made/deeper", false, true},    {"/missing.txt", false, false},    {"/", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resources.fileExists(c.name), c.file);
        EXPECT_EQ(resources.directoryExists(c.name), c.directory);
    }

    EXPECT_TRUE(resources.deleteFile("/saved.txt"));
    EXPECT_FALSE(resources.fileExists("/saved.txt"));
    EXPECT_FALSE(resources.deleteFile("/data/things.txt")) << "only the write directory is changed";
}

TEST_F(VfsTest, missingFilesThrowNamingTheFile)
{
    mountWorkAndWriteDirs();
    for (auto open : {+[](ResourceManager& r) { r.readFileContents("/missing.txt"); }, +[](ResourceManager& r) { r.openFile("/missing.txt"); }}) {
        try {
            open(resources);
            ADD_FAILURE() << "no exception";
        } catch (const stdext::exception& error) {
            EXPECT_TRUE(std::string_view(error.what()).starts_with("unable to open file '/missing.txt': ")) << error.what();
        }
    }
    EXPECT_THROW(resources.createFile("/missing-folder/x.bin"), stdext::exception);
}

TEST_F(VfsTest, writesStayInsideTheWriteDirectory)
{
    mountWorkAndWriteDirs();
    const LogWatch log;
    EXPECT_FALSE(resources.writeFileContents("../escaped.txt", "x"));
    EXPECT_FALSE(resources.writeFileBuffer("/../../escaped.txt", reinterpret_cast<const uint8_t*>("x"), 1, true));
    EXPECT_THROW(resources.createFile("../escaped.bin"), stdext::exception);
    EXPECT_FALSE(fs::exists(scratch.path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(scratch.path().parent_path() / "escaped.txt"));
    EXPECT_FALSE(log.lines().empty());

    // What scripts write "to the work directory" lands in the write directory.
    ASSERT_TRUE(resources.writeFileContentsToWorkDir("/modules/new/new.lua", "return 1"));
    EXPECT_FALSE(fs::exists(scratch.path() / "work/modules/new/new.lua"));
    EXPECT_EQ(readReal(scratch.path() / "write/modules/new/new.lua"), "return 1");
    EXPECT_EQ(mounted().front(), workDir());
}

TEST_F(VfsTest, aShortWriteAnswersFalseAndLeavesNoFile)
{
    mountWorkAndWriteDirs();
    const LogWatch log;
    {
        const ScopedFileSizeLimit limit(8);
        EXPECT_FALSE(resources.writeFileContents("/big.txt", "more data than the disk takes"));
    }
    EXPECT_TRUE(log.saw("Unable to write file '/big.txt'"));
    EXPECT_FALSE(fs::exists(scratch.path() / "write/big.txt"));
}

TEST_F(VfsTest, writeFileBufferCreatesTheFolders)
{
    mountWorkAndWriteDirs();
    const std::string data = "payload";
    EXPECT_FALSE(resources.writeFileBuffer("/a/b/c.bin", reinterpret_cast<const uint8_t*>(data.data()), data.size(), false));
    ASSERT_TRUE(resources.writeFileBuffer("/a/b/c.bin", reinterpret_cast<const uint8_t*>(data.data()), data.size(), true));
    EXPECT_EQ(resources.readFileContents("/a/b/c.bin"), data);
}

TEST_F(VfsTest, readFileStreamFillsTheStreamOrMarksItsEnd)
{
    scratch.writeFile("work/text.txt", "line one\nline two");
    scratch.writeFile("work/empty.txt", "");
    mountWorkAndWriteDirs();

    std::stringstream text;
    text.setstate(std::ios::failbit);
    resources.readFileStream("/text.txt", text);
    std::string line;
    ASSERT_TRUE(std::getline(text, line));
    EXPECT_EQ(line, "line one");

    std::stringstream empty;
    resources.readFileStream("/empty.txt", empty);
    EXPECT_EQ(empty.rdstate(), std::ios::eofbit);

    std::stringstream strict;
    strict.exceptions(std::ios::eofbit);
    EXPECT_THROW(resources.readFileStream("/empty.txt", strict), std::ios::failure);
}

// ---- the downloads overlay ----

TEST_F(VfsTest, downloadsAnswerBeforeMountedFiles)
{
    scratch.writeFile("work/downloads/x.txt", "mounted x");
    scratch.writeFile("work/downloads/mounted-only.txt", "mounted only");
    scratch.writeFile("work/modules/downloads/x.txt", "module file");
    mountWorkAndWriteDirs();
    EXPECT_TRUE(resources.directoryExists("/downloads")) << "even before anything was downloaded";

    std::vector<std::string> asked;
    resources.setDownloadLookup([&asked](std::string_view path) -> std::shared_ptr<const std::string> {
        asked.emplace_back(path);
        return path == "/x.txt" ? std::make_shared<const std::string>("downloaded x") : nullptr;
    });

    EXPECT_EQ(resources.readFileContents("/downloads/x.txt"), "downloaded x");
    EXPECT_TRUE(resources.fileExists("/downloads/x.txt"));
    EXPECT_FALSE(resources.fileExists("/downloads/mounted-only.txt")) << "the download table alone decides";
    EXPECT_EQ(resources.readFileContents("/downloads/mounted-only.txt"), "mounted only");
    EXPECT_EQ(resources.readFileContents("/modules/downloads/x.txt"), "module file");
    EXPECT_EQ(asked, (std::vector<std::string>{"/x.txt", "/x.txt", "/mounted-only.txt", "/mounted-only.txt"}));
}

// ---- paths ----

TEST_F(VfsTest, pathsResolveAgainstTheRunningScript)
{
    std::string scriptDir;
    resources.setSourcePathQuery([&scriptDir] { return scriptDir; });
    struct Case
    {
        const char* scriptDir;
        const char* path;
        const char* resolved;
    };
    const Case cases[] = {
        {"/modules/game", "x.png", "/modules/game/x.png"},
        {"", "x.png", "/x.png"},
        {"/modules/game", "/abs/y.png", "/abs/y.png"},
        {"", "/a///b", "/a//b"},
        {"/modules/game", "sub//z.png", "/modules/game/sub/z.png"},
        {"", "", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scriptDir) + " + " + c.path);
        scriptDir = c.scriptDir;
        EXPECT_EQ(resources.resolvePath(c.path), c.resolved);
    }

    // Without a script engine every relative name starts at the root.
    resources.setSourcePathQuery({});
    EXPECT_EQ(resources.resolvePath("x.png"), "/x.png");
}

TEST(ResourceNames, typesAndFileNames)
{
    ResourceManager resources;
    EXPECT_EQ(resources.guessFilePath("a.zbml", "zbml"), "a.zbml");
    EXPECT_EQ(resources.guessFilePath("a", "zbml"), "a.zbml");
    EXPECT_EQ(resources.guessFilePath("/data/setup", "zbml"), "/data/setup.zbml");
    EXPECT_EQ(resources.guessFilePath("a.ZBML", "zbml"), "a.ZBML.zbml");
    EXPECT_TRUE(resources.isFileType("x.png", "png"));
    EXPECT_FALSE(resources.isFileType("xpng", "png"));
    EXPECT_EQ(resources.getFileName("/modules/game/x.tar.gz"), "x.tar.gz");
    EXPECT_EQ(resources.getFileName("C:\\games\\z.exe"), "z.exe");
    EXPECT_EQ(resources.getFileName("plain"), "plain");
}

TEST_F(VfsTest, realPlacesAndTimesOfFiles)
{
    const fs::path file = scratch.writeFile("work/data/x.txt", "x");
    mountWorkAndWriteDirs();
    EXPECT_EQ(resources.getRealDir("/data/x.txt"), workDir());
    EXPECT_TRUE(fs::equivalent(resources.getRealPath("/data/x.txt"), file));
    EXPECT_EQ(resources.getRealDir("/missing"), "");
    EXPECT_EQ(resources.getFileTime("/data/x.txt"), g_platform.getFileModificationTime(file.string()));
    EXPECT_GT(resources.getFileTime("/data/x.txt"), 0);
    EXPECT_EQ(resources.getFileTime("/missing"), 0);
}

// ---- listings ----

TEST_F(VfsTest, listingsOfTheFileSystemAreSorted)
{
    scratch.writeFile("work/zeta.txt", "");
    scratch.writeFile("work/alpha/one.txt", "");
    scratch.writeFile("work/alpha/deep/two.txt", "");
    mountWorkAndWriteDirs();
    ASSERT_TRUE(resources.writeFileContents("/beta.txt", "written"));

    using List = std::list<std::string>;
    EXPECT_EQ(resources.listDirectoryFiles("/"), (List{"alpha", "beta.txt", "init.lua", "zeta.txt"}));
    EXPECT_EQ(resources.listDirectoryFiles("/", true), (List{"/alpha", "/beta.txt", "/init.lua", "/zeta.txt"}));
    EXPECT_EQ(resources.listDirectoryFiles("/alpha", true), (List{"/alpha/deep", "/alpha/one.txt"}));
    EXPECT_EQ(resources.listDirectoryFiles("/alpha", true, false, true), (List{"/alpha/deep/two.txt", "/alpha/one.txt"}));
    EXPECT_EQ(resources.listDirectoryFiles("/", true, false, true),
              (List{"/alpha/deep/two.txt", "/alpha/one.txt", "/beta.txt", "/init.lua", "/zeta.txt"}));
    EXPECT_TRUE(resources.listDirectoryFiles("/missing").empty());
}

TEST_F(VfsTest, realDirectoryListingsMountTheirFolderOnce)
{
    scratch.writeFile("real/a.txt", "");
    scratch.writeFile("real/sub/b.txt", "");
    mountWorkAndWriteDirs();
    const std::string real = dir() + "real";
    const size_t pathsBefore = resources.getSearchPaths().size();

    EXPECT_TRUE(resources.getDirectoryFiles(dir() + "missing", false, false).empty());
    EXPECT_EQ(resources.getSearchPaths().size(), pathsBefore);

    EXPECT_EQ(sorted(resources.getDirectoryFiles(real, false, false)), (std::vector<std::string>{real + "/a.txt", real + "/sub"}));
    EXPECT_EQ(sorted(resources.getDirectoryFiles(real, true, true)), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(sorted(resources.getDirectoryFiles(real, false, true)),
              (std::vector<std::string>{real + "/a.txt", real + "/sub/b.txt"}));
    const size_t pathsAfterFirst = resources.getSearchPaths().size();
    resources.getDirectoryFiles(real, false, true);
    EXPECT_EQ(resources.getSearchPaths().size(), pathsAfterFirst);
    EXPECT_EQ(pathsAfterFirst, pathsBefore + 2) << "the folder and its subfolder";
    EXPECT_EQ(resources.readFileContents("/a.txt"), "");
}

}
