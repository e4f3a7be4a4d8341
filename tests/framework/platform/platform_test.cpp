/*
 * Exercises the platform layer against the running Linux system: real child processes, real files
 * in temporary directories, and the machine's own figures. Opening is the exception, as a
 * recording opener takes the place of the desktop's. Most of the tests share g_platform, so the
 * fixtures set its opener or write root before a test and clear them afterwards. Delayed openings
 * also need the dispatcher initialised and polled, with the clock set by hand.
 */
#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/platform/platform.h>

#include <support/scopedenvironment.h>
#include <support/temporarydirectory.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Reads through the standard library rather than g_platform, so the check does not rest on the
// code under test. A file that cannot be opened reads as empty.
std::string readReal(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything a reader gets from a FIFO until its writer closes it.
std::string drainFifo(const fs::path& fifo)
{
    // Opening blocks until a writer has the FIFO open, which is how the test waits for its child
    // without sleeping. The reads then end with 0 once the last writer closes.
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    std::string data;
    char buffer[256];
    for (ssize_t count; fd >= 0 && (count = ::read(fd, buffer, sizeof(buffer))) > 0;)
        data.append(buffer, static_cast<size_t>(count));
    if (fd >= 0)
        ::close(fd);
    return data;
}

fs::path makeDir(const fs::path& dir)
{
    fs::create_directories(dir);
    return dir;
}

// ---- processes ----

TEST(PlatformProcesses, argumentsReachTheChildExactlyAsGiven)
{
    const TemporaryDirectory scratch;
    const fs::path fifo = scratch.path() / "arguments";
    // The FIFO must exist before the child starts, or the shell's redirection would create a plain
    // file under that name.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    const std::vector<std::string> awkward{"two words", "\"quoted\"", "-x", "--help", "it's", "", "$HOME", "back\\slash", "new\nline", "*"};
    // The shell only relays: each argument is written back with a zero byte after it.
    std::vector<std::string> args{"-c", "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0\"", fifo.string()};
    // After -c and the script, the shell takes the next argument as $0, here the FIFO's path, and
    // the rest as "$@". The awkward arguments therefore come back without the path among them.
    args.insert(args.end(), awkward.begin(), awkward.end());
    ASSERT_TRUE(g_platform.spawnProcess("/bin/sh", args));

    std::string expected;
    // The zero byte keeps the boundaries visible: an empty argument is a lone zero, and a newline
    // inside one does not split it.
    for (const std::string& arg : awkward)
        expected += arg + '\0';
    EXPECT_EQ(drainFifo(fifo), expected);
}

TEST(PlatformProcesses, aMissingProgramIsNotStarted)
{
    // One program is given by path and one by bare name; the caller must learn of both failures
    // from the return value.
    EXPECT_FALSE(g_platform.spawnProcess("/nonexistent/program", {}));
    EXPECT_FALSE(g_platform.spawnProcess("zembra-no-such-program", {"x"}));
}

TEST(PlatformProcesses, childrenAreReportedAndEndedByName)
{
    ChildProcesses children;
    const int pid = children.spawn("sleep", {"60"});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(g_platform.isProcessRunning("sleep"));
    // Ending the child also collects it, which is why the second kill finds nothing and the wait
    // has no status left to return.
    EXPECT_TRUE(children.kill("sleep"));
    EXPECT_FALSE(children.kill("sleep")) << "it has gone";
    EXPECT_EQ(children.wait(pid), -1) << "and was collected";
}

TEST(PlatformProcesses, onlyProcessesThisProgramStartedAreEnded)
{
    // The kernel keeps at most 15 characters of a process name here, so the name is read back
    // rather than taken from the program's path.
    const std::string ownName = [] {
        std::ifstream comm("/proc/self/comm");
        std::string name;
        std::getline(comm, name);
        return name;
    }();
    ASSERT_FALSE(ownName.empty());
    EXPECT_TRUE(g_platform.isProcessRunning(ownName));
    // This process is running but is not its own child. Were the refusal to fail, the call would
    // end the test program itself.
    EXPECT_FALSE(g_platform.killProcess(ownName));
    EXPECT_FALSE(g_platform.killProcess("init"));
    EXPECT_FALSE(g_platform.isProcessRunning("zembra-no-such-process"));
    EXPECT_GT(g_platform.getProcessId(), 0);
}

TEST(PlatformProcesses, aChildsExitStatusIsCollected)
{
    ChildProcesses children;
    const int pid = children.spawn("/bin/sh", {"-c", "exit 3"});
    ASSERT_GT(pid, 0);
    const int status = children.wait(pid);
    // The wait status is encoded, and WEXITSTATUS has a meaning just for a normal exit, so that is
    // asserted first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

// ---- URLs and folders ----

class PlatformOpening : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The deferred openings go through the logic thread's dispatcher.
        g_dispatcher.init();
    }

    void SetUp() override
    {
        // Records the target and reports success, so nothing is really opened. The lambda holds
        // this fixture's address.
        g_platform.setOpener([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
    }
    // g_platform outlives the fixture, so the opener must go before the object it points to does.
    void TearDown() override { g_platform.setOpener({}); }

    std::vector<std::string> opened;
};

TEST_F(PlatformOpening, onlyWebAddressesAreOpened)
{
    struct Case
    {
        const char* url;
        std::optional<std::string> opened;
    };
    const Case cases[] = {
        {"example.com/page?x=1", "http://example.com/page?x=1"},
        {"https://example.com/", "https://example.com/"},
        {"http://example.com", "http://example.com"},
        {"HTTPS://EXAMPLE.COM", "HTTPS://EXAMPLE.COM"},
        {"file:///etc/passwd", std::nullopt},
        {"ftp://example.com/", std::nullopt},
        {"file:///tmp/x#https://example.com", std::nullopt},
        {"xhttps://example.com", std::nullopt},
        {"https://example.com/a b", std::nullopt},
        {"https://example.com/\n--x", std::nullopt},
        {"https://", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Emptied for each row, so a refused address has to leave the list empty rather than
        // merely unchanged.
        opened.clear();
        EXPECT_EQ(g_platform.openUrl(c.url, true), c.opened.has_value());
        EXPECT_EQ(opened, c.opened ? std::vector<std::string>{*c.opened} : std::vector<std::string>{});
    }
}

TEST_F(PlatformOpening, aLaterOpeningHappensFiftyMillisecondsOn)
{
    // The clock takes microseconds: this is 1000 milliseconds, from which the delay below is
    // counted.
    g_clock.setCurrentMicros(1000 * 1000);
    EXPECT_TRUE(g_platform.openUrl("example.com", false));
    // A deferred call still checks its address straight away. The single entry at the end shows
    // that this one was not queued.
    EXPECT_FALSE(g_platform.openUrl("file:///etc/passwd", false)) << "refused at once";
    g_dispatcher.poll();
    EXPECT_TRUE(opened.empty());

    // One millisecond short of the delay, where a poll must still open nothing.
    g_clock.setCurrentMicros((1000 + Platform::kDeferredOpenDelay - 1) * 1000);
    g_dispatcher.poll();
    EXPECT_TRUE(opened.empty());

    g_clock.setCurrentMicros((1000 + Platform::kDeferredOpenDelay) * 1000);
    g_dispatcher.poll();
    EXPECT_EQ(opened, std::vector<std::string>{"http://example.com"});
    // The clock is shared with other tests, so the time set here is not left standing.
    g_clock.setCurrentMicros(0);
}

TEST_F(PlatformOpening, onlyExistingFoldersAreOpenedAndAlwaysByAbsolutePath)
{
    const TemporaryDirectory scratch;
    // A relative name with a leading dash could be read as an option by the program that opens it;
    // an absolute path starts with a slash.
    fs::create_directories(scratch / "-folder");
    const fs::path file = scratch.writeFile("file.txt", "");

    EXPECT_TRUE(g_platform.openDir(scratch.path().string(), true));
    {
        // The relative name resolves just while this directory is current, so the change is
        // confined to the one call.
        const ScopedCurrentDir inScratch(scratch.path());
        EXPECT_TRUE(g_platform.openDir("-folder", true));
    }
    EXPECT_FALSE(g_platform.openDir(file.string(), true));
    EXPECT_FALSE(g_platform.openDir((scratch.path() / "missing").string(), true));
    EXPECT_FALSE(g_platform.openDir("", true));
    // Two entries for five calls: the file, the missing folder and the empty path never reached
    // the opener.
    EXPECT_EQ(opened, (std::vector<std::string>{scratch.path().string(), (scratch.path() / "-folder").string()}));
}

// ---- files on real paths ----

class PlatformFiles : public testing::Test
{
protected:
    void SetUp() override { g_platform.setWriteRoot((scratch.path() / "write").string()); }
    void TearDown() override { g_platform.setWriteRoot({}); }

    // The order of these members matters, as the other two are created inside the scratch
    // directory when they are initialised.
    TemporaryDirectory scratch;
    fs::path writeDir = makeDir(scratch / "write");
    fs::path outside = scratch.writeFile("outside.txt", "outside");
};

TEST_F(PlatformFiles, copiesAndRemovalsStayInsideTheWriteDirectory)
{
    // The link leads back to the parent of the write directory, so a path through it looks inside
    // by its text but lands outside.
    fs::create_directory_symlink(scratch.path(), writeDir / "link-out");
    const std::string inside = (writeDir / "copy.txt").string();

    EXPECT_TRUE(g_platform.copyFile(outside.string(), inside));
    EXPECT_EQ(readReal(inside), "outside");
    scratch.writeFile("newer.txt", "newer");
    EXPECT_TRUE(g_platform.copyFile((scratch.path() / "newer.txt").string(), inside)) << "overwrites";
    EXPECT_EQ(readReal(inside), "newer");

    // The first three paths reach the same escaped.txt by a plain path, by dot-dot and by the
    // link, so one existence check covers them. The fourth is the write directory itself, which is
    // no file to copy onto.
    for (const fs::path& escape :
        {scratch.path() / "escaped.txt", writeDir / "../escaped.txt", writeDir / "link-out/escaped.txt", writeDir}) {
        SCOPED_TRACE(escape.string());
        EXPECT_FALSE(g_platform.copyFile(outside.string(), escape.string()));
        EXPECT_FALSE(fs::exists(scratch.path() / "escaped.txt"));
    }

    EXPECT_FALSE(g_platform.removeFile(outside.string()));
    // Through the link this names the same outside file, which must survive both attempts.
    EXPECT_FALSE(g_platform.removeFile((writeDir / "link-out/outside.txt").string()));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(g_platform.removeFile(inside));
    EXPECT_FALSE(fs::exists(inside));
    // Removing a file that has already gone counts as failure.
    EXPECT_FALSE(g_platform.removeFile(inside));

    g_platform.setWriteRoot({});
    EXPECT_FALSE(g_platform.copyFile(outside.string(), inside)) << "no write directory, no copies";
}

TEST_F(PlatformFiles, existenceAndModificationTimes)
{
    EXPECT_TRUE(g_platform.fileExists(outside.string()));
    // A directory exists but is not a file, so the answer is no.
    EXPECT_FALSE(g_platform.fileExists(writeDir.string()));
    EXPECT_FALSE(g_platform.fileExists((scratch.path() / "missing").string()));

    // 2020-01-01 00:00:00 UTC and 500 nanoseconds.
    const timespec times[2] = {{1577836800, 500}, {1577836800, 500}};
    ASSERT_EQ(utimensat(AT_FDCWD, outside.c_str(), times, 0), 0);
    // The result counts steps of 100 nanoseconds from an origin 11644473600 seconds before 1970. A
    // second is 10000000 steps, and the 500 nanoseconds add 5.
    EXPECT_EQ(g_platform.getFileModificationTime(outside.string()), (1577836800LL + 11644473600LL) * 10000000LL + 5);
    EXPECT_EQ(g_platform.getFileModificationTime((scratch.path() / "missing").string()), 0);
}

TEST(PlatformFolders, temporaryAndCurrentDirectoriesEndWithASlash)
{
    const TemporaryDirectory scratch;
    {
        // The variable's value has no slash at its end, so the one expected below is added by the
        // call. With the variable unset, the answer falls back to /tmp/.
        const ScopedEnv tmpdir("TMPDIR", scratch.path().string());
        EXPECT_EQ(g_platform.getTempPath(), scratch.path().string() + "/");
    }
    {
        const ScopedEnv tmpdir("TMPDIR", std::nullopt);
        EXPECT_EQ(g_platform.getTempPath(), "/tmp/");
    }
    const ScopedCurrentDir inScratch(scratch.path());
    // The system reports the current directory with symbolic links resolved, so the expected path
    // is resolved too.
    EXPECT_EQ(g_platform.getCurrentDir(), fs::canonical(scratch.path()).string() + "/");
}

// ---- the device and the machine ----

TEST(PlatformDevice, aLinuxDesktopThatNamesItself)
{
    EXPECT_EQ(g_platform.getDevice(), (Device{DeviceDesktop, OsLinux}));
    EXPECT_TRUE(g_platform.isDesktop());
    EXPECT_FALSE(g_platform.isMobile() || g_platform.isBrowser() || g_platform.isConsole());
    EXPECT_EQ(g_platform.getDeviceShortName(), "desktop");
    EXPECT_EQ(g_platform.getOsShortName(), "linux");
    // Asks about the device passed in, not the current one; the browser has no short name, so the
    // text is empty.
    EXPECT_EQ(g_platform.getDeviceShortName(DeviceBrowser), "");
    EXPECT_EQ(g_platform.getOsShortName(OsIOS), "ios");

    // A separate object takes the other device, so g_platform keeps describing the desktop for
    // later tests.
    Platform mobile;
    mobile.setDevice({DeviceMobile, OsAndroid});
    EXPECT_TRUE(mobile.isMobile());
    EXPECT_EQ(mobile.getDeviceShortName(), "mobile");
    EXPECT_EQ(mobile.getOsShortName(), "android");
}

TEST(PlatformMachine, figuresOfTheRunningSystem)
{
    const double total = g_platform.getTotalSystemMemory();
    const double used = g_platform.getMemoryUsage();
    EXPECT_GT(total, 0);
    EXPECT_GT(used, 0);
    EXPECT_LT(used, total);
    EXPECT_FALSE(g_platform.getOSName().empty());

    std::ifstream cpuinfo("/proc/cpuinfo");
    const std::string info{std::istreambuf_iterator<char>(cpuinfo), std::istreambuf_iterator<char>()};
    // Some processors' cpuinfo has no such line, so a name is demanded just where the system
    // offers one.
    if (info.find("model name") != std::string::npos) {
        EXPECT_FALSE(g_platform.getCPUName().empty());
    }
}

}
