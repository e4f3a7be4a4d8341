// Creature walking: the step over its time, the walk offset and the walking
// tile, the feet, static walking, the jump, and appearing and disappearing.

#include "creaturetest.h"

#include <client/version/gamefeature.h>

#include <cmath>

namespace {

constexpr Position kWalkTarget{100, 100, 7};

// Runs creatures under a clock the test sets by hand, with speeds chosen so that step times come
// out in round numbers that can be checked to the millisecond.
class CreatureWalkTest : public creaturetest::CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        // Creature 1 of nine phases, without the animation records.
        readTypes(DatWriter(DatLayout{.clientVersion = 1100})
                      .item(DatRecord().group(DatGroup{}))
                      .creature(DatRecord().group(DatGroup{.phases = 9}))
                      .bytes());
        // 138 * 1000 / 200 = 690, a multiple of a beat of 10: steps of 700 ms.
        g_game.setServerBeat(10);
    }
    void TearDown() override
    {
        // The beat belongs to the global game object and would outlast this fixture, so later
        // tests get 50 back.
        g_game.setServerBeat(50);
        CreatureTest::TearDown();
    }

    static void readTypes(const std::string& bytes)
    {
        g_things.init();
        g_things.readDat(*memoryStream(bytes));
    }

    // A creature of look 1 standing at `position`, on ground of speed 138
    // all around, at speed 200.
    CreaturePtr walker(const Position& position = kWalkTarget, uint16_t speed = 200)
    {
        // The 5 x 5 squares around the position get their speed before setSpeed, since the world
        // answers 0 for a square without one. The creature carries no tile of its own: the world
        // makes those when a step asks for them.
        const CreaturePtr creature = Creature::create();
        Outfit look;
        look.setLookType(1);
        creature->setOutfit(look);
        creature->setPosition(position);
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -2; dy <= 2; ++dy)
                creatureWorld.groundSpeeds[Position(position.x + dx, position.y + dy, position.z)] = 138;
        }
        creature->setSpeed(speed);
        return creature;
    }

    // The clock at `millis` after `start`, and one poll.
    static void at(int64_t start, int64_t millis)
    {
        // Sets the absolute time, not a further advance, and the poll then runs the events due by
        // it. Without the poll the clock moves but a scheduled walk update does not happen.
        setNow(start + millis);
        poll();
    }
};

TEST_F(CreatureWalkTest, AStepSlidesOverItsTimeAndEnds)
{
    const CreaturePtr creature = walker();
    const int64_t start = 5000;
    setNow(start);
    // The creature already counts as standing on the target and is drawn back towards where it
    // came from: one square south is 32 pixels down, shrinking to 0.
    creature->walk({100, 101, 7}, kWalkTarget);
    EXPECT_TRUE(creature->isWalking());
    EXPECT_EQ(creature->getStepDuration(), 700);
    EXPECT_EQ(creature->getWalkOffset(), Point(0, 32));

    // Half of 700 ms is half of 32 pixels, so 16 are walked and 16 of the offset remain.
    at(start, 350);
    EXPECT_EQ(creature->getWalkedPixels(), 16);
    EXPECT_EQ(creature->getWalkOffset(), Point(0, 16));
    EXPECT_EQ(creature->getWalkAnimationPhase(), 5) << "int(0.5 x 8) + 1 of nine phases";

    // A late update never takes pixels back.
    setNow(start + 300);
    // At 300 ms the time alone would give 300 x 32 / 700 = 13 pixels; the 16 already reached are
    // kept.
    creature->nextWalkUpdate();
    EXPECT_EQ(creature->getWalkedPixels(), 16);

    // One millisecond before the end only 31 pixels are walked. The end is checked at 716, 16 ms
    // past the full 700, by when the scheduled update has run.
    at(start, 699);
    EXPECT_TRUE(creature->isWalking());
    at(start, 716);
    EXPECT_FALSE(creature->isWalking());
    EXPECT_EQ(creature->getWalkOffset(), Point());
    EXPECT_EQ(creature->getWalkingTile(), nullptr);

    // The feet keep their last phase one server beat.
    const uint8_t last = creature->getWalkAnimationPhase();
    EXPECT_GT(last, 0);
    // The beat here is 10 ms: after 9 the feet still hold their phase, after 10 they are back at
    // standing phase 0.
    at(start, 716 + 9);
    EXPECT_EQ(creature->getWalkAnimationPhase(), last);
    at(start, 716 + 10);
    EXPECT_EQ(creature->getWalkAnimationPhase(), 0);
}

// Walks into the same square from all eight sides and checks, at three points of each step, which
// tile holds the creature and that it is listed there exactly once.
TEST_F(CreatureWalkTest, DiagonalOffsetsAndTheWalkingTilePerDirection)
{
    struct Case
    {
        const char* name;
        Position from;
        // The walking tile at 0, 15 and 16 pixels.
        std::array<Position, 3> tiles;
    };
    const Position p = kWalkTarget;
    const Case cases[] = {
        {"north", {100, 101, 7}, {{{100, 101, 7}, {100, 101, 7}, {100, 101, 7}}}},
        {"south", {100, 99, 7}, {{{100, 99, 7}, p, p}}},
        {"east", {99, 100, 7}, {{{99, 100, 7}, p, p}}},
        {"west", {101, 100, 7}, {{{101, 100, 7}, {101, 100, 7}, {101, 100, 7}}}},
        {"north-east", {99, 101, 7}, {{{99, 101, 7}, {100, 101, 7}, {100, 101, 7}}}},
        {"south-west", {101, 99, 7}, {{{101, 99, 7}, {101, 100, 7}, {101, 100, 7}}}},
        // Facing north-west the tile of the position holds the first half.
        {"north-west", {101, 101, 7}, {{p, p, {101, 101, 7}}}},
        // Facing south-east the tile north-west of the position does.
        {"south-east", {99, 99, 7}, {{{99, 99, 7}, {99, 99, 7}, p}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row starts with the target tile alone; the others are made when the walking tile
        // falls on them, and creatures from earlier rows are gone from the lists.
        creatureWorld.tiles.clear();
        creatureWorld.tileAt(p);
        const CreaturePtr creature = walker();
        const int64_t start = 10000;
        setNow(start);
        creature->walk(row.from, p);
        // A diagonal step takes three times the straight ground time.
        const bool diagonal = row.from.x != p.x && row.from.y != p.y;
        // A double, so that the division by 32 pixels below is not cut short.
        const double duration = diagonal ? 690 * 3 : 700;
        EXPECT_EQ(creature->getStepDuration(), duration);
        std::vector<Position> seen;
        for (const int pixels : {0, 15, 16}) {
            // Rounding up finds the first millisecond at which the pixel count is reached. For 15
            // pixels of 700 ms that is 328.125, so 329; at 328 the walk would still be at 14.
            setNow(start + static_cast<int64_t>(std::ceil(pixels * duration / 32)));
            creature->nextWalkUpdate();
            ASSERT_EQ(creature->getWalkedPixels(), pixels);
            const auto tile = std::static_pointer_cast<creaturetest::FakeTile>(creature->getWalkingTile());
            ASSERT_NE(tile, nullptr);
            seen.push_back(tile->position);
            EXPECT_EQ(tile->walkingCreatures, (std::vector<CreaturePtr>{creature}));
        }
        EXPECT_EQ(seen, std::vector<Position>(row.tiles.begin(), row.tiles.end()));
        if (std::string(row.name) == "north-east") {
            // From one square west and south the offset starts at (-32, 32); 16 pixels later both
            // parts have halved towards zero.
            EXPECT_EQ(creature->getWalkOffset(), Point(16 - 32, 32 - 16));
        }

        // Kept before the step ends, because the creature then has no walking tile to ask and the
        // list to check is on this one.
        const auto last = std::static_pointer_cast<creaturetest::FakeTile>(creature->getWalkingTile());
        setNow(start + static_cast<int64_t>(duration));
        creature->nextWalkUpdate();
        EXPECT_FALSE(creature->isWalking());
        EXPECT_EQ(creature->getWalkingTile(), nullptr) << "at 32 pixels the step ends";
        EXPECT_TRUE(last->walkingCreatures.empty());
    }
}

TEST_F(CreatureWalkTest, SquaresPastTheMapsEdgeGiveNoTile)
{
    // The square walked from has x = -1, which lies outside the map. Clearing the calls first
    // makes the empty list below speak for the walk alone.
    const CreaturePtr creature = walker({0, 100, 7});
    creatureWorld.calls.clear();
    creature->walk({-1, 100, 7}, {0, 100, 7});
    EXPECT_EQ(creature->getWalkingTile(), nullptr);
    EXPECT_TRUE(creatureWorld.tiles.empty());
    EXPECT_EQ(creatureWorld.calls, std::vector<std::string>());
}

TEST_F(CreatureWalkTest, TheCameraFollowingACreatureRepaintsAndNotifies)
{
    const CreaturePtr creature = walker();
    creatureWorld.calls.clear();
    creature->setCameraFollowing(true);
    setNow(1000);
    creature->walk({100, 99, 7}, kWalkTarget);
    // The tile is made, then told of the creature, then notified. With the start square north of
    // the target, the walk begins on that northern tile.
    EXPECT_EQ(creatureWorld.calls, (std::vector<std::string>{"create 100,99,7", "walk on 100,99,7", "notify 100,99,7"}));
    EXPECT_EQ(creatureWorld.repaints, 1);
    // The clock has not moved, so the pixels and the offset stay the same and the count of
    // repaints must stay at 1.
    setNow(1000);
    creature->nextWalkUpdate();
    EXPECT_EQ(creatureWorld.repaints, 1) << "an unchanged offset repaints nothing";
}

TEST_F(CreatureWalkTest, ASpeedChangeRetimesTheRunningStep)
{
    const CreaturePtr creature = walker();
    const int64_t start = 1000;
    setNow(start);
    creature->walk({100, 101, 7}, kWalkTarget);
    at(start, 175);
    EXPECT_EQ(creature->getWalkedPixels(), 8);
    // Twice as fast: 138000 / 400 = 345, rounded to 350, a step of 360 ms.
    creature->setSpeed(400);
    // The time already spent is kept and measured against the new length: 175 x 32 / 360 gives 15
    // pixels where 700 ms gave 8. The end also counts from the first start, at 360 ms.
    EXPECT_EQ(creature->getWalkedPixels(), 15);
    at(start, 360);
    EXPECT_FALSE(creature->isWalking());
}

// The feet move while the creature stays on its square. Its own speed is 0, so the phases can come
// only from the value given to setStaticWalking.
TEST_F(CreatureWalkTest, StaticWalkingStepsTheFeetAndLetsTheCreatureGo)
{
    const int64_t start = 2000;
    setNow(start);
    CreaturePtr creature = walker(kWalkTarget, 0);
    creature->setStaticWalking(1000);
    std::vector<int> phases;
    int64_t now = 0;
    for (int change = 0; change < 9; ++change) {
        const uint8_t before = creature->getWalkAnimationPhase();
        // Polls in 16 ms cycles until the phase changes. The limit of 2000 ms ends the loop when
        // it never does, and the comparison of phases then fails instead of the test hanging.
        while (creature->getWalkAnimationPhase() == before && now < 2000) {
            now += 16;
            at(start, now);
        }
        phases.push_back(creature->getWalkAnimationPhase());
    }
    // Of the nine phases, 0 is standing, so the walk wraps from 8 to 1 and skips it.
    EXPECT_EQ(phases, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 1}));
    // clamp(1000 / 8, 20, 80) = 80 ms a phase on a 16 ms cycle: the ninth
    // change comes at 9 x 80 = 720 ms, the first poll at or after it.
    EXPECT_EQ(now, 720);

    const std::weak_ptr<Creature> watched = creature;
    creature.reset();
    // The collection rules out Lua as the owner, so what still holds the creature is the scheduled
    // cycle. It is let go by the next poll, 16 ms later.
    run("collectgarbage() collectgarbage()");
    EXPECT_FALSE(watched.expired()) << "the cycle holds it";
    at(start, now + 16);
    EXPECT_TRUE(watched.expired());
}

TEST_F(CreatureWalkTest, JumpsFollowTheParabola)
{
    const CreaturePtr creature = walker();
    const int64_t start = 3000;
    setNow(start);
    creature->jump(30, 600);
    EXPECT_FLOAT_EQ(creature->getJumpOffset().y, 0);
    // Comes while the first jump runs. Had it been taken, its 100 ms would be over at 300 and the
    // height there would not be 30, the peak of the first at half of 600 ms.
    creature->jump(90, 100);
    at(start, 300);
    EXPECT_NEAR(creature->getJumpOffset().y, 30, 0.01) << "the second jump was ignored";
    EXPECT_FLOAT_EQ(creature->getJumpOffset().x, creature->getJumpOffset().y);
    // Small steps let the updates follow one another past 600 ms, and the landing must leave
    // exactly zero, not a small rest of the curve.
    for (int64_t t = 300; t <= 620; t += 5)
        at(start, t);
    EXPECT_EQ(creature->getJumpOffset(), PointF());

    // No height or no time would divide by zero: ignored.
    creature->jump(0, 600);
    creature->jump(30, 0);
    creature->jump(30, -5);
    at(start, 700);
    EXPECT_EQ(creature->getJumpOffset(), PointF());
}

TEST_F(CreatureWalkTest, AppearingAndDisappearingFromLua)
{
    const CreaturePtr creature = walker();
    creature->setPosition(kWalkTarget);
    noteCallbacks(creature, {"onWalk", "onAppear", "onDisappear"});
    creature->onAppear();
    EXPECT_EQ(takeLog(), "onAppear");
    EXPECT_FALSE(creature->isRemoved());

    // To the neighbour east within one poll, marked by the protocol.
    const int64_t start = 4000;
    setNow(start);
    // The mark must be set before the pair of calls. Both come before the poll, so the removal and
    // the new position one square away are taken together as a walk: onWalk is noted and neither
    // onAppear nor onDisappear.
    creature->setAllowAppearWalk(true);
    creature->onDisappear();
    creature->setPosition({101, 100, 7});
    creature->onAppear();
    poll();
    EXPECT_EQ(takeLog(), "onWalk table table");
    EXPECT_EQ(text("c:isWalking()"), "true");
    // Runs in 16 ms cycles up to 720, which passes the 700 ms of a straight step.
    for (int64_t t = 0; t <= 720; t += 16)
        at(start, t);
    EXPECT_EQ(text("c:isWalking()"), "false");

    // Two squares away: no step.
    creature->setAllowAppearWalk(true);
    creature->onDisappear();
    // From x = 101 to 103 is too far for a step, so despite the mark both callbacks run and the
    // creature simply stands at the new place.
    creature->setPosition({103, 100, 7});
    creature->onAppear();
    poll();
    EXPECT_EQ(takeLog(), "onDisappear; onAppear");
    EXPECT_FALSE(creature->isWalking());

    // Not added again: gone at the next poll, attack dropped.
    session.attacking = creature;
    // Removal waits for the poll, which leaves time for a creature to be added again in the same
    // round. Only then does it count as removed, lose its position and get the attack on it
    // cancelled.
    creature->onDisappear();
    EXPECT_FALSE(creature->isRemoved());
    poll();
    EXPECT_EQ(takeLog(), "onDisappear");
    EXPECT_TRUE(creature->isRemoved());
    EXPECT_FALSE(creature->getPosition().isValid());
    EXPECT_EQ(session.calls, (std::vector<std::string>{"attack none"}));
}

TEST_F(CreatureWalkTest, TheDeathFadeStartsWithHealthZero)
{
    const CreaturePtr creature = walker();
    creature->setDirection(Zmb::West);
    setNow(7000);
    // Reaching zero health takes down the direction faced and starts the timer at the current
    // clock, so both are set before this call.
    creature->setHealthPercent(0);
    EXPECT_EQ(creature->getDeathDirection(), Zmb::West);
    EXPECT_EQ(creature->getDeathTimer().startTicks(), 7000);
}

}
