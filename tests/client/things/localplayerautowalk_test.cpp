// The local player's auto-walk over a path search that hands back canned
// results and a session that records what it is handed: the search asked,
// the lock, the path sent and cut, the failures and retries with their
// delays, a walk going on past a cut path, and arrival.

#include "creaturetest.h"

#include <client/things/localplayer.h>
#include <framework/events/scheduledevent.h>

#include <functional>

namespace {

using Path = std::vector<Zmb::Direction>;

// Keeps every search with its callback, for the test to answer.
class PathRecordingWorld : public creaturetest::CreatureWorld
{
public:
    struct Search
    {
        Position start;
        Position goal;
        std::function<void(const PathFindResultPtr&)> callback;
    };

    void findPathAsync(const Position& start, const Position& goal, std::function<void(const PathFindResultPtr&)> callback) override
    {
        searches.push_back({start, goal, std::move(callback)});
    }

    std::vector<Search> searches;
};

class LocalPlayerAutoWalkTest : public creaturetest::CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        setThingsWorld(&paths);
        freshPlayer();
    }
    void TearDown() override
    {
        player->stopAutoWalk();
        player->stopWalk();
        player.reset();
        paths.searches.clear();
        run("p = nil");
        CreatureTest::TearDown();
    }

    // A player at kStart, noting "onAutoWalkFail" in the log, with nothing
    // searched, sent or logged yet.
    void freshPlayer()
    {
        if (player) {
            player->stopAutoWalk();
            player->stopWalk();
        }
        setNow(10'000);
        player = std::make_shared<LocalPlayer>();
        player->setPosition(kStart);
        player->setSpeed(220);
        noteCallbacks(player, {"onAutoWalkFail"}, "p");
        paths.searches.clear();
        session.calls.clear();
        session.autoWalks.clear();
        takeLog();
    }

    // The search answers as the map's posted event would.
    void answer(size_t search, Zmb::PathFindResult status, const Path& path = {})
    {
        ASSERT_LT(search, paths.searches.size());
        auto result = std::make_shared<PathFindResult>();
        result->status = status;
        result->path = path;
        result->complexity = 1;
        result->start = paths.searches[search].start;
        result->destination = paths.searches[search].goal;
        paths.searches[search].callback(result);
    }

    void retries(int count)
    {
        for (int made = 0; made < count; ++made)
            player->retryAutoWalk();
    }

    // What the walk asked of the session; the moves the sound follows left
    // out.
    std::string sessionCalls() const
    {
        std::string joined;
        for (const std::string& call : session.calls) {
            if (!call.starts_with("moved"))
                joined += (joined.empty() ? "" : "; ") + call;
        }
        return joined;
    }

    // The delay of the pending retry; -1 when none is pending.
    int pendingRetryDelay() const
    {
        const ScheduledEventPtr& event = player->getAutoWalkContinueEvent();
        return event && !event->isCanceled() && !event->isExecuted() ? event->delay() : -1;
    }

    static Path east(size_t steps) { return Path(steps, Zmb::East); }

    static constexpr Position kStart{100, 100, 7};
    static constexpr Position kGoal{103, 100, 7};
    PathRecordingWorld paths;
    std::shared_ptr<LocalPlayer> player;
};

TEST_F(LocalPlayerAutoWalkTest, TheWalksEdgeCases)
{
    struct Case
    {
        const char* name;
        std::function<bool()> act;
        bool result;
        size_t searches;
        bool autoWalking;
        bool locked;
        int retriesMade;
        int retryDelay;
        const char* sessionCalls;
        const char* log;
    };
    const Case cases[] = {
        {"the own position starts nothing", [&] { return player->autoWalk(kStart, false); }, true, 0, false, false, 0, -1, "", ""},
        {"a destination off the map starts nothing", [&] { return player->autoWalk(Position(), false); }, true, 0, false, false, 0, -1, "", ""},
        {"a destination beyond the map's edge starts nothing", [&] { return player->autoWalk({65535, 100, 7}, false); }, true, 0, false, false, 0,
            -1, "", ""},
        {"a destination above the highest floor starts nothing", [&] { return player->autoWalk({100, 100, 16}, false); }, true, 0, false, false,
            0, -1, "", ""},
        {"a walk searches and locks", [&] { return player->autoWalk(kGoal, false); }, true, 1, true, true, 0, -1, "", ""},
        {"a retry keeps the counter and takes no lock",
            [&] {
                player->autoWalk(kGoal, false);
                player->unlockWalk();
                retries(2);
                return player->autoWalk(kGoal, true);
            },
            true, 2, true, false, 2, -1, "stop; stop", ""},
        {"a walk without retry resets the counter",
            [&] {
                player->autoWalk(kGoal, false);
                retries(2);
                return player->autoWalk(kGoal, false);
            },
            true, 2, true, true, 0, -1, "stop; stop", ""},
        {"a path of 200 directions is sent as its first 127",
            [&] {
                player->autoWalk({300, 100, 7}, false);
                answer(0, Zmb::PathFindResultOk, east(200));
                return true;
            },
            true, 1, true, true, 0, -1, "autoWalk 127 from 100,100,7", ""},
        {"a failed search with no retry made fails at once",
            [&] {
                player->autoWalk(kGoal, false);
                answer(0, Zmb::PathFindResultNoWay);
                return true;
            },
            true, 1, false, true, 0, -1, "", "onAutoWalkFail 4"},
        {"a failed search after two retries searches again after 400 ms",
            [&] {
                player->autoWalk(kGoal, false);
                retries(2);
                answer(0, Zmb::PathFindResultTooFar);
                return true;
            },
            true, 1, true, true, 3, 400, "stop; stop", ""},
        {"an empty path fails with status 0",
            [&] {
                player->autoWalk(kGoal, false);
                answer(0, Zmb::PathFindResultOk);
                return true;
            },
            true, 1, false, true, 0, -1, "", "onAutoWalkFail 0"},
        {"the result of an older walk is dropped",
            [&] {
                player->autoWalk(kGoal, false);
                player->autoWalk({100, 103, 7}, false);
                answer(0, Zmb::PathFindResultOk, east(3));
                return true;
            },
            true, 2, true, true, 0, -1, "", ""},
        {"of two searches for one destination only the later one walks",
            [&] {
                player->autoWalk(kGoal, false);
                player->autoWalk(kGoal, false);
                answer(0, Zmb::PathFindResultOk, east(3));
                answer(1, Zmb::PathFindResultOk, east(3));
                return true;
            },
            true, 2, true, true, 0, -1, "autoWalk 3 from 100,100,7", ""},
        {"a stopped walk drops its result",
            [&] {
                player->autoWalk(kGoal, false);
                player->stopAutoWalk();
                answer(0, Zmb::PathFindResultNoWay);
                return true;
            },
            true, 1, false, true, 0, -1, "", ""},
        {"retryAutoWalk after three retries retries once more after 200 ms",
            [&] {
                player->autoWalk(kGoal, false);
                retries(3);
                return player->retryAutoWalk();
            },
            true, 1, true, true, 4, 200, "stop; stop; stop; stop", ""},
        {"retryAutoWalk after four retries ends the walk",
            [&] {
                player->autoWalk(kGoal, false);
                retries(4);
                return player->retryAutoWalk();
            },
            false, 1, false, true, 4, -1, "stop; stop; stop; stop; stop", ""},
        {"retryAutoWalk without a walk does nothing", [&] { return player->retryAutoWalk(); }, false, 0, false, false, 0, -1, "", ""},
        {"stopAutoWalk keeps the counter and cancels the retry",
            [&] {
                player->autoWalk(kGoal, false);
                retries(2);
                player->stopAutoWalk();
                return true;
            },
            true, 1, false, true, 2, -1, "stop; stop", ""},
        {"a server step resets the counter",
            [&] {
                player->autoWalk(kGoal, false);
                retries(2);
                player->walk(kStart, {101, 100, 7});
                return true;
            },
            true, 1, true, true, 0, 200, "stop; stop", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        freshPlayer();
        EXPECT_EQ(row.act(), row.result);
        EXPECT_EQ(paths.searches.size(), row.searches);
        EXPECT_EQ(player->isAutoWalking(), row.autoWalking);
        EXPECT_EQ(player->isWalkLocked(), row.locked);
        EXPECT_EQ(player->getAutoWalkRetries(), row.retriesMade);
        EXPECT_EQ(pendingRetryDelay(), row.retryDelay);
        EXPECT_EQ(sessionCalls(), row.sessionCalls);
        EXPECT_EQ(takeLog(), row.log);
        for (const PathRecordingWorld::Search& search : paths.searches)
            EXPECT_EQ(search.start, kStart);
    }
}

TEST_F(LocalPlayerAutoWalkTest, TheLockOfAWalkLastsAQuarterSecond)
{
    player->autoWalk(kGoal, false);
    setNow(10'000 + LocalPlayer::kAutoWalkLockMs - 1);
    EXPECT_TRUE(player->isWalkLocked());
    setNow(10'000 + LocalPlayer::kAutoWalkLockMs);
    EXPECT_FALSE(player->isWalkLocked());
}

// The protocol's handling of a refused step, played by hand: a search that
// keeps failing afterwards is tried again after 200, 300, 400 and 500 ms,
// then the walk fails.
TEST_F(LocalPlayerAutoWalkTest, AFailingSearchAfterARefusedStepEndsAfterThreeRetries)
{
    player->autoWalk(kGoal, false);
    answer(0, Zmb::PathFindResultOk, east(3));
    player->stopWalk();
    player->lockWalk(250);
    ASSERT_TRUE(player->retryAutoWalk());

    int64_t now = 10'000;
    for (const int delay : {200, 300, 400, 500}) {
        SCOPED_TRACE(delay);
        const size_t searched = paths.searches.size();
        now += delay;
        setNow(now - 1);
        poll();
        EXPECT_EQ(paths.searches.size(), searched);
        setNow(now);
        poll();
        ASSERT_EQ(paths.searches.size(), searched + 1);
        EXPECT_EQ(paths.searches.back().goal, kGoal);
        EXPECT_EQ(takeLog(), "");
        answer(searched, Zmb::PathFindResultNoWay);
    }
    EXPECT_EQ(takeLog(), "onAutoWalkFail 4");
    EXPECT_FALSE(player->isAutoWalking());
    setNow(now + 1000);
    poll();
    EXPECT_EQ(paths.searches.size(), 5u);
    EXPECT_EQ(sessionCalls(), "autoWalk 3 from 100,100,7; stop");
}

// The session's walk of the sent steps, played by hand.
TEST_F(LocalPlayerAutoWalkTest, AWalkGoesOnFromWhereACutPathEnds)
{
    const Position goal{300, 100, 7};
    player->autoWalk(goal, false);
    answer(0, Zmb::PathFindResultOk, east(200));
    EXPECT_EQ(player->getLastAutoWalkPosition(), Position(227, 100, 7));

    player->setPosition({226, 100, 7});
    EXPECT_EQ(paths.searches.size(), 1u);
    setNow(20'000);
    player->setPosition({227, 100, 7});
    ASSERT_EQ(paths.searches.size(), 2u);
    EXPECT_EQ(paths.searches[1].start, Position(227, 100, 7));
    EXPECT_EQ(paths.searches[1].goal, goal);
    EXPECT_TRUE(player->isWalkLocked());
    answer(1, Zmb::PathFindResultOk, east(73));
    EXPECT_EQ(sessionCalls(), "autoWalk 127 from 100,100,7; autoWalk 73 from 227,100,7");

    // Arrival ends the walk without a failure.
    player->setPosition(goal);
    EXPECT_FALSE(player->isAutoWalking());
    EXPECT_EQ(player->getLastAutoWalkPosition(), Position());
    EXPECT_EQ(paths.searches.size(), 2u);
    EXPECT_EQ(takeLog(), "");
}

TEST_F(LocalPlayerAutoWalkTest, ScriptsWalkThePlayer)
{
    EXPECT_EQ(text("p:autoWalk(p:getPosition(), false)"), "true");
    EXPECT_EQ(text("p:isAutoWalking()"), "false");
    EXPECT_EQ(text("p:autoWalk({x = 103, y = 100, z = 7})"), "true");
    EXPECT_EQ(text("p:isAutoWalking()"), "true");
    ASSERT_EQ(paths.searches.size(), 1u);
    EXPECT_EQ(paths.searches[0].goal, kGoal);
    run("p:stopAutoWalk()");
    EXPECT_EQ(text("p:isAutoWalking()"), "false");

    run("p:lockWalk(1000)");
    EXPECT_EQ(text("p:isWalkLocked()"), "true");
    run("p:unlockWalk()");
    EXPECT_EQ(text("p:isWalkLocked()"), "false");
    run("p:preWalk(1)");
    EXPECT_EQ(text("tostring(p:isPreWalking()) .. ' ' .. tostring(p:isServerWalking())"), "true false");
}

} // namespace
