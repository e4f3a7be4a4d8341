#include "scriptvfstest.h"

#include <support/logcapture.h>

namespace {

using ResourcesApiTest = ScriptVfsTest;

// For its scope, the downloads a test makes up stand for ones that came
// over verified TLS; the program's own query comes back after.
class TrustedDownloads
{
public:
    TrustedDownloads() : m_previous(g_resources.getDownloadOriginQuery())
    {
        g_resources.setDownloadOriginQuery([](std::string_view) { return true; });
    }
    ~TrustedDownloads() { g_resources.setDownloadOriginQuery(m_previous); }
    TrustedDownloads(const TrustedDownloads&) = delete;
    TrustedDownloads& operator=(const TrustedDownloads&) = delete;

private:
    const ResourceManager::DownloadOriginQuery m_previous;
};

TEST_F(ResourcesApiTest, FilesReadAndWrittenFromAScript)
{
    writeReal("work/data/notes.txt", std::string("one\0two", 7));
    EXPECT_EQ(text("#g_resources.readFileContents('/data/notes.txt')"), "7");
    EXPECT_EQ(text("g_resources.fileExists('/data/notes.txt') and g_resources.directoryExists('/data')"), "true");
    EXPECT_EQ(text("table.concat(g_resources.listDirectoryFiles('/data'), ',')"), "notes.txt");
    EXPECT_EQ(text("g_resources.getFileName('/data/notes.txt') .. ' ' .. g_resources.guessFilePath('/a', 'lua')"), "notes.txt /a.lua");

    run("assert(g_resources.writeFileContents('/saved.txt', 'kept'))\n"
        "assert(g_resources.makeDir('/made'))");
    EXPECT_EQ(readReal("write/saved.txt"), "kept");
    EXPECT_TRUE(existsReal("write/made"));
    EXPECT_EQ(text("g_resources.readFileContents('/saved.txt')"), "kept");
    EXPECT_EQ(text("g_resources.deleteFile('/saved.txt')"), "true");
    EXPECT_FALSE(existsReal("write/saved.txt"));

    // The search paths are a copy: changing them changes nothing.
    run("paths = g_resources.getSearchPaths()\n"
        "paths[1] = 'elsewhere'");
    EXPECT_EQ(text("g_resources.getSearchPaths()[1] ~= 'elsewhere' and #paths == #g_resources.getSearchPaths()"), "true");
    EXPECT_NE(errorOf("g_resources.readFileContents('/missing.txt')").find("unable to open file '/missing.txt'"), std::string::npos);
}

// Every path a script writes, removes or makes stays inside the write
// directory, whatever the name climbs to.
TEST_F(ResourcesApiTest, WritesStayInsideTheWriteDirectory)
{
    writeReal("work/victim.txt", "mine");
    const char* const refused[] = {
        "g_resources.writeFileContents('../escaped.txt', 'x')",
        "g_resources.writeFileContents('/../escaped.txt', 'x')",
        "g_resources.writeFileContentsToWorkDir('/../escaped.txt', 'x')",
        "g_resources.writeFileContentsToWorkDir('/sub/../../escaped.txt', 'x')",
        "g_resources.makeDir('/../escaped.txt')",
        "g_resources.deleteFile('/../work/victim.txt')",
        "g_resources.deleteFile('/victim.txt')",
    };
    for (const char* call : refused) {
        SCOPED_TRACE(call);
        EXPECT_EQ(text(call), "false");
    }
    EXPECT_FALSE(existsReal("escaped.txt"));
    EXPECT_EQ(readReal("work/victim.txt"), "mine");
}

TEST_F(ResourcesApiTest, ArchivesPackAndUnpackInMemory)
{
    run("archive = g_resources.createArchive({['a.txt'] = 'A', ['d/b.txt'] = 'B\\0b', [1] = 'one'})\n"
        "files = g_resources.decompressArchive(archive)");
    EXPECT_EQ(text("archive:sub(1, 2)"), "PK");
    EXPECT_EQ(text("files['/a.txt'] .. #files['/d/b.txt'] .. files['/1']"), "A3one");

    // The same archive as a file of the virtual file system.
    run("assert(g_resources.writeFileContents('/pack.zip', archive))");
    EXPECT_EQ(text("g_resources.decompressArchive('/pack.zip')['/a.txt']"), "A");
    EXPECT_NE(errorOf("g_resources.createArchive('x')").find("attempt to cast a 'string' lua value"), std::string::npos);
}

// Names that would leave the folder an archive is unpacked into are refused
// both ways, and an archive that holds one gives nothing at all.
TEST_F(ResourcesApiTest, ArchiveNamesThatClimbOrAreAbsoluteAreRefused)
{
    const LogCapture log;
    EXPECT_EQ(text("g_resources.createArchive({['../evil.txt'] = 'x'})"), "");
    EXPECT_EQ(text("g_resources.createArchive({['/abs/evil.txt'] = 'x'})"), "");
    EXPECT_TRUE(log.saw("createArchive: invalid entry name '../evil.txt'"));

    struct Case
    {
        const char* name;
        const char* craftedFrom;
        const char* craftedTo;
    };
    for (const Case& row : {Case{"climbing", "aa/evil.txt", "../evil.txt"}, Case{"absolute", "xevil.txt", "/evil.txt"}}) {
        SCOPED_TRACE(row.name);
        // The name is patched in place (same length) where it stands in the
        // local header and in the central directory.
        run(std::string("local archive = g_resources.createArchive({['") + row.craftedFrom +
            "'] = 'x', ['good.txt'] = 'ok'})\n"
            "crafted = archive:gsub('" +
            row.craftedFrom + "', '" + row.craftedTo + "')");
        EXPECT_EQ(text("next(g_resources.decompressArchive(crafted))"), "nil");
    }
    EXPECT_TRUE(log.saw("decompressArchive: unsafe entry name"));
}

TEST_F(ResourcesApiTest, ChecksumsAreCrc32InHex)
{
    writeReal("work/abc.txt", "abc");
    EXPECT_EQ(text("g_resources.fileChecksum('/abc.txt')"), "352441c2");
    // Remembered for the run, even when the file changes.
    writeReal("work/abc.txt", "changed");
    EXPECT_EQ(text("g_resources.fileChecksum('/abc.txt')"), "352441c2");
    EXPECT_EQ(text("g_resources.fileChecksum('/missing.txt')"), "");
    EXPECT_EQ(text("g_resources.filesChecksums()['/init.lua'] ~= nil"), "true");
    EXPECT_EQ(text("g_resources.filesChecksums()['/abc.txt'] ~= '352441c2'"), "true");
}

TEST_F(ResourcesApiTest, UpdatesWriteDownloadsIntoTheWorkDirectory)
{
    const TrustedDownloads trusted;
    g_resources.setDownloadLookup([](std::string_view path) -> std::shared_ptr<const std::string> {
        if (path == "new.lua" || path == "sub/more.lua")
            return std::make_shared<const std::string>("-- " + std::string(path));
        if (path == "../escape.lua")
            return std::make_shared<const std::string>("-- escape");
        return nullptr;
    });
    const LogCapture log;
    run("g_resources.updateFiles({'/new.lua', 'sub/more.lua', 'absent.lua', 'new.lua', '../escape.lua'})");
    g_resources.setDownloadLookup({});

    EXPECT_EQ(readReal("work/new.lua"), "-- new.lua");
    EXPECT_EQ(readReal("work/sub/more.lua"), "-- sub/more.lua");
    EXPECT_FALSE(existsReal("escape.lua"));
    EXPECT_TRUE(log.saw("Updating client, 5 files"));
    EXPECT_TRUE(log.saw("Cannot find file: absent.lua in downloads"));
    EXPECT_TRUE(log.saw("Cannot write file: ../escape.lua"));
    // Writes go to the write directory again, and the work directory is searched again.
    EXPECT_EQ(text("g_resources.getWriteDir() == '" + writeDir() + "'"), "true");
    EXPECT_EQ(text("g_resources.readFileContents('/new.lua')"), "-- new.lua");
}

TEST_F(ResourcesApiTest, UpdateFilesTakesTheTableValuesAsASet)
{
    const LogCapture log;
    run("g_resources.updateFiles({'a', 'b', 'a'})");
    EXPECT_TRUE(log.saw("Updating client, 2 files"));
    run("g_resources.updateFiles({x = 'c'})");
    EXPECT_TRUE(log.saw("Cannot find file: c in downloads"));
    EXPECT_NE(errorOf("g_resources.updateFiles(nil)").find("attempt to cast a 'nil' lua value"), std::string::npos);
}

// The new executable waits beside the files under a new name until the
// next start; a bad name or a missing download ends the program.
TEST_F(ResourcesApiTest, UpdateExecutableStoresTheDownloadUnderANewName)
{
    const std::filesystem::path running = g_resources.getExecutablePath();
    g_resources.setExecutablePath("/opt/zembra/zembra.bin");
    const TrustedDownloads trusted;
    g_resources.setDownloadLookup([](std::string_view path) -> std::shared_ptr<const std::string> {
        return path == "bin/zembra" ? std::make_shared<const std::string>("new build") : nullptr;
    });
    run("g_resources.updateExecutable('/bin/zembra')");

    std::vector<std::string> stored;
    for (const auto& entry : std::filesystem::directory_iterator(root() / "work"))
        if (entry.path().filename().string().starts_with("zembra-"))
            stored.push_back(entry.path().filename().string());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].ends_with(".bin")) << stored[0];
    EXPECT_EQ(readReal("work/" + stored[0]), "new build");
    EXPECT_EQ(g_resources.getWriteDir(), writeDir());

    EXPECT_DEATH(run("g_resources.updateExecutable('/a')"), "Invalid executable name");
    EXPECT_DEATH(run("g_resources.updateExecutable('/bin/other')"), "Cannot find executable: bin/other in downloads");
    g_resources.setDownloadLookup({});
    g_resources.setExecutablePath(running);
}

// An update run before any write directory was set leaves none behind: the
// work directory must not stay open to every later write.
TEST_F(ResourcesApiTest, UpdateWithoutAWriteDirectoryLeavesNone)
{
    g_resources.terminate();
    g_resources.init(nullptr);
    ASSERT_TRUE(g_resources.discoverWorkDir("init.lua", {workDir()}));
    const TrustedDownloads trusted;
    g_resources.setDownloadLookup([](std::string_view) { return std::make_shared<const std::string>("-- new"); });
    run("g_resources.updateFiles({'new.lua'})");
    g_resources.setDownloadLookup({});

    EXPECT_EQ(readReal("work/new.lua"), "-- new");
    EXPECT_EQ(text("g_resources.getWriteDir()"), "");
    EXPECT_EQ(text("g_resources.writeFileContents('/later.lua', 'x')"), "false");
    EXPECT_FALSE(existsReal("work/later.lua"));
    EXPECT_EQ(text("g_resources.readFileContents('/init.lua')"), "-- entry");
}

}
