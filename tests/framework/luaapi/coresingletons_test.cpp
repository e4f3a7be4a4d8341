// g_platform, g_app, g_clock and g_logger as scripts call them.

#include <framework/app/graphicalapplication.h>
#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/platform/platform.h>

#include <support/logcapture.h>
#include <support/luafixture.h>
#include <support/temporarydirectory.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// The singletons under test outlive a single test. SetUp therefore starts from a known clock, and
// TearDown puts back the opener, device, log listener and log level; a test that changes other
// state, such as the write root or the application name, restores it itself.
class CoreSingletonsTest : public LuaFixture
{
protected:
    CoreSingletonsTest() : LuaFixture(LuaApi::Framework) {}

    void SetUp() override
    {
        // The static flag is shared by the tests of this fixture, so the dispatchers are
        // initialised once per process and not once per test.
        static std::once_flag dispatchersReady;
        std::call_once(dispatchersReady, [] {
            g_dispatcher.init();
            g_mainThreadDispatcher.init();
        });
        g_clock.setCurrentMicros(1'000'000);
        LuaFixture::SetUp();
    }

    void TearDown() override
    {
        // An opener set by a test may hold a reference to one of its locals, which is gone by now,
        // so it must not stay installed.
        g_platform.setOpener({});
        g_platform.setDevice(m_device);
        g_logger.setOnLog({});
        g_logger.setLevel(Fw::LogDebug);
        LuaFixture::TearDown();
    }

private:
    // Read while the fixture is constructed, before a test can replace the device, so TearDown has
    // the original to put back.
    Device m_device = g_platform.getDevice();
};

TEST_F(CoreSingletonsTest, LoggerWritesEachLevelWithItsPrefix)
{
    const LogCapture capture;
    // Debug messages are dropped whatever the level.
    run("g_logger.debug('at debug')\n"
        "g_logger.info('at info')\n"
        "g_logger.warning('at warning')\n"
        "g_logger.error('at error')\n"
        "g_logger.log(3, 'logged at 3')\n"
        "g_logger.log('4', 'logged at 4 from a text')\n"
        "g_logger.info('cut\\0here')");
    // Level 3 brings the WARNING prefix and level 4 the ERROR prefix, also when the 4 arrives as
    // text. The last message ends at its zero byte, leaving "cut".
    EXPECT_EQ(capture.text(), "at info\nWARNING: at warning\nERROR: at error\nWARNING: logged at 3\nERROR: logged at 4 from a text\ncut\n");
}

TEST_F(CoreSingletonsTest, LoggerRefusesALevelThatIsNoNumberAndKeepsItsLevel)
{
    EXPECT_NE(errorOf("g_logger.log({}, 'x')").find("attempt to cast a 'table' lua value to 'enum Fw::LogLevel'"), std::string::npos);
    run("g_logger.setLevel(4)");
    EXPECT_EQ(text("g_logger.getLevel()"), "4");
    // Read natively as well, which ties the script's 4 to Fw::LogError.
    EXPECT_EQ(g_logger.getLevel(), Fw::LogError);
}

TEST_F(CoreSingletonsTest, FatalLogEndsTheProcess)
{
    // The statement runs in a child process, so the exit with code 255 does not end the test run.
    EXPECT_EXIT(run("g_logger.fatal('the end')"), testing::ExitedWithCode(255), "");
}

TEST_F(CoreSingletonsTest, ClockGivesTheLastUpdateAndTheLiveTime)
{
    // Above 2^32 microseconds, below 2^53: integers all the way.
    g_clock.setCurrentMicros(9'007'199'254'740'000);
    // Compared inside Lua, so the result does not depend on how so large a number is turned into
    // text.
    EXPECT_EQ(text("g_clock.micros() == 9007199254740000"), "true");
    EXPECT_EQ(text("g_clock.millis() == 9007199254740"), "true");
    g_clock.setCurrentMicros(2'500'000);
    // 2,500,000 microseconds are 2.5 seconds: the fraction survives, unlike in a whole-second
    // count.
    EXPECT_EQ(text("g_clock.seconds()"), "2.5");
    run("before = g_clock.realMillis()\n"
        "after = g_clock.realMicros()");
    // realMillis must be a whole number, and realMicros, read after it, may not lie behind it: a
    // before of 1500 needs an after of at least 1,500,000.
    EXPECT_EQ(text("math.floor(before) == before and after >= before * 1000"), "true");
}

TEST_F(CoreSingletonsTest, PlatformDevicePredicatesFollowTheDeviceType)
{
    // Each predicate that holds adds its letter, so a single letter proves that the other three
    // are false; two true ones would give a text such as "dm".
    const char* predicates = "(g_platform.isDesktop() and 'd' or '') .. (g_platform.isMobile() and 'm' or '') .. "
                             "(g_platform.isBrowser() and 'b' or '') .. (g_platform.isConsole() and 'c' or '')";
    const char* expected[] = {"d", "m", "b", "c"};
    for (int type = DeviceDesktop; type <= DeviceConsole; ++type) {
        SCOPED_TRACE(type);
        g_platform.setDevice({static_cast<DeviceType>(type), OsLinux});
        // The device types count from 1 while the array counts from 0: type 1 expects expected[0],
        // "d". The loop relies on the four values being consecutive.
        EXPECT_EQ(text(predicates), expected[type - 1]);
        EXPECT_EQ(text("g_platform.getDevice().type .. ' ' .. g_platform.getDevice().os"), std::to_string(type) + " 2");
    }
    EXPECT_EQ(text("g_platform.getDeviceShortName(1) .. ' ' .. g_platform.getOsShortName(2)"), "desktop linux");
    // 0 asks for this device's own.
    EXPECT_EQ(text("g_platform.getOsShortName()"), "linux");
    // A name is not looked up as an enum value; text that is no number fails the conversion.
    EXPECT_NE(errorOf("g_platform.getDeviceShortName('mobile')").find("attempt to cast a 'string' lua value to 'enum DeviceType'"),
        std::string::npos);
}

TEST_F(CoreSingletonsTest, PlatformOpensOnlyWebAddressesAndDefersWhenNotAskedNow)
{
    std::vector<std::string> opened;
    // Records the target instead of opening it, so the test sees exactly what got past the address
    // check and when.
    g_platform.setOpener([&opened](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    EXPECT_EQ(text("g_platform.openUrl('https://example.org/a', true, 'ignored')"), "true");
    EXPECT_EQ(text("g_platform.openUrl('file:///etc/passwd', true)"), "false");
    // Without the second argument the call reports true before the opener has run, so the list
    // below still holds just the first address.
    EXPECT_EQ(text("g_platform.openUrl('http://example.org/later')"), "true");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/a"});
    // Moves the clock from 1 to 2 seconds, then polls, so that the postponed opening is carried
    // out.
    g_clock.setCurrentMicros(2'000'000);
    g_dispatcher.poll();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a", "http://example.org/later"}));
}

TEST_F(CoreSingletonsTest, PlatformStartsProgramsFromAnArgumentVectorOnly)
{
    // A shell line is no program.
    EXPECT_EQ(text("g_platform.spawnProcess('/bin/sh -c true', {})"), "false");
    // The arguments must be a table; a single string is refused by the conversion and is not split
    // into words.
    EXPECT_NE(
        errorOf("g_platform.spawnProcess('/bin/true', 'not a list')").find("attempt to cast a 'string' lua value to"), std::string::npos);
    EXPECT_EQ(text("g_platform.getProcessId() > 0"), "true");
}

TEST_F(CoreSingletonsTest, PlatformCopiesAndRemovesFilesOnlyInsideTheWriteDirectory)
{
    const TemporaryDirectory scratch;
    // Lies next to the write directory, under the same parent, so being close to the root is not
    // enough to be accepted.
    const std::string outside = scratch.writeFile("outside.txt", "kept").string();
    const std::string inside = scratch.writeFile("write/inside.txt", "gone").string();
    g_platform.setWriteRoot((scratch / "write").string());
    // Handing the paths over as globals avoids quoting them inside Lua source.
    g_lua.pushString(outside);
    g_lua.setGlobal("outside");
    g_lua.pushString(inside);
    g_lua.setGlobal("inside");
    EXPECT_EQ(text("g_platform.removeFile(outside)"), "false");
    // The source is inside and only the target is outside, so this shows that the target is
    // checked too.
    EXPECT_EQ(text("g_platform.copyFile(inside, outside)"), "false");
    // Looking is not limited to the write root: fileExists answers for the outside file, which
    // also proves that the refused removal left it alone.
    EXPECT_EQ(text("g_platform.fileExists(outside)"), "true");
    EXPECT_EQ(text("g_platform.removeFile(inside)"), "true");
    EXPECT_EQ(text("g_platform.fileExists(inside)"), "false");
    // TearDown does not reset the root, and the scratch directory disappears with this test.
    g_platform.setWriteRoot({});
}

TEST_F(CoreSingletonsTest, ApplicationKeepsWhatScriptsSet)
{
    // g_app outlives the test, so both names are kept here and put back at the end.
    const std::string name = g_app.getName();
    const std::string compactName = g_app.getCompactName();
    run("g_app.setName('Test Name')\n"
        "g_app.setCompactName('testname')\n"
        "g_app.setMaxFps(300)\n"
        "g_app.setTargetFps(75)");
    EXPECT_EQ(text("g_app.getName() .. '|' .. g_app.getCompactName()"), "Test Name|testname");
    EXPECT_EQ(text("g_app.getMaxFps() .. ' ' .. g_app.getTargetFps()"), "300 75");
    run("g_app.resetTargetFps()");
    // Once reset, the target reads 0, not the 75 set before.
    EXPECT_EQ(text("g_app.getTargetFps()"), "0");
    EXPECT_EQ(text("g_app.getFps() == g_app.getGraphicsFps()"), "true");
    EXPECT_EQ(text("g_app.isEncrypted()"), "false");
    EXPECT_EQ(text("g_app.isScaled()"), "false");
    // A scale other than 1 counts as scaled; going back to 1 below clears it again.
    run("g_app.setHUDScale(2)");
    EXPECT_EQ(text("g_app.isScaled()"), "true");
    // Besides undoing the scale, this leaves fixed frame limits for the tests that follow.
    run("g_app.setHUDScale(1) g_app.setMaxFps(0) g_app.setTargetFps(60)");
    EXPECT_EQ(text("g_app.isScaled()"), "false");
    run("g_app.setDrawTexts(false)");
    EXPECT_EQ(text("g_app.isDrawingTexts()"), "false");
    run("g_app.setDrawTexts(true)");
    EXPECT_EQ(text("g_app.getVersion() .. ' ' .. g_app.getOs() .. ' ' .. tostring(g_app.isRunning())"), "1.0.0 linux false");
    g_app.setName(name);
    g_app.setCompactName(compactName);
}

// A window screenshot waits on the main thread for the next frame shown; a
// map screenshot without a game client does nothing. Neither says a word.
TEST_F(CoreSingletonsTest, ScreenshotsWaitForAFrameAndMapScreenshotsForAGame)
{
    const LogCapture capture;
    run("g_app.doScreenshot('')\n"
        "g_app.doMapScreenshot('map.png')");
    // Runs what is queued for the main thread, so a message logged from there would be captured
    // too.
    g_mainThreadDispatcher.poll();
    EXPECT_EQ(capture.text(), "");
}

}
