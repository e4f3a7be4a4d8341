// The local player's walk lock and predicted steps: when a step may start,
// a prediction confirmed, replaced or refused, the forward offsets that meet
// the server's on confirmation, and the lock on dying.

#include "creaturetest.h"

#include <client/things/localplayer.h>

namespace {

class LocalPlayerWalkTest : public creaturetest::CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        player = std::make_shared<LocalPlayer>();
        player->setPosition(kStart);
        // 710 ms a straight step on ground of no speed (counted as 150).
        player->setSpeed(220);
        g_lua.pushObject(player);
        g_lua.setGlobal("p");
    }
    void TearDown() override
    {
        player->stopWalk();
        player.reset();
        run("p = nil");
        CreatureTest::TearDown();
    }

    // Moves the clock to `millis` after `start` and runs the step updates
    // that are due.
    static void at(int64_t start, int64_t millis)
    {
        setNow(start + millis);
        poll();
    }

    static constexpr Position kStart{100, 100, 7};
    static constexpr int64_t kStep = 710;
    std::shared_ptr<LocalPlayer> player;
};

TEST_F(LocalPlayerWalkTest, AStepMayStartNineMillisecondsEarlyUnlessLockedOrDead)
{
    const int64_t start = 2000;
    setNow(start);
    player->preWalk(Zmb::East);
    ASSERT_EQ(player->getStepDuration(false, Zmb::InvalidDirection), kStep);
    setNow(start + kStep - 10);
    EXPECT_FALSE(player->canWalk());
    setNow(start + kStep - 9);
    EXPECT_TRUE(player->canWalk());

    player->lockWalk(1000);
    player->lockWalk(100);
    EXPECT_TRUE(player->isWalkLocked());
    EXPECT_FALSE(player->canWalk(false));
    EXPECT_TRUE(player->canWalk(true));
    // Called with the object alone, scripts honour the lock.
    EXPECT_EQ(text("p:canWalk()"), "false");
    setNow(start + kStep - 9 + 999);
    EXPECT_TRUE(player->isWalkLocked());
    setNow(start + kStep - 9 + 1000);
    EXPECT_FALSE(player->isWalkLocked());
    EXPECT_TRUE(player->canWalk());

    run("p:lockWalk(1000)");
    EXPECT_EQ(text("p:isWalkLocked()"), "true");
    run("p:unlockWalk()");
    EXPECT_EQ(text("p:isWalkLocked()"), "false");

    player->setHealthPercent(0);
    EXPECT_FALSE(player->canWalk(true));
}

TEST_F(LocalPlayerWalkTest, APredictionRunsOnItsSquareAndASecondOneIsIgnored)
{
    run("p:preWalk(1)");
    EXPECT_EQ(text("tostring(p:isPreWalking()) .. ' ' .. tostring(p:isServerWalking()) .. ' ' .. tostring(p:isWalking())"),
        "true false true");
    EXPECT_EQ(player->getPosition(), kStart);
    EXPECT_EQ(player->getPreWalkDestination(), Position(101, 100, 7));
    player->preWalk(Zmb::North);
    EXPECT_EQ(player->getPreWalkDestination(), Position(101, 100, 7));
    EXPECT_EQ(player->getDirection(), Zmb::East);

    // No direction predicts nothing.
    player->stopWalk();
    EXPECT_FALSE(player->isPreWalking());
    EXPECT_FALSE(player->isWalking());
    EXPECT_EQ(player->getPreWalkDestination(), Position());
    run("p:preWalk(8)");
    EXPECT_FALSE(player->isPreWalking());
    EXPECT_FALSE(player->isWalking());
}

TEST_F(LocalPlayerWalkTest, ConfirmationCarriesTheStepOnWithoutAJump)
{
    const int64_t start = 3000;
    setNow(start);
    player->preWalk(Zmb::East);
    // 222 ms of 710 are 10 of 32 pixels.
    at(start, 222);
    ASSERT_EQ(player->getWalkedPixels(), 10);
    EXPECT_EQ(player->getWalkOffset(), Point(10, 0));

    const Position target(101, 100, 7);
    player->walk(kStart, target);
    EXPECT_FALSE(player->isPreWalking());
    EXPECT_TRUE(player->isServerWalking());
    EXPECT_EQ(player->getWalkedPixels(), 10);
    EXPECT_EQ(player->getWalkTicksElapsed(), 222);
    // On the target square, 22 pixels back: the same point.
    EXPECT_EQ(player->getWalkOffset(), Point(-22, 0));

    // The confirmed step ends by itself.
    at(start, kStep + 50);
    EXPECT_FALSE(player->isWalking());
}

TEST_F(LocalPlayerWalkTest, AMoveElsewhereStartsANewStepAndACompletePredictionStaysOpen)
{
    const int64_t start = 4000;
    setNow(start);
    player->preWalk(Zmb::West);
    at(start, 300);
    EXPECT_EQ(player->getWalkOffset().x, -player->getWalkedPixels());
    player->walk(kStart, Position(100, 101, 7));
    EXPECT_FALSE(player->isPreWalking());
    EXPECT_EQ(player->getWalkTicksElapsed(), 0);
    EXPECT_EQ(player->getDirection(), Zmb::South);
    player->stopWalk();

    setNow(start + 1000);
    player->preWalk(Zmb::North);
    for (int64_t millis = 0; millis <= 2 * kStep; millis += 50)
        at(start + 1000, millis);
    EXPECT_EQ(player->getWalkedPixels(), 32);
    EXPECT_TRUE(player->isWalking());
    EXPECT_TRUE(player->isPreWalking());
    EXPECT_EQ(player->getWalkOffset(), Point(0, -32));
}

TEST_F(LocalPlayerWalkTest, AChangeOfFloorLetsTheNextStepStartAtOnce)
{
    setNow(5000);
    player->walk(kStart, Position(101, 100, 7));
    player->stopWalk();
    player->setPosition(Position(101, 100, 7));
    EXPECT_FALSE(player->canWalk());
    player->setPosition(Position(101, 100, 6));
    EXPECT_TRUE(player->canWalk());
    EXPECT_EQ(player->getWalkTicksElapsed(), player->getStepDuration(false, Zmb::InvalidDirection));
}

TEST_F(LocalPlayerWalkTest, DyingStopsThePredictedStepAndLocksWalking)
{
    setNow(6000);
    player->lockWalk(100);
    player->preWalk(Zmb::East);
    player->setHealthPercent(0);
    player->setHealth(0, 100);
    EXPECT_FALSE(player->isPreWalking());
    EXPECT_FALSE(player->isWalking());
    EXPECT_EQ(player->getWalkLockExpiration(), 6000 + LocalPlayer::kWalkLockAfterDeathMs);
    // A later lock is kept.
    player->lockWalk(1000);
    player->setHealth(0, 90);
    EXPECT_EQ(player->getWalkLockExpiration(), 7000);
}

} // namespace
