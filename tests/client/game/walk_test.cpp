// The player's walk over a small real map: the step cases (predicted, sent
// alone with the walk lock, refused, waiting for the running step), the
// waits and their bounds, paths, turns and stops.

#include "sessionmaptest.h"

#include <client/game/walkschedule.h>

#include <support/logcapture.h>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using sessionmaptest::kBoxSquare;
using sessionmaptest::kStart;
using sessionmaptest::SessionMapTest;
using testing::ElementsAre;
using testing::IsEmpty;
using Calls = std::vector<std::string>;

// Walks the player over the small map and checks what the session sends, tells the scripts, locks
// and schedules. Tests go online through goOnlineOnMap, press keys through g_game or Lua, move the
// test's clock with wait and read the protocol's calls. At speed 0 a step may start at once, so
// the target square decides; speeds of 220 and 50 keep a step running for others to wait on. Path
// searches answer from another thread, so the test that needs one polls in real time. Tests that
// open a session per row end it there, because the map's contents go with it.
constexpr int64_t kLockMillis = 1000;

// Runs the logic thread's events until the test holds (the map's path
// search answers from a worker), for ten seconds at most.
bool pollUntil(const std::function<bool()>& done)
{
    // Real time, not the test's clock, since the search runs on a thread that the test's clock
    // does not drive.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        g_dispatcher.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, so a result that came with the last poll still counts. A timeout gives
    // false.
    return done();
}

// Only North, where a box does not block the way, is predicted, and it takes no lock. Stairs, a
// missing tile and a bare tile cannot be predicted: the step is sent alone and a lock of 250 ms
// holds the next one back. A wall stops the step before anything is sent.
TEST_F(SessionMapTest, AStepIsPredictedSentAloneOrRefusedByTheSquare)
{
    const struct Case
    {
        const char* name;
        Zmb::Direction direction;
        // A walk lock of kLockMillis runs when the key is pressed.
        bool locked;
        // Handed to walk. The wall row sets it and still schedules nothing: a refused step does
        // not wait, only one held up by the lock or a running step does.
        bool schedule;
        // The value walk returns, and also whether the scripts are told of the step.
        bool sent;
        Calls calls;
        // The lock that holds afterwards, from now on; 0 for none.
        int64_t lock;
        // Whether the player moves ahead of the server's answer.
        bool predicted;
        Zmb::Direction scheduled;
    } cases[] = {
        {"walkable", Zmb::North, false, false, true, {"sendWalkNorth"}, 0, true, Zmb::InvalidDirection},
        {"wall", Zmb::East, false, true, false, {}, 0, false, Zmb::InvalidDirection},
        {"stairs down", Zmb::South, false, false, true, {"sendWalkSouth"}, 250, false, Zmb::InvalidDirection},
        {"up the player's stairs", Zmb::SouthWest, false, false, true, {"sendWalkSouthWest"}, 250, false, Zmb::InvalidDirection},
        {"no tile", Zmb::NorthEast, false, false, true, {"sendWalkNorthEast"}, 250, false, Zmb::InvalidDirection},
        {"bare tile", Zmb::West, false, false, true, {"sendWalkWest"}, 250, false, Zmb::InvalidDirection},
        {"locked", Zmb::South, true, false, false, {}, kLockMillis, false, Zmb::InvalidDirection},
        {"locked, scheduled", Zmb::South, true, true, false, {}, kLockMillis, false, Zmb::South},
        {"no direction", Zmb::InvalidDirection, false, true, false, {}, 0, false, Zmb::InvalidDirection},
    };
    hear({"onWalk", "onForceWalk"});
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new session for each row, so no lock, prediction or waiting step carries over. Speed 0
        // leaves no running step to get in the way.
        const LocalPlayerPtr player = goOnlineOnMap();
        ProtocolRecorder& protocol = protocols.last();
        if (row.locked)
            player->lockWalk(kLockMillis);
        // Read only now, because going online moves the clock. For stairs the lock must end at
        // this time plus 250.
        const int64_t now = g_clock.millis();

        EXPECT_EQ(g_game.walk(row.direction, row.schedule), row.sent);
        EXPECT_EQ(protocol.calls, row.calls);
        // Without a lock the expiration is 0, not the current time.
        EXPECT_EQ(player->getWalkLockExpiration(), row.lock > 0 ? now + row.lock : 0);
        EXPECT_EQ(player->isPreWalking(), row.predicted);
        EXPECT_EQ(g_game.getScheduledWalkDirection(), row.scheduled);
        const int direction = row.direction;
        // Both callbacks carry the direction as a number, onWalk before onForceWalk.
        const Calls told{fmt::format("onWalk {}", direction), fmt::format("onForceWalk {}", direction)};
        EXPECT_EQ(heard(), row.sent ? told : Calls{});
        if (row.sent) {
            EXPECT_EQ(g_game.getLastWalkDirection(), row.direction);
        }

        // A step that waits fires at once (no step runs), still meets the
        // lock and is not scheduled again.
        wait(1);
        EXPECT_EQ(g_game.getScheduledWalkDirection(), Zmb::InvalidDirection);
        EXPECT_EQ(protocol.calls, row.calls);
        g_game.processGameEnd();
    }
}

TEST_F(SessionMapTest, AScheduledStepGoesAtTheEndOfTheRunningOne)
{
    const LocalPlayerPtr player = goOnlineOnMap(220);
    ProtocolRecorder& protocol = protocols.last();
    // No step is running, so this one goes at once in spite of the schedule flag.
    ASSERT_TRUE(g_game.walk(Zmb::North, true));
    const int duration = player->getStepDuration();
    // Keeps the waits below positive and leaves room for the early presses.
    ASSERT_GT(duration, 100);
    wait(10);

    // Without schedule nothing waits; then the first press schedules and
    // the same key again changes nothing.
    EXPECT_FALSE(g_game.walk(Zmb::North, false));
    EXPECT_EQ(g_game.getScheduledWalkDirection(), Zmb::InvalidDirection);
    EXPECT_FALSE(g_game.walk(Zmb::North, true));
    EXPECT_FALSE(g_game.walk(Zmb::North, true));
    EXPECT_EQ(g_game.getScheduledWalkDirection(), Zmb::North);

    // With the 10 ms already passed this stands 1 ms before the end. For a step of 300 ms: 10 +
    // 289 = 299, and the next millisecond must send the waiting step.
    wait(duration - 10 - 1);
    EXPECT_THAT(protocol.calls, ElementsAre("sendWalkNorth"));
    wait(1);
    EXPECT_THAT(protocol.calls, ElementsAre("sendWalkNorth", "sendWalkNorth"));
    EXPECT_EQ(g_game.getScheduledWalkDirection(), Zmb::InvalidDirection);
}

TEST_F(SessionMapTest, AStepTakenOrCancelledDropsTheWaitingOne)
{
    const struct Case
    {
        const char* name;
        // Runs 5 ms into a step of `duration`, with South waiting for its end.
        std::function<void(int duration)> meanwhile;
        // All calls after North, in full: a replaced or dropped South must not appear beside the
        // expected one.
        Calls calls;
    } cases[] = {
        {"nothing", [](int) {}, {"sendWalkSouth"}},
        {"another key replaces it", [](int) { g_game.walk(Zmb::NorthEast, true); }, {"sendWalkNorthEast"}},
        {"a step taken as soon as it may",
            [](int duration) {
                // Stands 9 ms before the end of the step: 5 + (duration - 14). West pressed there
                // is the step that goes out, and South, due at the end, is dropped.
                wait(duration - 5 - 9);
                g_game.walk(Zmb::West, true);
            },
            {"sendWalkWest"}},
        {"attack and follow cancelled", [](int) { g_game.cancelAttackAndFollow(); }, {"sendCancelAttackAndFollow"}},
        {"the session ended", [](int) { g_game.processGameEnd(); }, {"disconnect"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const LocalPlayerPtr player = goOnlineOnMap(220);
        ProtocolRecorder& protocol = protocols.last();
        ASSERT_TRUE(g_game.walk(Zmb::North, false));
        const int duration = player->getStepDuration();
        protocol.calls.clear();
        // The row depends on this press being held: false with nothing sent means that South
        // waits.
        ASSERT_FALSE(g_game.walk(Zmb::South, true));
        wait(5);
        row.meanwhile(duration);
        // Passes the end of the first step in every row, so a South that was wrongly kept would
        // have gone out by now.
        wait(duration + 10);
        EXPECT_EQ(protocol.calls, row.calls);
        g_game.processGameEnd();
    }
}

TEST_F(SessionMapTest, TheWaitIsWhatIsLeftOfTheStepWithinOneToTwoThousandMilliseconds)
{
    const struct Case
    {
        // The fraction is dropped and the result kept between 1 and 2000: 250.7 gives 250, 0.4 and
        // -30 give 1, 5000 gives 2000.
        double remaining;
        int delay;
    } cases[] = {{0.4, 1}, {-30, 1}, {1.9, 1}, {250.7, 250}, {2000, 2000}, {5000, 2000}};
    for (const Case& row : cases)
        EXPECT_EQ(WalkSchedule::delayFor(row.remaining), row.delay) << row.remaining;

    // A step of about three seconds: the key waits two, finds the step
    // still running, and may schedule again.
    const LocalPlayerPtr player = goOnlineOnMap(50);
    ProtocolRecorder& protocol = protocols.last();
    ASSERT_TRUE(g_game.walk(Zmb::North, false));
    const int duration = player->getStepDuration();
    // The step must outlast the longest wait by a clear margin, or the key would fire after its
    // end and the case would prove nothing.
    ASSERT_GT(duration, 2500);
    EXPECT_FALSE(g_game.walk(Zmb::NorthEast, true));
    wait(WalkSchedule::kMaxDelay - 1);
    EXPECT_EQ(g_game.getScheduledWalkDirection(), Zmb::NorthEast);
    // The wait is over while the step still runs. The key is given up, neither sent nor scheduled
    // again by itself.
    wait(1);
    EXPECT_EQ(g_game.getScheduledWalkDirection(), Zmb::InvalidDirection);
    EXPECT_THAT(protocol.calls, ElementsAre("sendWalkNorth"));

    EXPECT_FALSE(g_game.walk(Zmb::NorthEast, true));
    // The second press waits only for what is left: for a step of 3000 ms, 3000 - 2000 = 1000.
    wait(duration - WalkSchedule::kMaxDelay);
    EXPECT_THAT(protocol.calls, ElementsAre("sendWalkNorth", "sendWalkNorthEast"));
}

TEST_F(SessionMapTest, AStepEndsTheFollowFirst)
{
    hear({"onWalk", "onFollowingCreatureChange"});
    goOnlineOnMap();
    const CreaturePtr wolf = creature(8, "wolf");
    g_game.follow(wolf);
    // Drops the message and the callback that starting the follow caused, so only the step's own
    // remain.
    protocols.last().calls.clear();
    heard();

    EXPECT_TRUE(g_game.walk(Zmb::NorthEast, false));
    // The message that ends the follow must leave before the step.
    EXPECT_THAT(protocols.last().calls, ElementsAre("sendFollow 0 8", "sendWalkNorthEast"));
    // The callback gets the new creature, none, and then the old one. The 4 is the number of
    // NorthEast.
    EXPECT_THAT(heard(), ElementsAre("onFollowingCreatureChange nil wolf", "onWalk 4"));
    EXPECT_FALSE(g_game.isFollowing());
}

TEST_F(SessionMapTest, ADirectionKeyDuringAnAutoWalkWalksToTheNeighbouringSquare)
{
    hear({"onAutoWalk"});
    const LocalPlayerPtr player = goOnlineOnMap();
    ProtocolRecorder& protocol = protocols.last();
    // Towards the bare tile, which no path reaches.
    ASSERT_TRUE(player->autoWalk({99, 100, 7}));
    ASSERT_TRUE(player->isAutoWalking());

    // False, because no step is sent directly: the running auto-walk is stopped and a new one to
    // the square north takes its place.
    EXPECT_FALSE(g_game.walk(Zmb::North, false));
    EXPECT_THAT(protocol.calls, ElementsAre("sendStop"));
    EXPECT_EQ(player->getAutoWalkDestination(), kBoxSquare);
    // The player's path goes out through the session in one message.
    ASSERT_TRUE(pollUntil([&] { return protocol.calls.size() == 2; }));
    // The new path is one step, and 0 is north.
    EXPECT_THAT(protocol.calls, ElementsAre("sendStop", "sendAutoWalk 0"));
    EXPECT_THAT(heard(), ElementsAre("onAutoWalk {0}"));
}

TEST_F(SessionMapTest, APathGoesOutWholeUpToOneHundredTwentySevenSteps)
{
    hear({"onAutoWalk", "onFollowingCreatureChange"});
    // Steps run 1, 2, ... 7, 0, 1, so each is a direction from 0 to 7 and a path of three or more
    // starts with 1 2 3.
    run("function path(length) local steps = {} for i = 1, length do steps[i] = i % 8 end return steps end");
    const struct Case
    {
        const char* name;
        int length;
        bool following;
        bool connected;
        // Steps in the message, 0 when none may be sent. A path of 128 is refused whole and
        // logged, not cut to 127.
        size_t steps;
        std::string heard;
        bool tooGreat;
    } cases[] = {
        {"127 steps", 127, false, true, 127, "onAutoWalk", false},
        {"128 steps", 128, false, true, 0, "", true},
        {"no steps", 0, false, true, 0, "", false},
        {"while following", 3, true, true, 3, "onFollowingCreatureChange", false},
        {"not connected", 3, false, false, 0, "", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        goOnlineOnMap();
        ProtocolRecorder& protocol = protocols.last();
        if (row.following) {
            g_game.follow(creature(8, "wolf"));
            protocol.calls.clear();
            heard();
        }
        // Set after the follow, which needs the connection to be up.
        protocol.connected = row.connected;
        const LogCapture log;
        run(fmt::format("g_game.autoWalk(path({}), {{x = 100, y = 100, z = 7}})", row.length));

        const Calls walks = protocol.callsStartingWith("sendAutoWalk");
        ASSERT_EQ(walks.size(), row.steps > 0 ? 1U : 0U);
        if (row.steps > 0) {
            // One space stands before each step, so the spaces count the steps: "sendAutoWalk 1 2
            // 3" has three.
            EXPECT_EQ(count(walks[0], " "), row.steps);
            EXPECT_TRUE(walks[0].starts_with("sendAutoWalk 1 2 3"));
        }
        if (row.following) {
            // As with a single step, the follow ends before the path goes out.
            EXPECT_THAT(protocol.calls, ElementsAre("sendFollow 0 8", "sendAutoWalk 1 2 3"));
        }
        // The first callback heard, by its name.
        const Calls callbacks = heard();
        // Cuts the line at its first space. A callback without arguments has none, and substr then
        // keeps the whole name.
        EXPECT_EQ(callbacks.empty() ? "" : callbacks[0].substr(0, callbacks[0].find(' ')), row.heard);
        EXPECT_EQ(log.saw("Auto walk path too great"), row.tooGreat);
        g_game.processGameEnd();
    }
}

TEST_F(SessionMapTest, TurnsStepsAndStopsSendTheirMessage)
{
    hear({"onForceWalk"});
    const struct Case
    {
        const char* call;
        Calls calls;
        // Only onForceWalk is listened for. Direction 9 shows that the callback comes even when no
        // message fits the direction, while turn(4), a diagonal, sends and tells nothing.
        Calls heard;
    } cases[] = {
        {"g_game.turn(0)", {"sendTurnNorth"}, {}},
        {"g_game.turn(1)", {"sendTurnEast"}, {}},
        {"g_game.turn(2)", {"sendTurnSouth"}, {}},
        {"g_game.turn(3)", {"sendTurnWest"}, {}},
        {"g_game.turn(4)", {}, {}},
        {"g_game.forceWalk(6)", {"sendWalkSouthWest"}, {"onForceWalk 6"}},
        {"g_game.forceWalk(7)", {"sendWalkNorthWest"}, {"onForceWalk 7"}},
        {"g_game.forceWalk(9)", {}, {"onForceWalk 9"}},
        {"g_game.stop()", {"sendStop"}, {}},
        // Missing arguments read as 0 and false: north, not scheduled.
        {"g_game.walk()", {"sendWalkNorth"}, {"onForceWalk 0"}},
    };
    goOnlineOnMap();
    ProtocolRecorder& protocol = protocols.last();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.call);
        // All rows share one session, so a lock left by one row's step could otherwise refuse the
        // walk of a later one.
        g_game.getLocalPlayer()->unlockWalk();
        protocol.calls.clear();
        run(row.call);
        EXPECT_EQ(protocol.calls, row.calls);
        EXPECT_EQ(heard(), row.heard);
    }

    // Not connected, none of them sends or tells anything.
    protocol.connected = false;
    protocol.calls.clear();
    for (const Case& row : cases)
        run(row.call);
    // Lua gets a plain false, even with scheduling asked for.
    EXPECT_EQ(text("g_game.walk(1, true)"), "false");
    EXPECT_THAT(protocol.calls, IsEmpty());
    EXPECT_THAT(heard(), IsEmpty());
}

TEST_F(SessionMapTest, AStopEndsTheFollowButNotTheAttack)
{
    const LocalPlayerPtr player = goOnlineOnMap();
    ProtocolRecorder& protocol = protocols.last();
    const CreaturePtr rat = creature(7, "rat");
    g_game.attack(rat);
    protocol.calls.clear();
    // Nothing is followed here, so the stop is the only message, and the attack goes on.
    g_game.stop();
    EXPECT_THAT(protocol.calls, ElementsAre("sendStop"));
    EXPECT_TRUE(g_game.isAttacking());

    // The player's refused step during an auto-walk stops the session.
    g_game.follow(creature(8, "wolf"));
    protocol.calls.clear();
    ASSERT_TRUE(player->autoWalk(kBoxSquare));
    // The retry reaches the session's stop, which ends the follow first and then sends its own
    // message.
    ASSERT_TRUE(player->retryAutoWalk());
    EXPECT_THAT(protocol.calls, ElementsAre("sendFollow 0 8", "sendStop"));
    EXPECT_FALSE(g_game.isFollowing());
    // The retry was accepted, so the auto-walk is ended here and not left for the tear-down.
    player->stopAutoWalk();
}

} // namespace
