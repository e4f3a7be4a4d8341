// Effects and missiles: their durations, phases and patterns from the
// time since they started, and the flight of missiles.

#include "thingstest.h"

#include <client/things/effect.h>
#include <client/things/missile.h>
#include <framework/resources/gameconfig.h>

#include <client/things/effectalphasource.h>
#include <framework/graphics/drawpool/drawpool.h>

#include <support/logcapture.h>
#include <support/poolframe.h>

#include <cmath>

namespace {

// Checks the numbers behind effects and missiles without drawing; the drawing has its own fixture
// further down.
class EffectTest : public thingstest::ThingsTest
{
protected:
    void TearDown() override
    {
        // The scale is global and one test doubles it, which would double the pixel distances of
        // tests that follow.
        g_gameConfig.setSpriteScale(1);
        ThingsTest::TearDown();
    }

    // Effects 1 to 33 of three phases; effect 34 of 2 x 2 patterns.
    static void readEffects()
    {
        // Ids follow from the order of writing, starting at 1, so the 33 equal effects must come
        // before the patterned one for it to become 34.
        DatWriter writer(DatLayout{.clientVersion = 1100});
        for (int id = 1; id <= 33; ++id)
            writer.effect(DatRecord().group(DatGroup{.phases = 3}));
        writer.effect(DatRecord().group(DatGroup{.patternX = 2, .patternY = 2}));
        writer.missile(DatRecord().group(DatGroup{.patternX = 3, .patternY = 3}));
        readTypes(writer);
    }

    static EffectPtr effect(uint32_t id)
    {
        // The types have to be read before this is called: an id without a type is not taken.
        auto made = std::make_shared<Effect>();
        made->setId(id);
        return made;
    }

    // The phase drawn now: the effect's phase rule, as the draw takes it.
    static std::pair<int, int> patternOf(const EffectPtr& effect, const Position& position)
    {
        // The pattern is picked when the position is set, so the position goes first and the two
        // values are read afterwards.
        effect->setPosition(position);
        return {effect->getPatternX(), effect->getPatternY()};
    }
};

TEST_F(EffectTest, DurationsByPhaseTicksAndTheSlowEffect)
{
    readEffects();
    const EffectPtr common = effect(1);
    const EffectPtr slow = effect(33);
    // The duration is worked out on appearing, from the type behind the id: 3 phases x 75 ms =
    // 225. Effect 33 takes four times as long for each phase, 300 ms, and so 900 in all.
    common->onAppear();
    slow->onAppear();
    EXPECT_EQ(common->getDuration(), 3 * 75);
    EXPECT_EQ(slow->getDuration(), 3 * 4 * 75);
    EXPECT_EQ(slow->ticksPerPhase(), 300);
    EXPECT_FALSE(common->isPermanent());
}

TEST_F(EffectTest, WithAnimationRecordsTheIdleAnimatorSetsDurationAndEndlessMeansPermanent)
{
    // The records are part of the binary layout, so the reader's feature and the layout given to
    // the writer have to agree.
    g_game.enableFeature(Zmb::GameAnimationRecords);
    const auto animated = [](int32_t loops) {
        return DatRecord().group(DatGroup{.phases = 2, .animation = DatAnimation{.loopCount = loops, .durations = {{100, 120}, {200, 250}}}});
    };
    readTypes(DatWriter(DatLayout{.clientVersion = 1100, .animationRecords = true}).effect(animated(2)).effect(animated(0)));
    const EffectPtr twice = effect(1);
    const EffectPtr endless = effect(2);
    twice->onAppear();
    endless->onAppear();
    // The longest time of each phase counts: 120 + 250 = 370 ms for a round, twice for two loops.
    // A loop count of 0 has no end, which makes the effect permanent.
    EXPECT_EQ(twice->getDuration(), 2 * 370);
    EXPECT_FALSE(twice->isPermanent());
    EXPECT_TRUE(endless->isPermanent());
}

// The two kinds differ here: an effect keeps its last valid id when given 500 or 0, while a
// missile given 500 falls back to id 0.
TEST_F(EffectTest, IdsBeyondTheTypesKeepTheValidOne)
{
    const EffectPtr made = effect(1);
    made->setId(500);
    made->setId(0);
    EXPECT_EQ(made->getId(), 1u);
    const auto missile = std::make_shared<Missile>();
    missile->setId(1);
    missile->setId(500);
    EXPECT_EQ(missile->getId(), 0u);
}

TEST_F(EffectTest, PositionsPickPatternsAndAnEffectWithoutIdIgnoresThem)
{
    readEffects();
    const auto none = std::make_shared<Effect>();
    // Without an id there is no type to take a pattern from, so the call returns with even the
    // position left at its default.
    none->setPosition(Position(5, 5, 7));
    EXPECT_EQ(none->getPosition(), Position());

    const EffectPtr patterned = effect(34);
    // The coordinates are taken modulo the two patterns: 101 gives 1 and 102 gives 0. Once a
    // pattern is fixed, a position that would give (0, 0) no longer changes it.
    EXPECT_EQ(patternOf(patterned, Position(101, 102, 7)), (std::pair{1, 0}));
    patterned->setFixedPattern(1, 1);
    EXPECT_EQ(patternOf(patterned, Position(100, 100, 7)), (std::pair{1, 1}));
}

TEST_F(EffectTest, PhasesFollowTheTimeSinceTheStartAfterTheDelay)
{
    readEffects();
    const EffectPtr played = effect(1);
    setNow(2000);
    played->onAppear();
    played->setDelay(100);
    // Phase by (now - start) / 75, at most the last.
    EXPECT_EQ(played->getStartTimer().startTicks(), 2000);
    setNow(2150);
    // The delay does not move the start: 150 ms since 2000 divided by 75 is phase 2, although only
    // 50 ms have passed since the delay ended.
    EXPECT_EQ(played->getStartTimer().ticksElapsed() / played->ticksPerPhase(), 2);
}

TEST_F(EffectTest, AMissileFliesAlongItsPathInPixels)
{
    readEffects();
    const auto missile = std::make_shared<Missile>();
    missile->setId(1);
    setNow(3000);
    missile->setPath(Position(100, 100, 7), Position(101, 101, 7));
    // The time grows with the square root of the distance in squares: one diagonal is 1.414
    // squares, its root 1.189, times 150 ms gives 178.4. A flight four times as long thus takes
    // only twice the time.
    EXPECT_NEAR(missile->getDuration(), std::sqrt(std::sqrt(2.0f)) * 150.0f, 0.01f);
    EXPECT_NEAR(missile->getDuration(), 178.4f, 0.1f);
    EXPECT_EQ(missile->getDirection(), Zmb::SouthEast);
    // The 3 x 3 patterns form a grid of directions, where column 2 and row 2 stand for south-east.
    EXPECT_EQ(missile->getPatternX(), 2);
    EXPECT_EQ(missile->getPatternY(), 2);
    EXPECT_EQ(missile->getDelta(), Point(32, 32));
    // The distance is a whole number, so 1.414 squares are stored as 1, while the duration above
    // keeps the fraction.
    EXPECT_EQ(missile->getDistance(), 1);
    EXPECT_EQ(missile->getPosition(), Position(100, 100, 7));

    g_gameConfig.setSpriteScale(2);
    missile->setPath(Position(100, 100, 7), Position(96, 100, 7));
    // Scale 2 makes a square 64 pixels wide, so four squares west are -256. The duration depends
    // on squares alone: the root of 4 times 150 is 300 ms at any scale.
    EXPECT_EQ(missile->getDelta(), Point(-256, 0));
    EXPECT_FLOAT_EQ(missile->getDuration(), 300.0f);
    EXPECT_EQ(missile->getDirection(), Zmb::West);
}

TEST_F(EffectTest, AMissileCrossesTheWholeMap)
{
    readEffects();
    const auto missile = std::make_shared<Missile>();
    missile->setId(1);
    missile->setPath(Position(0, 0, 7), Position(65534, 65534, 7));
    // The stored distance stops at 255, but the pixel path and the duration still use the full
    // length: about 92679 squares give some 45665 ms.
    EXPECT_EQ(missile->getDistance(), 255);
    const int square = g_gameConfig.getSpriteSize();
    EXPECT_EQ(missile->getDelta(), Point(65534 * square, 65534 * square));
    EXPECT_NEAR(missile->getDuration(), std::sqrt(std::sqrt(2.0f) * 65534.0f) * 150.0f, 1.0f);
}

TEST_F(EffectTest, AMissileToItsOwnSquareLeavesTheMapOnTheNextCycle)
{
    readEffects();
    const auto missile = std::make_shared<Missile>();
    missile->setId(1);
    // Only the floor differs, so there is no way to fly and the duration is 0. setPath itself
    // removes nothing; the removal is left to the next poll, after the caller is done with the
    // missile.
    missile->setPath(Position(100, 100, 7), Position(100, 100, 8));
    EXPECT_TRUE(world.removed.empty());
    poll();
    ASSERT_EQ(world.removed.size(), 1u);
    EXPECT_EQ(world.removed[0], missile);
    EXPECT_EQ(missile->getDuration(), 0.0f);
}

TEST_F(EffectTest, ScriptsMakeEffectsAndMissiles)
{
    // Positions come in as plain Lua tables. The second setId, with 0, shows that the rule of
    // keeping the valid id holds for scripts too.
    run("e = Effect.create() e:setId(1) e:setId(0) e:setPermanent(true)\n"
        "m = Missile.create() m:setId(1) m:setPath({x = 1, y = 1, z = 7}, {x = 2, y = 1, z = 7})");
    EXPECT_EQ(text("e:getId() .. ' ' .. tostring(e:isPermanent())"), "1 true");
    EXPECT_EQ(text("m:getId()"), "1");
    EXPECT_EQ(text("Thing.isEffect(m)"), "false");
}

// The transparency the client would set.
class HalfAlphas : public EffectAlphaSource
{
public:
    float getEffectAlpha() const override { return 0.5f; }
    // Kind 3 gets a value other than 1 so that a test can tell whether the kind was asked for at
    // all.
    float getEffectAlpha(uint8_t kind) const override { return kind == 3 ? 0.5f : 1.0f; }
    float getMissileAlpha() const override { return 0.8f; }
};

// Records the rectangles a draw puts into a pool, and tells phases apart by the texture each
// rectangle uses.
class EffectDrawTest : public thingstest::DrawingThingsTest
{
protected:
    void SetUp() override
    {
        DrawingThingsTest::SetUp();
        DatWriter writer(DatLayout{.clientVersion = 1100});
        writer.effect(DatRecord().group(DatGroup{.phases = 3}));
        writer.effect(DatRecord().group(DatGroup{.patternX = 2, .patternY = 3}));
        writer.missile(DatRecord().group(DatGroup{.patternX = 3, .patternY = 3}));
        readTypes(writer);
    }
    void TearDown() override
    {
        // The source is an object local to a test body and is already destroyed here, so the
        // global pointer to it has to go before anything else draws.
        setEffectAlphaSource(nullptr);
        DrawingThingsTest::TearDown();
    }

    // The phase whose texture the frame drew, or -1 for none.
    static int drawnPhase(const std::vector<PoolFrameRect>& frame)
    {
        // Phases are recognised by comparing texture pointers, which works because each phase has
        // a texture of its own. Anything but exactly one rectangle also counts as -1. The type is
        // fixed to effect 1, so other effects cannot be checked with this.
        if (frame.size() != 1)
            return -1;
        ThingType* type = g_things.getThingTypePtr(1, ThingCategoryEffect);
        for (int phase = 0; phase < type->getAnimationPhases(); ++phase) {
            if (type->getTexture(phase)->texture.get() == frame[0].texture)
                return phase;
        }
        return -1;
    }
};

TEST_F(EffectDrawTest, NothingDuringTheDelayThenThePhaseOfTheWholeTime)
{
    const auto played = std::make_shared<Effect>();
    played->setId(1);
    setNow(2000);
    played->onAppear();
    played->setDelay(100);
    // The draw starts at 100 ms, but the phase counts from the start: 100 / 75 = 1, so phase 0 is
    // never seen. 150 / 75 = 2, and 3000 / 75 = 40 is held at the last phase, 2.
    for (const auto& [millis, phase] : {std::pair{2000, -1}, {2099, -1}, {2100, 1}, {2150, 2}, {5000, 2}}) {
        setNow(millis);
        EXPECT_EQ(drawnPhase(recordPoolFrame([&] { played->draw({0, 0}); })), phase) << millis;
    }
    // Without animation the time no longer counts, and phase 0 is drawn even at 5000.
    played->setAnimate(false);
    EXPECT_EQ(drawnPhase(recordPoolFrame([&] { played->draw({0, 0}); })), 0);
}

TEST_F(EffectDrawTest, PatternsByTheDistanceToTheCentre)
{
    const auto effect = std::make_shared<Effect>();
    effect->setId(2);
    struct Case
    {
        bool signedDistance;
        Position position;
        std::pair<int, int> pattern;
    };
    // The centre is (100, 100, 7). Unsigned, x alternates 1, 0 over the
    // squares from the centre on; signed, it is the plain remainder.
    const Case cases[] = {
        {false, {100, 100, 7}, {1, 0}},
        {false, {101, 101, 7}, {0, 1}},
        {false, {102, 99, 7}, {1, 0}},
        {true, {101, 101, 7}, {1, 1}},
        {true, {99, 98, 7}, {1, 1}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.position.x << "," << row.position.y << " " << row.signedDistance);
        // The feature is set before the position so that both steps below follow the same rule.
        // With it on, remainders are brought up from below zero: at (99, 98) x is -1 of 2
        // patterns, which gives 1, and y is -2 of 3, which also gives 1.
        g_game.setFeature(Zmb::GameEffectPatternByDistance, row.signedDistance);
        effect->setPosition(row.position);
        const auto [x, y] = effect->getDrawnPattern();
        EXPECT_EQ((std::pair<int, int>{x, y}), row.pattern);
    }
}

TEST_F(EffectDrawTest, ThePatternCountZeroWarnsAndKeepsThePattern)
{
    // Replaces the types from SetUp with a single effect whose pattern count would be a divisor of
    // zero.
    readTypes(DatWriter(DatLayout{.clientVersion = 1100}).effect(DatRecord().group(DatGroup{.patternX = 0})));
    const auto effect = std::make_shared<Effect>();
    effect->setId(1);
    // Captures from here on, so it must stand before setPosition, which gives the warning. The
    // position is still taken, but the draw puts nothing into the frame.
    const LogCapture log;
    effect->setPosition(Position(7, 7, 7));
    EXPECT_TRUE(log.saw("WARNING: Failed to send magic effect 1. No sprites declared."));
    EXPECT_EQ(effect->getPosition(), Position(7, 7, 7));
    EXPECT_TRUE(recordPoolFrame([&] { effect->draw({0, 0}); }).empty());
}

TEST_F(EffectDrawTest, TheClientsTransparencyOnTheMapOnly)
{
    HalfAlphas alphas;
    setEffectAlphaSource(&alphas);
    const auto effect = std::make_shared<Effect>();
    effect->setId(1);
    effect->onAppear();
    g_game.enableFeature(Zmb::GameEffectSource);
    effect->setSourceKind(3);
    // The general value and the one for kind 3 are multiplied: 0.5 x 0.5 = 0.25. The same effect
    // in the interface pool stays fully opaque, as the source is used for the map pool only.
    EXPECT_FLOAT_EQ(recordPoolFrame([&] { effect->draw({0, 0}); }, DrawPoolType::Map).at(0).opacity, 0.25f);
    EXPECT_FLOAT_EQ(recordPoolFrame([&] { effect->draw({0, 0}); }, DrawPoolType::ForegroundUI).at(0).opacity, 1.0f);
    // Without the feature every effect is an own spell.
    g_game.disableFeature(Zmb::GameEffectSource);
    // The kind is still 3 but is no longer looked at, which leaves the general 0.5 alone.
    EXPECT_FLOAT_EQ(recordPoolFrame([&] { effect->draw({0, 0}); }, DrawPoolType::Map).at(0).opacity, 0.5f);

    const auto missile = std::make_shared<Missile>();
    missile->setId(1);
    missile->setPath(Position(1, 1, 7), Position(2, 1, 7));
    // A missile has a single value of its own, and neither of the effect values is multiplied in.
    EXPECT_FLOAT_EQ(recordPoolFrame([&] { missile->draw({0, 0}); }, DrawPoolType::Map).at(0).opacity, 0.8f);
}

TEST_F(EffectDrawTest, AMissileMovesOnPastItsDurationAndDrawsInItsOwnOrder)
{
    const auto missile = std::make_shared<Missile>();
    missile->setId(1);
    setNow(1000);
    missile->setPath(Position(100, 100, 7), Position(102, 100, 7));
    // sqrt(2) x 150 ms for 64 pixels.
    const float duration = missile->getDuration();
    // Starts at a value the test does not expect, so that finding First at the end proves it was
    // read from the pool.
    DrawOrder orderAfter = DrawOrder::Third;
    const auto drawAt = [&](int64_t millis) {
        setNow(millis);
        return recordPoolFrame(
            [&] {
                missile->draw({0, 0});
                // Read inside the callback, right after the draw and while the map pool is still
                // the current one. It shows that the order the missile drew in was put back.
                orderAfter = g_drawPool.getCurrentPool()->getDrawOrder();
            },
            DrawPoolType::Map);
    };
    EXPECT_EQ(drawAt(1000).at(0).rect.topLeft(), Point(0, 0));
    const int64_t half = 1000 + static_cast<int64_t>(duration / 2);
    EXPECT_NEAR(drawAt(half).at(0).rect.left(), 32, 1);
    // The position is elapsed time over duration times the 64 pixel path, with no stop at the
    // target: twice the duration, about 424 ms, gives 128 pixels. Drawing does not end the flight.
    EXPECT_NEAR(drawAt(1000 + static_cast<int64_t>(duration * 2)).at(0).rect.left(), 128, 1);
    EXPECT_EQ(orderAfter, DrawOrder::First);
    // Id 0 has no type, so the draw returns without a rectangle, even though the path is still
    // set.
    missile->setId(0);
    EXPECT_TRUE(drawAt(1000).empty());
}

}

