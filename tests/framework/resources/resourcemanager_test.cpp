/*
 * Checks the virtual file system against real files on disk, from choosing the work and write
 * directories through search order, packages, reading and writing to path names and listings.
 * Tests lay out a real tree with writeReal(), mount parts of it, and then compare what m_resources
 * answers for virtual paths with what readReal() and existsReal() find. A virtual path is answered
 * by the first search path that holds it, while writes go to the write directory. Where mounting
 * matters, getSearchPaths(), the manager's own record, is compared with mounted().
 */
#include "craftedzip.h"

#include <framework/core/exception.h>
#include <framework/platform/platform.h>
#include <framework/resources/resourcemanager.h>

#include <support/logcapture.h>
#include <support/scopedenvironment.h>
#include <support/scopedfilesizelimit.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The resource manager's own tests work on a fresh manager each.
class VfsTest : public testing::Test, public VfsFixture
{
protected:
    // Asks the base for a separate manager, so that mounts and callbacks set by one test do not
    // reach the next.
    VfsTest() : VfsFixture(VfsManager::Own) {}
};

// Brings a listing whose order is not promised into a fixed one, so that it can be compared with a
// literal.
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
    // The double slash comes from joining "/opt/zembra/bin/" with "/game_data/"; the expected text
    // keeps it, since the candidates are joined and not normalized.
    EXPECT_EQ(ResourceManager::workDirCandidates("/cwd/", "/opt/zembra/bin/", "zmbDravelin"),
        (std::vector<std::string>{
            "/cwd/", "/opt/zembra/bin/", "/opt/zembra/bin//game_data/", "/opt/zembra/bin/../", "/opt/zembra/bin/../share/zmbDravelin/"}));
    // Without a binary directory the other candidates are left out; joined to an empty text,
    // "/game_data/" would point at the root of the disk.
    EXPECT_EQ(ResourceManager::workDirCandidates("/cwd/", "", "zmbDravelin"), std::vector<std::string>{"/cwd/"});
}

TEST_F(VfsTest, discoveryTakesTheFirstCandidateShowingTheMarkerAndUnmountsTheOthers)
{
    makeDir("empty");
    writeReal("second/init.lua", "-- another entry");
    // Each candidate tests one step: the first does not exist, the second mounts but has no
    // marker, the third is the one to take, and the last has the marker too but comes too late.
    const std::vector<std::string> candidates{dir() + "missing/", dir() + "empty/", workDir(), dir() + "second/"};

    ASSERT_TRUE(m_resources.discoverWorkDir("init.lua", candidates));
    EXPECT_EQ(m_resources.getWorkDir(), workDir());
    EXPECT_EQ(mounted(), std::vector<std::string>{workDir()});
    // Discovery mounts the work directory without recording it as a search path; that takes a call
    // to addSearchPath().
    EXPECT_TRUE(m_resources.getSearchPaths().empty());
}

TEST_F(VfsTest, discoveryWithoutAnyMarkerFailsAndLeavesNothingMounted)
{
    makeDir("empty");
    // The empty folder can be mounted and is rejected only for lack of the marker, so it has to be
    // unmounted again.
    EXPECT_FALSE(m_resources.discoverWorkDir("init.lua", {dir() + "empty/", dir() + "missing/"}));
    EXPECT_TRUE(m_resources.getWorkDir().empty());
    EXPECT_TRUE(mounted().empty());
}

TEST_F(VfsTest, theCurrentDirectoryIsTheFirstCandidate)
{
    const ScopedCurrentDir inWork(root() / "work");
    ASSERT_TRUE(m_resources.discoverWorkDir("init.lua"));
    EXPECT_EQ(m_resources.getWorkDir(), g_platform.getCurrentDir());
    // The system reports the current directory with links resolved, so the expected path is made
    // canonical as well; joining an empty name adds the closing separator.
    EXPECT_EQ(fs::path(m_resources.getWorkDir()), fs::canonical(root() / "work") / "");
}

// ---- the write directory ----

TEST_F(VfsTest, userWriteDirLiesUnderXdgDataHome)
{
    ASSERT_TRUE(m_resources.setupUserWriteDir("zmbDravelin"));
    const std::string dataDir = (root() / "data").string();
    EXPECT_EQ(m_resources.getUserDir(), dataDir + "/zmbDravelin/");
    // The name occurs twice: the user directory is named after the application, and the write
    // directory is a folder of the same name inside it.
    EXPECT_EQ(m_resources.getWriteDir(), dataDir + "/zmbDravelin/zmbDravelin");
    // The write directory is also a search path, which is what makes written files readable again.
    EXPECT_EQ(m_resources.getSearchPaths(), std::deque<std::string>{m_resources.getWriteDir()});

    ASSERT_TRUE(m_resources.writeFileContents("/hello.txt", "hello"));
    EXPECT_EQ(readReal("data/zmbDravelin/zmbDravelin/hello.txt"), "hello");
}

TEST_F(VfsTest, userDirFollowsTheCompactNameAndFallsBackToHome)
{
    // The name is asked for on each call, so getUserDir() follows the query without any new setup.
    m_resources.setCompactNameQuery([] { return std::string("otherApp"); });
    EXPECT_EQ(m_resources.getUserDir(), (root() / "data").string() + "/otherApp/");

    const ScopedEnv home("HOME", (root() / "home").string());
    // A relative XDG_DATA_HOME counts as unset, since it would otherwise depend on the current
    // directory; both rows must end up below HOME.
    for (std::optional<std::string> xdg : {std::optional<std::string>(), std::optional<std::string>("relative/data")}) {
        SCOPED_TRACE(xdg.value_or("unset"));
        const ScopedEnv dataHomeUnset("XDG_DATA_HOME", xdg);
        EXPECT_EQ(m_resources.getUserDir(), (root() / "home").string() + "/.local/share/otherApp/");
        // Asking for the user directory also creates it, together with the folders above it.
        EXPECT_TRUE(fs::is_directory(root() / "home/.local/share/otherApp"));
    }
}

TEST_F(VfsTest, aNewWriteDirReplacesTheOldOneInTheSearchPath)
{
    makeDir("first");
    makeDir("second");
    ASSERT_TRUE(m_resources.addSearchPath(workDir(), false));
    ASSERT_TRUE(m_resources.setWriteDir(dir() + "first"));
    // The old directory has to leave the search path, or its files would go on answering reads.
    // The new one goes to the end, behind the work directory.
    ASSERT_TRUE(m_resources.setWriteDir(dir() + "second"));

    EXPECT_EQ(m_resources.getSearchPaths(), (std::deque<std::string>{workDir(), dir() + "second"}));
    EXPECT_EQ(mounted(), (std::vector<std::string>{workDir(), dir() + "second"}));
}

TEST_F(VfsTest, aRefusedWriteDirKeepsThePreviousOne)
{
    mountWorkAndWriteDirs();
    const LogCapture log;
    // A failed change must leave the old directory both set and writable, which the write below
    // confirms.
    EXPECT_FALSE(m_resources.setWriteDir(dir() + "missing"));
    EXPECT_TRUE(log.saw("Unable to set write directory '" + dir() + "missing'"));
    EXPECT_EQ(m_resources.getWriteDir(), writeDir());
    EXPECT_TRUE(m_resources.writeFileContents("/still.txt", "works"));
    EXPECT_EQ(readReal("write/still.txt"), "works");
}

// ---- search paths and packages ----

TEST_F(VfsTest, searchPathsKeepTheirOrderAndAreRecordedOnce)
{
    makeDir("a");
    makeDir("b");
    makeDir("c");
    ASSERT_TRUE(m_resources.addSearchPath(dir() + "a", false));
    ASSERT_TRUE(m_resources.addSearchPath(dir() + "b", false));
    ASSERT_TRUE(m_resources.addSearchPath(dir() + "c", true));
    // Adding a path again succeeds but does not move it: the list grows from a to a b, then to c a
    // b, and stays so although a is now asked to go to the front.
    ASSERT_TRUE(m_resources.addSearchPath(dir() + "a", true));

    const std::deque<std::string> expected{dir() + "c", dir() + "a", dir() + "b"};
    EXPECT_EQ(m_resources.getSearchPaths(), expected);
    EXPECT_EQ(mounted(), std::vector<std::string>(expected.begin(), expected.end()));

    EXPECT_TRUE(m_resources.removeSearchPath(dir() + "a"));
    EXPECT_FALSE(m_resources.removeSearchPath(dir() + "a"));
    EXPECT_EQ(m_resources.getSearchPaths(), (std::deque<std::string>{dir() + "c", dir() + "b"}));
}

TEST_F(VfsTest, aPathThatDoesNotMountAloneIsTriedUnderEachSearchPath)
{
    writeReal("base/extra/file.txt", "inside");
    ASSERT_TRUE(m_resources.addSearchPath(dir() + "base/", false));
    // "extra" names nothing by itself from the current directory, so it is tried below "base/" and
    // recorded under the full path found there.
    ASSERT_TRUE(m_resources.addSearchPath("extra", true));
    EXPECT_EQ(m_resources.getSearchPaths().front(), dir() + "base/extra");
    EXPECT_EQ(m_resources.readFileContents("/file.txt"), "inside");

    EXPECT_FALSE(m_resources.addSearchPath("nowhere", true));
    EXPECT_EQ(m_resources.getSearchPaths().size(), 2u);
}

TEST_F(VfsTest, packagesInAFolderOfTheWorkDirAreMountedFirst)
{
    // The package carries an init.lua of its own to show that it hides the one in the work
    // directory.
    writeReal("work/packages/data.zip", CraftedZip().add("packaged/hello.txt", "from the package").add("init.lua", "-- packaged").finish());
    // A file with the right ending but unusable content is logged and skipped, and must not keep
    // the other packages from being mounted.
    writeReal("work/packages/broken.zip", "this is no archive");
    writeReal("work/packages/readme.txt", "not a package");
    mountWorkAndWriteDirs();

    const LogCapture log;
    m_resources.searchAndAddPackages("/packages", ".zip");

    const std::string package = dir() + "work/packages/data.zip";
    EXPECT_EQ(m_resources.getSearchPaths().front(), package);
    EXPECT_EQ(m_resources.readFileContents("/packaged/hello.txt"), "from the package");
    EXPECT_EQ(m_resources.readFileContents("/init.lua"), "-- packaged");
    // For a packaged file the real place is the archive itself, not a folder.
    EXPECT_EQ(m_resources.getRealDir("/packaged/hello.txt"), package);
    EXPECT_TRUE(log.saw("Unable to read package '" + dir() + "work/packages/broken.zip'"));
    // Files with another ending are not even tried, so there is no failure to log for them.
    EXPECT_FALSE(log.saw("readme.txt"));
}

// ---- reading, writing, existence ----

TEST_F(VfsTest, filesWrittenAreReadBackAndTested)
{
    writeReal("work/data/things.txt", "mounted");
    mountWorkAndWriteDirs();

    // The length is given because the text holds a zero byte; built from the literal alone, the
    // string would end after "a". Reading must give back all three bytes.
    ASSERT_TRUE(m_resources.writeFileContents("/saved.txt", std::string("a\0b", 3)));
    ASSERT_TRUE(m_resources.makeDir("/made/deeper"));
    EXPECT_EQ(m_resources.readFileContents("/saved.txt"), std::string("a\0b", 3));
    EXPECT_EQ(readReal("write/saved.txt"), std::string("a\0b", 3));

    struct Case
    {
        const char* name;
        bool file;
        bool directory;
    };
    // The rows cover both mounts, and a name is either a file or a directory: "/data" answers
    // false to fileExists(), and the root itself counts as a directory.
    const Case cases[] = {
        {"/saved.txt", true, false},
        {"/data/things.txt", true, false},
        {"/data", false, true},
        {"/made/deeper", false, true},
        {"/missing.txt", false, false},
        {"/", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_resources.fileExists(c.name), c.file);
        EXPECT_EQ(m_resources.directoryExists(c.name), c.directory);
    }

    EXPECT_TRUE(m_resources.deleteFile("/saved.txt"));
    EXPECT_FALSE(m_resources.fileExists("/saved.txt"));
    EXPECT_FALSE(m_resources.deleteFile("/data/things.txt")) << "only the write directory is changed";
}

TEST_F(VfsTest, missingFilesThrowNamingTheFile)
{
    mountWorkAndWriteDirs();
    // The unary plus turns each lambda into a plain function pointer. Two lambdas have different
    // types and could not share one initializer list otherwise.
    for (auto open :
        {+[](ResourceManager& r) { r.readFileContents("/missing.txt"); }, +[](ResourceManager& r) { r.openFile("/missing.txt"); }}) {
        try {
            open(m_resources);
            ADD_FAILURE() << "no exception";
        } catch (const stdext::exception& error) {
            // Only the beginning is compared, because the reason after the colon comes from below
            // the manager and its wording may differ.
            EXPECT_TRUE(std::string_view(error.what()).starts_with("unable to open file '/missing.txt': ")) << error.what();
        }
    }
    // The missing folder is not created on the way, so opening a file for writing inside it fails.
    EXPECT_THROW(m_resources.createFile("/missing-folder/x.bin"), stdext::exception);
}

TEST_F(VfsTest, writesStayInsideTheWriteDirectory)
{
    mountWorkAndWriteDirs();
    const LogCapture log;
    EXPECT_FALSE(m_resources.writeFileContents("../escaped.txt", "x"));
    EXPECT_FALSE(m_resources.writeFileBuffer("/../../escaped.txt", reinterpret_cast<const uint8_t*>("x"), 1, true));
    EXPECT_THROW(m_resources.createFile("../escaped.bin"), stdext::exception);
    // From the write directory, one ".." leads to the test root and two lead to its parent, so
    // both places are checked.
    EXPECT_FALSE(existsReal("escaped.txt"));
    EXPECT_FALSE(fs::exists(root().parent_path() / "escaped.txt"));
    EXPECT_FALSE(log.lines().empty());

    // What scripts write "to the work directory" lands in the write directory.
    ASSERT_TRUE(m_resources.writeFileContentsToWorkDir("/modules/new/new.lua", "return 1"));
    EXPECT_FALSE(existsReal("work/modules/new/new.lua"));
    EXPECT_EQ(readReal("write/modules/new/new.lua"), "return 1");
    // The redirected write must not change the search order: the work directory still comes first.
    EXPECT_EQ(mounted().front(), workDir());
}

TEST_F(VfsTest, aShortWriteAnswersFalseAndLeavesNoFile)
{
    mountWorkAndWriteDirs();
    const LogCapture log;
    {
        // With a limit of 8 bytes the text of 29 is cut off partway. The inner scope lifts the
        // limit before the log and the disk are looked at.
        const ScopedFileSizeLimit limit(8);
        EXPECT_FALSE(m_resources.writeFileContents("/big.txt", "more data than the disk takes"));
    }
    EXPECT_TRUE(log.saw("Unable to write file '/big.txt'"));
    // The part already written is removed, so a later read cannot take a truncated file for a
    // whole one.
    EXPECT_FALSE(existsReal("write/big.txt"));
}

TEST_F(VfsTest, writeFileBufferCreatesTheFolders)
{
    mountWorkAndWriteDirs();
    const std::string data = "payload";
    // The last argument decides whether missing folders are created. The same call fails without
    // it and makes /a and /a/b with it.
    EXPECT_FALSE(m_resources.writeFileBuffer("/a/b/c.bin", reinterpret_cast<const uint8_t*>(data.data()), data.size(), false));
    ASSERT_TRUE(m_resources.writeFileBuffer("/a/b/c.bin", reinterpret_cast<const uint8_t*>(data.data()), data.size(), true));
    EXPECT_EQ(m_resources.readFileContents("/a/b/c.bin"), data);
}

TEST_F(VfsTest, readFileStreamFillsTheStreamOrMarksItsEnd)
{
    writeReal("work/text.txt", "line one\nline two");
    writeReal("work/empty.txt", "");
    mountWorkAndWriteDirs();

    std::stringstream text;
    // The stream comes in with a failure already set; getline() below works only if
    // readFileStream() clears the old state.
    text.setstate(std::ios::failbit);
    m_resources.readFileStream("/text.txt", text);
    std::string line;
    ASSERT_TRUE(std::getline(text, line));
    EXPECT_EQ(line, "line one");

    std::stringstream empty;
    m_resources.readFileStream("/empty.txt", empty);
    // Empty content sets the end mark alone: callers see that there is nothing to read, but no
    // failure.
    EXPECT_EQ(empty.rdstate(), std::ios::eofbit);

    std::stringstream strict;
    // A stream set to throw at its end does so as soon as the mark is set, and the exception
    // passes through to the caller.
    strict.exceptions(std::ios::eofbit);
    EXPECT_THROW(m_resources.readFileStream("/empty.txt", strict), std::ios::failure);
}

// ---- the downloads overlay ----

TEST_F(VfsTest, downloadsAnswerBeforeMountedFiles)
{
    writeReal("work/downloads/x.txt", "mounted x");
    writeReal("work/downloads/mounted-only.txt", "mounted only");
    writeReal("work/modules/downloads/x.txt", "module file");
    mountWorkAndWriteDirs();
    EXPECT_TRUE(m_resources.directoryExists("/downloads")) << "even before anything was downloaded";

    std::vector<std::string> asked;
    // The lookup gets the path without its "/downloads" prefix, and null means that nothing was
    // downloaded under that name.
    m_resources.setDownloadLookup([&asked](std::string_view path) -> std::shared_ptr<const std::string> {
        asked.emplace_back(path);
        return path == "/x.txt" ? std::make_shared<const std::string>("downloaded x") : nullptr;
    });

    EXPECT_EQ(m_resources.readFileContents("/downloads/x.txt"), "downloaded x");
    EXPECT_TRUE(m_resources.fileExists("/downloads/x.txt"));
    EXPECT_FALSE(m_resources.fileExists("/downloads/mounted-only.txt")) << "the download table alone decides";
    // Reading goes further than the existence test: when the lookup has no answer, the mounted
    // file of that name is read.
    EXPECT_EQ(m_resources.readFileContents("/downloads/mounted-only.txt"), "mounted only");
    // Only a path that starts with "/downloads" goes to the lookup; a folder of that name deeper
    // down is an ordinary one.
    EXPECT_EQ(m_resources.readFileContents("/modules/downloads/x.txt"), "module file");
    // Two questions for each of the two names, one from reading and one from fileExists(). The
    // path below /modules has added none.
    EXPECT_EQ(asked, (std::vector<std::string>{"/x.txt", "/x.txt", "/mounted-only.txt", "/mounted-only.txt"}));
}

// ---- paths ----

TEST_F(VfsTest, pathsResolveAgainstTheRunningScript)
{
    std::string scriptDir;
    // The query reads the variable at the time of the call, so each row changes the script folder
    // by plain assignment.
    m_resources.setSourcePathQuery([&scriptDir] { return scriptDir; });
    struct Case
    {
        const char* scriptDir;
        const char* path;
        const char* resolved;
    };
    // Double slashes are replaced in a single pass: "sub//z.png" becomes "sub/z.png", but of three
    // slashes two remain, as in "/a//b". An absolute path ignores the script folder.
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
        EXPECT_EQ(m_resources.resolvePath(c.path), c.resolved);
    }

    // Without a script engine every relative name starts at the root.
    m_resources.setSourcePathQuery({});
    EXPECT_EQ(m_resources.resolvePath("x.png"), "/x.png");
}

TEST(ResourceNames, typesAndFileNames)
{
    ResourceManager resources;
    EXPECT_EQ(resources.guessFilePath("a.zbml", "zbml"), "a.zbml");
    EXPECT_EQ(resources.guessFilePath("a", "zbml"), "a.zbml");
    EXPECT_EQ(resources.guessFilePath("/data/setup", "zbml"), "/data/setup.zbml");
    // The ending is compared with its case, so "a.ZBML" does not count as having it and gets
    // another one.
    EXPECT_EQ(resources.guessFilePath("a.ZBML", "zbml"), "a.ZBML.zbml");
    EXPECT_TRUE(resources.isFileType("x.png", "png"));
    // The dot is part of the test; ending in the same letters is not enough.
    EXPECT_FALSE(resources.isFileType("xpng", "png"));
    // The name is what follows the last separator, with all its endings kept. A backslash counts
    // as a separator too.
    EXPECT_EQ(resources.getFileName("/modules/game/x.tar.gz"), "x.tar.gz");
    EXPECT_EQ(resources.getFileName("C:\\games\\z.exe"), "z.exe");
    EXPECT_EQ(resources.getFileName("plain"), "plain");
}

TEST_F(VfsTest, realPlacesAndTimesOfFiles)
{
    const fs::path file = writeReal("work/data/x.txt", "x");
    mountWorkAndWriteDirs();
    EXPECT_EQ(m_resources.getRealDir("/data/x.txt"), workDir());
    // Asks whether both paths lead to the same file, so a different spelling of the path does not
    // matter.
    EXPECT_TRUE(fs::equivalent(m_resources.getRealPath("/data/x.txt"), file));
    EXPECT_EQ(m_resources.getRealDir("/missing"), "");
    EXPECT_EQ(m_resources.getFileTime("/data/x.txt"), g_platform.getFileModificationTime(file.string()));
    EXPECT_GT(m_resources.getFileTime("/data/x.txt"), 0);
    // Zero stands for a file that is not there, so a caller comparing times needs no separate
    // existence test.
    EXPECT_EQ(m_resources.getFileTime("/missing"), 0);
}

// ---- listings ----

TEST_F(VfsTest, listingsOfTheFileSystemAreSorted)
{
    writeReal("work/zeta.txt", "");
    writeReal("work/alpha/one.txt", "");
    writeReal("work/alpha/deep/two.txt", "");
    mountWorkAndWriteDirs();
    ASSERT_TRUE(m_resources.writeFileContents("/beta.txt", "written"));

    using List = std::list<std::string>;
    // Both mounts are merged before sorting: beta.txt lies in the write directory, yet stands
    // between names from the work directory.
    EXPECT_EQ(m_resources.listDirectoryFiles("/"), (List{"alpha", "beta.txt", "init.lua", "zeta.txt"}));
    EXPECT_EQ(m_resources.listDirectoryFiles("/", true), (List{"/alpha", "/beta.txt", "/init.lua", "/zeta.txt"}));
    EXPECT_EQ(m_resources.listDirectoryFiles("/alpha", true), (List{"/alpha/deep", "/alpha/one.txt"}));
    // A recursive listing holds files only: /alpha/deep gives way to the file inside it.
    EXPECT_EQ(m_resources.listDirectoryFiles("/alpha", true, false, true), (List{"/alpha/deep/two.txt", "/alpha/one.txt"}));
    EXPECT_EQ(m_resources.listDirectoryFiles("/", true, false, true),
        (List{"/alpha/deep/two.txt", "/alpha/one.txt", "/beta.txt", "/init.lua", "/zeta.txt"}));
    EXPECT_TRUE(m_resources.listDirectoryFiles("/missing").empty());
}

TEST_F(VfsTest, realDirectoryListingsMountTheirFolderOnce)
{
    writeReal("real/a.txt", "");
    writeReal("real/sub/b.txt", "");
    mountWorkAndWriteDirs();
    const std::string real = dir() + "real";
    const size_t pathsBefore = m_resources.getSearchPaths().size();

    EXPECT_TRUE(m_resources.getDirectoryFiles(dir() + "missing", false, false).empty());
    // A folder that does not exist must not leave an entry in the search paths.
    EXPECT_EQ(m_resources.getSearchPaths().size(), pathsBefore);

    // Without recursion the subfolder is listed as an entry of its own; the recursive calls below
    // go into it and list just files.
    EXPECT_EQ(sorted(m_resources.getDirectoryFiles(real, false, false)), (std::vector<std::string>{real + "/a.txt", real + "/sub"}));
    EXPECT_EQ(sorted(m_resources.getDirectoryFiles(real, true, true)), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(sorted(m_resources.getDirectoryFiles(real, false, true)), (std::vector<std::string>{real + "/a.txt", real + "/sub/b.txt"}));
    const size_t pathsAfterFirst = m_resources.getSearchPaths().size();
    m_resources.getDirectoryFiles(real, false, true);
    // The folders are already mounted, so listing them again must not add to the search paths.
    EXPECT_EQ(m_resources.getSearchPaths().size(), pathsAfterFirst);
    EXPECT_EQ(pathsAfterFirst, pathsBefore + 2) << "the folder and its subfolder";
    // Mounting has a lasting effect: the listed folder's files can now be read from the virtual
    // root.
    EXPECT_EQ(m_resources.readFileContents("/a.txt"), "");
}

}
