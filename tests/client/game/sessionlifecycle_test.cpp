// A session's start, its states and its end: the refusals before anything
// changes, idle to logging in to online and back, and what the reset keeps.

#include "gametest.h"

#include <client/map/map.h>
#include <client/things/container.h>
#include <framework/app/graphicalapplication.h>
#include <framework/core/exception.h>
#include <framework/sound/soundmanager.h>

#include <gmock/gmock.h>

#include <functional>

namespace {

using gametest::GameTest;
using testing::ElementsAre;
using testing::IsEmpty;

// Takes g_game through log-in, game start and end, and compares its getters, the protocol's
// recorded calls and the callbacks the scripts heard. A log-in makes the player and the protocol,
// processGameStart or processEnterGame brings the session online, and processGameEnd returns it to
// idle; the reset is one part of that end and is also tested alone. Reading heard() empties its
// list, so a bare call to it throws away what setup caused. Settings such as the walk steps or the
// frame limit outlive a session, so the tests that change them put them back.
std::string refusalOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const stdext::exception& error) {
        return error.what();
    }
    // Empty stands for a start that went through. No row expects an empty refusal, so such a start
    // fails the comparison.
    return "";
}

// The port is an int so that 65536 and -1 arrive as they are; in 16 bits they would become 0 and
// 65535, and the second is a valid port.
void logInTo(int port)
{
    g_game.loginWorld("account", "secret", "World", "world.test", port, "Knight", "", "", "");
}

TEST_F(GameTest, RefusedStartsChangeNothing)
{
    constexpr std::string_view kBusy = "Unable to login into a world while already online or logging.";
    constexpr std::string_view kNoVersion = "Must set a valid game protocol version before logging.";
    // The first function builds the obstacle, the second makes the attempt; between the two the
    // test takes its picture of the session.
    const struct Case
    {
        const char* name;
        std::function<void(GameTest&)> before;
        std::function<void()> start;
        std::string_view refusal;
    } cases[] = {
        {"log-in while logging in", [](GameTest& test) { test.logIn(); }, [] { logInTo(7171); }, kBusy},
        {"log-in while online", [](GameTest& test) { test.goOnline(); }, [] { logInTo(7171); }, kBusy},
        {"playback while logging in", [](GameTest& test) { test.logIn(); }, [] { g_game.playRecord("any.rec"); }, kBusy},
        {"log-in without a version", [](GameTest&) { g_game.setProtocolVersion(0); }, [] { logInTo(7171); }, kNoVersion},
        {"playback without a version", [](GameTest&) { g_game.setProtocolVersion(0); }, [] { g_game.playRecord("any.rec"); }, kNoVersion},
        {"port 0", [](GameTest&) {}, [] { logInTo(0); }, "Invalid world port 0: a port is 1 to 65535."},
        {"port 65536", [](GameTest&) {}, [] { logInTo(65536); }, "Invalid world port 65536: a port is 1 to 65535."},
        {"port -1", [](GameTest&) {}, [] { logInTo(-1); }, "Invalid world port -1: a port is 1 to 65535."},
        {"a record that is not there", [](GameTest&) {}, [] { g_game.playRecord("missing.rec"); }, "Invalid record file."},
        {"a record name that leaves the folder", [](GameTest&) {}, [] { g_game.playRecord("../escape.rec"); }, "Invalid record file."},
        {"log-in without a protocol", [](GameTest&) { g_game.setProtocolFactory(nullptr); }, [] { logInTo(7171); },
            "Unable to start a game session: no game protocol is installed."},
        {"playback without a protocol", [](GameTest&) { g_game.setProtocolFactory(nullptr); }, [] { g_game.playRecord("any.rec"); },
            "Unable to start a game session: no game protocol is installed."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Two rows take the factory away, so it is installed anew for each row, and before the
        // row's own setup, which may log in and need it.
        protocols.install();
        row.before(*this);
        // A reset would put the beat back to 50.
        g_game.setServerBeat(77);
        // Taken after the setup, because a log-in made there already has its protocol. For the
        // idle rows this is null and must stay null.
        const SessionProtocolPtr protocol = g_game.getProtocol();
        const bool online = g_game.isOnline();
        // The count also catches a protocol that was made and then dropped, which comparing
        // getProtocol() would not show.
        const size_t made = protocols.made.size();
        // Drops what the setup caused, such as the onCreate of a first log-in.
        heard();

        EXPECT_EQ(refusalOf(row.start), row.refusal);
        EXPECT_EQ(g_game.getServerBeat(), 77);
        EXPECT_EQ(g_game.getProtocol(), protocol);
        EXPECT_EQ(g_game.isOnline(), online);
        EXPECT_EQ(protocols.made.size(), made);
        EXPECT_THAT(heard(), IsEmpty());

        g_game.processGameEnd();
        // Puts back the version that two rows set to 0, so that later rows can meet their own
        // refusal and not that one.
        g_game.setProtocolVersion(gametest::kProtocolVersion);
    }
}

TEST_F(GameTest, ALogInHandsTheProtocolItsDataAndConnects)
{
    g_sounds.stopAmbience();
    g_game.loginWorld("account", "secret", "World", "world.test", 7172, "Knight", "token", "key", "");

    ProtocolRecorder& protocol = protocols.last();
    // The credentials must be with the protocol before it connects. All the texts differ, so two
    // swapped arguments would show; the world's name is not among them and stays with g_game.
    EXPECT_THAT(protocol.calls, ElementsAre("setCredentials account secret token key Knight", "connect world.test 7172"));
    EXPECT_THAT(heard(), ElementsAre("onCreate"));
    // Fatal, since the next line reads through the pointer.
    ASSERT_NE(g_game.getLocalPlayer(), nullptr);
    EXPECT_EQ(g_game.getLocalPlayer()->getName(), "Knight");
    EXPECT_EQ(g_game.getCharacterName(), "Knight");
    EXPECT_EQ(g_game.getWorldName(), "World");
    EXPECT_TRUE(g_game.isLogging());
    EXPECT_TRUE(g_sounds.isAmbienceRescanRequested());
}

// A second session started from a script that the first one's start calls
// would take the place of the first, whose protocol nobody disconnects.
TEST_F(GameTest, AScriptCannotStartASessionWhileOneStarts)
{
    // onCreate runs in the middle of the outer log-in. The pcall keeps the refusal inside the
    // callback, so the outer log-in goes on, and select(2, ...) picks the message that follows
    // pcall's false.
    run("function LocalPlayer.onCreate() nested = select(2, pcall(g_game.loginWorld, 'a', 'p', 'W', 'h', 7171, 'K', '', '', '')) end");
    logIn();
    EXPECT_THAT(text("nested"), testing::HasSubstr("Unable to login into a world while already online or logging."));
    EXPECT_EQ(protocols.made.size(), 1U);
}

TEST_F(GameTest, TheSessionGoesFromIdleToLoggingInToOnlineAndBack)
{
    enum class State {
        Idle,
        LoggingIn,
        Online,
    };
    using Step = std::function<void(GameTest&)>;
    // Marks the recorder connected by hand, as a log-in alone leaves it unconnected.
    const Step logIn = [](GameTest& test) { test.logIn().connected = true; };
    const Step start = [](GameTest&) { g_game.processGameStart(); };
    // Also starts the game if it has not started: the first message gives onEnterGame and
    // onGameStart, the second only onEnterGame, and the start messages are sent once.
    const Step enter = [](GameTest&) { g_game.processEnterGame(); };
    const Step end = [](GameTest&) { g_game.processGameEnd(); };
    // Works both while logging in and online, sending the logout before it disconnects. A forced
    // logout does the same online but changes nothing during a log-in.
    const Step cancel = [](GameTest&) { g_game.cancelLogin(); };
    const Step force = [](GameTest&) { g_game.forceLogout(); };
    // Only sends the logout: the session stays online until something else ends it.
    const Step safe = [](GameTest&) { g_game.safeLogout(); };
    const struct Case
    {
        const char* name;
        std::vector<Step> steps;
        State state;
        // Callbacks and protocol calls are kept in two lists, so the order within each is checked
        // but not the order between them.
        std::vector<std::string> heard;
        std::vector<std::string> sessionCalls;
    } cases[] = {
        {"nothing", {}, State::Idle, {}, {}},
        {"a log-in", {logIn}, State::LoggingIn, {"onCreate"}, {"setCredentials", "connect"}},
        {"the game start", {logIn, start}, State::Online, {"onCreate", "onGameStart"},
            {"setCredentials", "connect", "sendChangeFightModes 2 0 true 0", "setKeepAlive true"}},
        {"the enter-game message, twice", {logIn, enter, enter}, State::Online, {"onCreate", "onEnterGame", "onGameStart", "onEnterGame"},
            {"setCredentials", "connect", "sendChangeFightModes 2 0 true 0", "setKeepAlive true"}},
        {"a game start without a session", {start}, State::Idle, {}, {}},
        {"a cancelled log-in", {logIn, cancel}, State::Idle, {"onCreate"}, {"setCredentials", "connect", "sendLogout", "disconnect"}},
        {"a log-in the protocol ends", {logIn, end}, State::Idle, {"onCreate"}, {"setCredentials", "connect", "disconnect"}},
        {"a forced logout while logging in", {logIn, force}, State::LoggingIn, {"onCreate"}, {"setCredentials", "connect"}},
        {"a forced logout", {logIn, start, force}, State::Idle, {"onCreate", "onGameStart", "onGameEnd"},
            {"setCredentials", "connect", "sendChangeFightModes 2 0 true 0", "setKeepAlive true", "sendLogout", "disconnect"}},
        {"a safe logout", {logIn, start, safe}, State::Online, {"onCreate", "onGameStart"},
            {"setCredentials", "connect", "sendChangeFightModes 2 0 true 0", "setKeepAlive true", "sendLogout"}},
        {"a cancel while online", {logIn, start, cancel}, State::Idle, {"onCreate", "onGameStart", "onGameEnd"},
            {"setCredentials", "connect", "sendChangeFightModes 2 0 true 0", "setKeepAlive true", "sendLogout", "disconnect"}},
        {"a second end", {logIn, start, end, end}, State::Idle, {"onCreate", "onGameStart", "onGameEnd"},
            {"setCredentials", "connect", "sendChangeFightModes 2 0 true 0", "setKeepAlive true", "disconnect"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        for (const Step& step : row.steps)
            step(*this);
        EXPECT_EQ(g_game.isOnline(), row.state == State::Online);
        EXPECT_EQ(g_game.isLogging(), row.state == State::LoggingIn);
        EXPECT_EQ(g_game.getProtocol() != nullptr, row.state != State::Idle);
        EXPECT_EQ(heard(), row.heard);
        // The log-in's arguments are another test's.
        std::vector<std::string> calls;
        // Two rows never log in and so have no recorder to ask for; their list stays empty.
        if (!protocols.made.empty()) {
            // Cuts "connect world.test 7171" to "connect", but keeps the arguments of other calls,
            // such as the fight modes. "disconnect" does not begin with "connect" and passes
            // unchanged.
            for (const std::string& call : protocols.last().calls)
                calls.push_back(call.starts_with("setCredentials") || call.starts_with("connect") ? call.substr(0, call.find(' ')) : call);
        }
        EXPECT_EQ(calls, row.sessionCalls);

        g_game.processGameEnd();
        heard();
        // Otherwise a row that makes no protocol would find the calls of the row before it.
        protocols.made.clear();
    }
}

TEST_F(GameTest, TheGameStartClearsTheFrameLimitAndTheEndSetsSixty)
{
    // Neither 0 nor the end's value, so both later readings must come from the session.
    g_app.setTargetFps(30);
    logIn();
    g_game.processGameStart();
    EXPECT_EQ(g_app.getTargetFps(), 0);
    g_game.processGameEnd();
    EXPECT_EQ(g_app.getTargetFps(), Game::kGameEndTargetFps);
    g_app.resetTargetFps();
}

// The scripts hear of the end while the session's names, player and map
// are still there; the reset follows.
TEST_F(GameTest, TheEndIsHeardBeforeTheSessionIsCleared)
{
    ProtocolRecorder& protocol = goOnline();
    protocol.luaObject = std::make_shared<LuaObject>();
    g_game.enableTileThingLuaCallback(true);
    // Replaces the callback but writes to the same heard list. One entry holds four readings in
    // order: name, player present, online, protocol present. The third is false because the
    // session already counts as offline when scripts hear of its end.
    run(R"(
        function g_game.onGameEnd()
            heard[#heard + 1] = 'onGameEnd ' .. g_game.getCharacterName() .. ' ' .. tostring(g_game.getLocalPlayer() ~= nil) .. ' ' ..
                tostring(g_game.isOnline()) .. ' ' .. tostring(g_game.getProtocolGame() ~= nil)
        end
    )");
    g_game.processGameEnd();
    EXPECT_THAT(heard(), ElementsAre("onGameEnd Knight true false true"));
    EXPECT_THAT(protocol.calls, ElementsAre("disconnect"));
    EXPECT_EQ(g_game.getCharacterName(), "");
    EXPECT_EQ(g_game.getWorldName(), "");
    EXPECT_EQ(g_game.getLocalPlayer(), nullptr);
    EXPECT_EQ(g_game.getProtocol(), nullptr);
    // This switch belongs to the client and not to the session, so the end leaves it on and the
    // test has to turn it off.
    EXPECT_TRUE(g_game.isTileThingLuaCallbackEnabled());
    g_game.enableTileThingLuaCallback(false);
}

// Gives the session's values and the settings something other than their defaults, then resets
// once. Without those changes a value that the reset forgot would look restored.
TEST_F(GameTest, TheResetRestoresTheSessionAndKeepsTheSettings)
{
    goOnline();
    g_game.setDead(true);
    g_game.setServerBeat(120);
    g_game.setCanReportBugs(true);
    g_game.setCanExivaOptions(true);
    g_game.setOpenPvpSituations(3);
    g_game.setUnjustifiedPoints({1, 2, 3, 4, 5, 6, 7});
    g_game.setGMActions({1, 2});
    g_game.noteItemChargeMaximum(3031, 5);
    g_game.setWalkMaxSteps(4);
    g_game.setPingDelay(1234);
    g_game.setCustomOs(static_cast<Zmb::OperatingSystem_t>(5));
    g_game.setLootHighlightAnswer(99, false);
    g_map.setAwareRange({3, 3, 3, 3});
    // Set on the class, so it hears each container close and notes the id, which shows that the
    // reset closes containers and does not merely forget them.
    run("closed = {} function Container.onClose(self) closed[#closed + 1] = self:getId() end");
    // Holds its own pointers, so the boxes can still be asked whether they are closed after g_game
    // has let go of them.
    std::vector<ContainerPtr> boxes;
    for (const uint8_t id : {0, 3}) {
        boxes.push_back(std::make_shared<Container>(Container::Description{.id = id, .capacity = 8, .name = "box"}));
        g_game.setContainer(id, boxes.back());
    }
    // An unknown id adds no entry that the reset would close.
    EXPECT_EQ(g_game.getContainer(7), nullptr);

    // Called directly and not through processGameEnd, which is why no onGameEnd is heard and the
    // protocol is still there afterwards.
    g_game.resetGameStates();

    EXPECT_FALSE(g_game.isOnline());
    EXPECT_FALSE(g_game.isDead());
    EXPECT_EQ(g_game.getServerBeat(), 50);
    EXPECT_EQ(g_game.getPing(), -1);
    EXPECT_FALSE(g_game.canReportBugs());
    EXPECT_FALSE(g_game.canExivaOptions());
    EXPECT_EQ(g_game.getOpenPvpSituations(), 0);
    EXPECT_EQ(g_game.getUnjustifiedPoints(), UnjustifiedPoints());
    EXPECT_FALSE(g_game.isGM());
    EXPECT_EQ(g_game.getItemChargeMaximum(3031), 0U);
    EXPECT_EQ(g_game.getLocalPlayer(), nullptr);
    EXPECT_EQ(g_game.getAttackingCreature(), nullptr);
    EXPECT_EQ(g_game.getFollowingCreature(), nullptr);
    // The game start sends these same defaults as "sendChangeFightModes 2 0 true 0", where the
    // flag comes before the last number and not after it.
    EXPECT_EQ(std::make_tuple(g_game.getFightMode(), g_game.getChaseMode(), g_game.getPVPMode(), g_game.isSafeFight()),
        std::make_tuple(2, 0, 0, true));
    EXPECT_TRUE(g_game.getContainers().empty());
    EXPECT_EQ(text("table.concat(closed, ' ')"), "0 3");
    for (const ContainerPtr& box : boxes)
        EXPECT_TRUE(box->isClosed());
    EXPECT_EQ(g_map.getAwareRange(), (AwareRange{8, 6, 9, 7}));
    EXPECT_THAT(heard(), IsEmpty());

    // Kept: the protocol, the names, the settings and the switches.
    EXPECT_NE(g_game.getProtocol(), nullptr);
    // The reset keeps the names; it is processGameEnd that empties them.
    EXPECT_EQ(g_game.getCharacterName(), "Knight");
    EXPECT_EQ(g_game.getWalkMaxSteps(), 4);
    EXPECT_EQ(g_game.getPingDelay(), 1234);
    EXPECT_EQ(g_game.getOs(), 5);
    EXPECT_EQ(g_game.getLootHighlightAskTime(), 99);
    EXPECT_EQ(g_game.getProtocolVersion(), gametest::kProtocolVersion);

    run("Container.onClose = nil");
    g_game.setWalkMaxSteps(1);
    g_game.setPingDelay(Game::kPingDelay);
    g_game.setCustomOs(Zmb::ClientOsUnset);
    g_game.setLootHighlightAnswer(0, true);
}

TEST_F(GameTest, TheEnterGameClearsThePendingFlagOnceTheMessageIsDone)
{
    logIn();
    // A pointer of its own keeps the player alive once the session's end has dropped it, so the
    // flag can still be read.
    const LocalPlayerPtr player = g_game.getLocalPlayer();
    player->setPendingGame(true);
    g_game.processEnterGame();
    // Still set when the call returns: the clearing waits in the dispatcher, so script handlers of
    // the message see the flag as pending.
    EXPECT_TRUE(player->isPendingGame());
    // Even when the session is gone by then.
    g_game.processGameEnd();
    // Runs the waiting event after the session has gone. It must therefore reach the player
    // without asking g_game for it, which would give null by now.
    g_dispatcher.poll();
    EXPECT_FALSE(player->isPendingGame());
}

// The game objects send through the session: a typing flag goes out by the
// session's protocol once the player can act.
TEST_F(GameTest, TheGameObjectsReachTheSessionsProtocol)
{
    ProtocolRecorder& protocol = logIn();
    protocol.connected = true;
    run("g_game.getLocalPlayer():sendTyping()");
    // A connection alone is not enough; the game must have started.
    EXPECT_THAT(protocol.callsStartingWith("sendMessage"), IsEmpty());
    g_game.processGameStart();
    run("g_game.getLocalPlayer():sendTyping()");
    // Exactly one, so the flag from the log-in was dropped and not held back to be sent later.
    EXPECT_EQ(protocol.callsStartingWith("sendMessage").size(), 1U);
}

// The keep-alive of a session that has ended never reaches the next one.
TEST_F(GameTest, NoEventOfASessionOutlivesItsEnd)
{
    for (const Zmb::GameFeature feature : {Zmb::GamePing, Zmb::GameNewPing})
        g_game.enableFeature(feature);
    goOnline();
    g_game.processGameEnd();
    // The next session is only logging in, so it has no keep-alive of its own, and whatever it
    // records from here on would come from the first one.
    ProtocolRecorder& next = logIn();
    // Connected, so that a leftover event is not silent merely for lack of a connection.
    next.connected = true;
    // Long enough idle for a connection check to call it failing.
    next.idleMillis = 6000;
    next.calls.clear();
    heard();
    // Gives events the first session had scheduled within this span time to come due.
    wait(6000);
    EXPECT_THAT(next.calls, IsEmpty());
    EXPECT_THAT(heard(), IsEmpty());
}

} // namespace
