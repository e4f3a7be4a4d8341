// The bundled sample work directory is what the README's run command
// starts: a demo world that the sample serves itself, a login window and
// the game screen. Without a player it plays by itself and saves a
// screenshot of the game screen; with one, the tests play through the X
// server as a person would.

#include <support/buildpaths.h>
#include <support/filecontents.h>
#include <support/program.h>
#include <support/scopedenvironment.h>
#include <support/temporarydirectory.h>
#include <support/x11peer.h>

#include <framework/core/rect.h>
#include <framework/graphics/image/image.h>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>

namespace sampleprogram {
namespace {

std::filesystem::path sampleDirectory()
{
    return std::filesystem::path(sourceDirectory()) / "sample";
}

class SampleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "the program's window needs an X server (DISPLAY)";
    }

    // The sample writes into the user's data folder, which a test keeps apart.
    TemporaryDirectory m_userData;
    ScopedEnv m_dataHome{"XDG_DATA_HOME", m_userData.path().string()};
    const std::string m_program = zembraExecutable().string();
};

using Rgb = std::tuple<uint8_t, uint8_t, uint8_t>;

Rgb colourAt(const Image& image, int x, int y)
{
    const uint8_t* rgba =
        image.getPixelData() + (static_cast<size_t>(y) * static_cast<size_t>(image.getWidth()) + static_cast<size_t>(x)) * 4;
    return {rgba[0], rgba[1], rgba[2]};
}

bool showsColourNear(const Image& image, const Point& centre, int reach, const Rgb& colour)
{
    for (int y = centre.y - reach; y <= centre.y + reach; ++y) {
        for (int x = centre.x - reach; x <= centre.x + reach; ++x) {
            if (colourAt(image, x, y) == colour)
                return true;
        }
    }
    return false;
}

// The text after a line's prefix, up to the end of the line.
std::string lineAfter(const std::string& output, std::string_view prefix)
{
    const size_t line = output.find(prefix);
    if (line == std::string::npos)
        return {};
    const size_t start = line + prefix.size();
    return output.substr(start, output.find('\n', start) - start);
}

size_t occurrences(const std::string& output, std::string_view text)
{
    size_t count = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size()))
        ++count;
    return count;
}

TEST_F(SampleTest, withoutAPlayerItLogsInWalksAndSavesAScreenshotOfTheGameScreen)
{
    const std::filesystem::path sample = sampleDirectory();
    for (const char* runLine : {"Run 1, settings in ", "Run 2, settings in "}) {
        SCOPED_TRACE(runLine);
        const ProgramRun run = runProgram(m_program, {m_program, "--autoplay"}, sample);

        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_NE(run.output.find("The demo world listens on 127.0.0.1:"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(runLine), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("[demo world] Aldric entered the world at 1020, 1014, 7.\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("The HTML page is open: 3 news, table 220 wide.\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
        // The world's welcome, the walk east, east and south, and the line
        // the world said back, in this order.
        size_t at = 0;
        for (const char* line : {"The character is at 1020, 1014, 7.\n", "Console: Welcome to the demo world.",
                 "The character is at 1021, 1014, 7.\n", "The character is at 1022, 1014, 7.\n", "The character is at 1022, 1015, 7.\n",
                 "Console: Aldric: Hello from the sample!\n"}) {
            at = run.output.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << "\n" << run.output;
        }
        EXPECT_EQ(run.output.find("no answer"), std::string::npos) << run.output;

        // It tells where the screenshot of the game screen is, a PNG of the window.
        const std::filesystem::path screenshot = lineAfter(run.output, "Screenshot of the game screen: ");
        ASSERT_FALSE(screenshot.empty()) << run.output;
        EXPECT_EQ(screenshot.parent_path(), m_userData.path() / "zmbDravelin" / "sample");
        const std::string bytes = readFileContents(screenshot);
        const ImagePtr image = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_NE(image, nullptr) << screenshot;
        ASSERT_EQ(image->getSize(), Size(600, 480));

        // The map fills the window above the console: grounds, trees and
        // their shades, not one colour.
        std::set<Rgb> mapColours;
        for (int y = 0; y < 360; y += 3) {
            for (int x = 60; x < 540; x += 3)
                mapColours.insert(colourAt(*image, x, y));
        }
        EXPECT_GT(mapColours.size(), 40U);
        // The character's tunic, near the middle of the map.
        EXPECT_TRUE(showsColourNear(*image, {300, 185}, 24, Rgb{58, 88, 182}));
        // The bars over the map's corner, filled from the left: health full,
        // mana at 55 of 90 (the fill's 148 pixels cut to 90).
        EXPECT_EQ(colourAt(*image, 12, 13), (Rgb{0xc8, 0x3c, 0x32}));
        EXPECT_EQ(colourAt(*image, 150, 13), (Rgb{0xc8, 0x3c, 0x32}));
        EXPECT_EQ(colourAt(*image, 12, 30), (Rgb{0x3c, 0x64, 0xd2}));
        EXPECT_EQ(colourAt(*image, 150, 30), (Rgb{0x10, 0x10, 0x10}));
        // The console: the line said back, in the colour of talk, and the
        // edit's frame, unfocused, along the window's bottom.
        EXPECT_TRUE(showsColourNear(*image, {100, 400}, 40, Rgb{0xf0, 0xd8, 0x78}));
        EXPECT_EQ(colourAt(*image, 300, 475), (Rgb{0x4c, 0x54, 0x66}));
    }
    // What it writes stays in the user's data folder, never in the sample.
    EXPECT_FALSE(std::filesystem::exists(sample / "settings.zbml"));
}

// The sample's window as a person sees and uses it, through the X server.
class SampleScreen
{
public:
    explicit SampleScreen(const RunningProgram& program)
    {
        for (int attempt = 0; attempt < 200 && m_window == 0; ++attempt) {
            m_window = m_peer.windowOfProcess(program.pid());
            if (m_window == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (m_window == 0)
            return;
        // Without a window manager the keyboard follows the pointer, which
        // must find this window above any other test's.
        m_peer.raise(m_window);
        m_peer.focus(m_window);
        m_origin = m_peer.rootPosition(m_window);
        m_size = m_peer.size(m_window);
        m_peer.movePointer(m_origin + Point(m_size.width / 2, 10));
    }

    bool isOpen() const { return m_window != 0; }
    const Size& size() const { return m_size; }

    void press(unsigned long keySym)
    {
        m_peer.pressKey(keySym);
        m_peer.releaseKey(keySym);
    }

    // Lower-case letters, digits and blanks: their key symbols are their codes.
    void type(std::string_view text)
    {
        for (const char c : text)
            press(c == ' ' ? XK_space : static_cast<unsigned long>(c));
    }

    void click(const Point& inWindow)
    {
        m_peer.movePointer(m_origin + inWindow);
        m_peer.pressButton(1);
        m_peer.releaseButton(1);
    }

    void close() { m_peer.requestClose(m_window); }

    // Waits until the window shows the colour within `reach` pixels of the
    // point (every other pixel looked at), as a player waits to see it.
    bool waitToSee(const Point& centre, int reach, const X11Peer::Rgb& colour) const
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            for (int y = centre.y - reach; y <= centre.y + reach; y += 2) {
                for (int x = centre.x - reach; x <= centre.x + reach; x += 2) {
                    if (m_peer.pixel(m_window, Point(x, y)) == colour)
                        return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    X11Peer m_peer;
    unsigned long m_window = 0;
    Point m_origin;
    Size m_size;
};

// The login window of sample/client/login.zbui: 260 x 164 in the middle of
// the window, its "Enter game" button 90 x 22 in its bottom right corner,
// 12 and 10 pixels in.
Point enterGameButton(const Size& window)
{
    const Point panel((window.width - 260) / 2, (window.height - 164) / 2);
    return panel + Point(260 - 12 - 45, 164 - 10 - 11);
}

class SampleLogin : public SampleTest
{
protected:
    // Types the account and the password into the login window and clicks
    // "Enter game".
    void logIn(SampleScreen& screen, std::string_view account, std::string_view password)
    {
        screen.type(account);
        screen.press(XK_Tab);
        screen.type(password);
        screen.click(enterGameButton(screen.size()));
    }

    const X11ServerLock m_serverLock;
};

TEST_F(SampleLogin, aWrongPasswordIsRefusedAndTheLoginWindowSaysSo)
{
    RunningProgram running(m_program, {m_program}, sampleDirectory());
    ASSERT_TRUE(running.waitForOutput("The login window is open")) << running.outputSoFar();
    SampleScreen screen(running);
    ASSERT_TRUE(screen.isOpen());
    logIn(screen, "demo", "guess");
    ASSERT_TRUE(running.waitForOutput("Login: The account or the password is not correct.\n")) << running.outputSoFar();
    ASSERT_TRUE(running.waitForOutput("Screenshot of the first second: ")) << running.outputSoFar();
    screen.close();
    const ProgramRun run = running.finish();
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_NE(
        run.output.find("[demo world] closing the connection from 127.0.0.1: a wrong account or password for \"demo\""), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("The character is at"), std::string::npos) << run.output;

    // With a player the sample saves a screenshot of its first second, as
    // it did before it had anything to play.
    const std::filesystem::path screenshot = lineAfter(run.output, "Screenshot of the first second: ");
    EXPECT_EQ(screenshot, m_userData.path() / "zmbDravelin" / "sample" / "first-second.png") << run.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(screenshot));

    // The HTML page in the top right corner, 8 pixels in: its table's two
    // cells side by side, 110 pixels each, under the title (16) and the
    // three news (14 each), inside the page's padding of 6.
    const std::string bytes = readFileContents(screenshot);
    const ImagePtr image = Image::loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_NE(image, nullptr) << screenshot;
    const Point table(image->getSize().width - 8 - 240 + 6, 8 + 6 + 16 + 3 * 14);
    EXPECT_EQ(colourAt(*image, table.x + 100, table.y + 14), (Rgb{0x36, 0x44, 0x5f}));
    EXPECT_EQ(colourAt(*image, table.x + 120, table.y + 14), (Rgb{0x46, 0x58, 0x7c}));
    EXPECT_EQ(colourAt(*image, table.x + 108, table.y + 2), (Rgb{0x36, 0x44, 0x5f}));
    EXPECT_EQ(colourAt(*image, table.x + 111, table.y + 2), (Rgb{0x46, 0x58, 0x7c}));
}

TEST_F(SampleLogin, theDemoAccountEntersWalksWithTheArrowsAndTalksInTheConsole)
{
    RunningProgram running(m_program, {m_program}, sampleDirectory());
    ASSERT_TRUE(running.waitForOutput("The login window is open")) << running.outputSoFar();
    SampleScreen screen(running);
    ASSERT_TRUE(screen.isOpen());
    logIn(screen, "demo", "demo");
    ASSERT_TRUE(running.waitForOutput("The character is at 1020, 1014, 7.\n")) << running.outputSoFar();

    // Each press of the right arrow is a step east.
    screen.press(XK_Right);
    EXPECT_TRUE(running.waitForOutput("The character is at 1021, 1014, 7.\n")) << running.outputSoFar();
    screen.press(XK_Right);
    EXPECT_TRUE(running.waitForOutput("The character is at 1022, 1014, 7.\n")) << running.outputSoFar();

    // Enter opens the console, and Enter again says its line, which the
    // world says back.
    screen.press(XK_Return);
    screen.type("hello there");
    screen.press(XK_Return);
    EXPECT_TRUE(running.waitForOutput("Console: Aldric: hello there\n")) << running.outputSoFar();

    screen.close();
    const ProgramRun run = running.finish();
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[demo world] Aldric left the world.\n"), std::string::npos) << run.output;
}

// The map of sample/client/gamescreen.zbui in the 600 x 480 window: the
// width of the window and the height above the console (110), less a pixel
// of frame all round, narrowed to the 15 x 11 squares it shows, 501 x 368
// pixels from (49, 1); the character stands on the middle square. The
// centre of the square dx, dy squares from it:
Point mapSquareCentre(int dx, int dy)
{
    const Rect map(49, 1, 501, 368);
    return Point(map.x1 + (2 * (7 + dx) + 1) * map.width() / 30, map.y1 + (2 * (5 + dy) + 1) * map.height() / 22);
}

TEST_F(SampleLogin, aClickOnTheMapWalksTheCharacterToTheSquareClicked)
{
    RunningProgram running(m_program, {m_program}, sampleDirectory());
    ASSERT_TRUE(running.waitForOutput("The login window is open")) << running.outputSoFar();
    SampleScreen screen(running);
    ASSERT_TRUE(screen.isOpen());
    ASSERT_EQ(screen.size(), Size(600, 480));
    logIn(screen, "demo", "demo");
    ASSERT_TRUE(running.waitForOutput("The character is at 1020, 1014, 7.\n")) << running.outputSoFar();
    // The map is on the screen: the character's tunic in its middle.
    ASSERT_TRUE(screen.waitToSee(mapSquareCentre(0, 0), 12, X11Peer::Rgb{58, 88, 182}));

    // Three squares east and two south, over the grass.
    screen.click(mapSquareCentre(3, 2));
    EXPECT_TRUE(running.waitForOutput("The character is at 1023, 1016, 7.\n")) << running.outputSoFar();

    screen.close();
    const ProgramRun run = running.finish();
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("The way is blocked."), std::string::npos) << run.output;
}

// In the place of the sample's autoplay: a raw connection that sends a
// login whose RSA block is cut short, then the sample's client, logged in,
// sending what the demo world cannot read; after each the client should be
// back at its login window with the reason shown.
constexpr const char* kBadInputDriver = R"(
    local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
    Driver = { sent = {
        string.char(0xEE),             -- an opcode the world does not know
        string.char(0x96, 0x01, 0x09), -- a say whose text is cut short
    }, next = 1 }

    function Driver.logIn()
        Login.account:setText('demo')
        Login.password:setText('demo')
        Login.enter()
    end

    local startGame = g_game.onGameStart
    function g_game.onGameStart()
        startGame()
        local out = OutputMessage.create()
        out:addBytes(Driver.sent[Driver.next])
        Driver.next = Driver.next + 1
        g_game.getProtocolGame():send(out)
    end
    local endGame = g_game.onGameEnd
    function g_game.onGameEnd()
        endGame()
        say('back at the login window: ' .. tostring(Login.window:isVisible()) .. ', ' .. Login.getError())
        -- The dispatcher holds a script's function weakly: the driver keeps it.
        Driver.after = Driver.next <= #Driver.sent and Driver.logIn or function() g_app.exit() end
        Driver.event = g_dispatcher.scheduleEvent(Driver.after, 100)
    end

    local raw = Protocol.create()
    Driver.raw = raw
    raw:enableChecksum()
    function raw:onConnect()
        local out = OutputMessage.create()
        out:addU8(0x0A)
        out:addU16(2)
        out:addU16(1098)
        out:addU32(1098)
        out:addU16(0)
        out:addU8(0)
        out:addPaddingBytes(10)
        self:send(out)
        self:recv()
    end
    function raw:onError()
        say('the raw connection was closed')
        Driver.logIn()
    end
    raw:connect(DemoWorld.address())
)";

TEST_F(SampleTest, theDemoWorldLogsAndClosesAConnectionThatSendsWhatItCannotRead)
{
    TemporaryDirectory copy;
    std::filesystem::copy(sampleDirectory(), copy.path(), std::filesystem::copy_options::recursive);
    copy.writeFile("autoplay.lua", kBadInputDriver);

    const ProgramRun run = runProgram(m_program, {m_program, "--autoplay"}, copy.path());

    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_EQ(run.output.find("lua function callback failed"), std::string::npos) << run.output;
    for (const char* line : {
             "WARNING: [demo world] closing the connection from 127.0.0.1: a login block of 10 bytes, not 128\n",
             "the raw connection was closed\n",
             "WARNING: [demo world] closing the connection from 127.0.0.1: unknown opcode 0xEE\n",
             "back at the login window: true, The demo world does not know what the client asked for.\n",
             "WARNING: [demo world] closing the connection from 127.0.0.1: malformed message (InputMessage eof reached)\n",
             "back at the login window: true, The demo world could not read what the client sent.\n",
         }) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
    }
    // Both logins entered the world, and both characters left it as their
    // connections closed.
    EXPECT_EQ(occurrences(run.output, "[demo world] Aldric entered the world"), 2U) << run.output;
    EXPECT_EQ(occurrences(run.output, "[demo world] Aldric left the world."), 2U) << run.output;
}

// In the place of the sample's autoplay: the client, logged in, sends the
// world messages of its own, past the client's checks: a turn to the west,
// then steps east, east, and north into the tree at 1022, 1013.
constexpr const char* kStepDriver = R"(
    local function say(text) io.stdout:write(text, '\n') io.stdout:flush() end
    Driver = {}
    function Driver.send(bytes)
        local out = OutputMessage.create()
        out:addBytes(bytes)
        g_game.getProtocolGame():send(out)
    end
    function Driver.later(action)
        Driver.action = action
        Driver.event = g_dispatcher.scheduleEvent(action, 300)
    end
    function Driver.walk()
        say('facing ' .. g_game.getLocalPlayer():getDirection())
        Driver.send(string.char(0x66, 0x66, 0x65))
    end

    local startGame = g_game.onGameStart
    function g_game.onGameStart()
        startGame()
        local player = g_game.getLocalPlayer()
        local refused = player.onCancelWalk
        function player:onCancelWalk(direction)
            refused(self, direction)
            say('refused, facing ' .. direction)
            Driver.later(function() g_app.exit() end)
        end
        Driver.send(string.char(0x72))
        Driver.later(Driver.walk)
    end
    Login.account:setText('demo')
    Login.password:setText('demo')
    Login.enter()
)";

TEST_F(SampleTest, theDemoWorldTurnsAndMovesTheCharacterAndRefusesAStepIntoATree)
{
    TemporaryDirectory copy;
    std::filesystem::copy(sampleDirectory(), copy.path(), std::filesystem::copy_options::recursive);
    copy.writeFile("autoplay.lua", kStepDriver);

    const ProgramRun run = runProgram(m_program, {m_program, "--autoplay"}, copy.path());

    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
    size_t at = 0;
    for (const char* line : {"facing 3\n", "The character is at 1021, 1014, 7.\n", "The character is at 1022, 1014, 7.\n",
             "Console: The way is blocked.\n", "refused, facing 0\n"}) {
        at = run.output.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << run.output;
    }
    EXPECT_EQ(run.output.find("The character is at 1022, 1013, 7."), std::string::npos) << run.output;
}

// The sample's assets are made by its own generator; what the repository
// holds must be what the generator makes, or a change to one of them was
// not carried over to the other.
TEST_F(SampleTest, theCommittedAssetsAreWhatAFreshRunOfTheGeneratorMakes)
{
    const std::filesystem::path sample = sampleDirectory();
    TemporaryDirectory copy;
    std::filesystem::copy(sample, copy.path(), std::filesystem::copy_options::recursive);
    const char* const generated[] = {
        "data/things/demo.dat", "data/things/demo.spr", "data/fonts/demo.png", "data/fonts/demo.zbfont", "data/images/typing.png"};
    for (const char* file : generated)
        std::filesystem::remove(copy / file);

    const ProgramRun run = runProgram(m_program, {m_program, "--make-assets"}, copy.path());
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    for (const char* file : generated) {
        SCOPED_TRACE(file);
        const std::string made = readFileContents(copy / file);
        EXPECT_FALSE(made.empty());
        EXPECT_TRUE(made == readFileContents(sample / file)) << "make them anew with: cd sample && zembra --make-assets";
    }
}

} // namespace
} // namespace sampleprogram
