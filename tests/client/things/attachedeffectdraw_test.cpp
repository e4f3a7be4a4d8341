// Attached effects as they reach the draw pools: animation phases and loop
// counts, offsets by direction, waves, the move animation, lights, and the
// two passes of their owner.

#include "thingstest.h"

#include <client/assets/spritemanager.h>
#include <client/things/attachableobject.h>
#include <client/things/attachedeffect.h>
#include <framework/core/position.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/texturemanager.h>

#include <support/pngbuilder.h>
#include <support/poolframe.h>
#include <support/sprwriter.h>
#include <support/vfsfixture.h>

#include <optional>

namespace {

// Ids 1 to 8 are written, which gives reds from 10 to 80. The red is ten times the id cast to a
// byte, so an id above 25 would wrap (26 gives 260, stored as 4) and break the colour rule.
constexpr int kThingSprites = 8;

// Sprite n is a solid square of the colour (10n, 100, 200).
Color thingSpriteColor(int id)
{
    return Color(static_cast<uint8_t>(10 * id), 100, 200);
}

// Runs effects against sprite and image files generated for the test, on a clock that is set by
// hand. What reaches a draw pool is recorded by recordPoolFrame, so the tests compare rectangles
// and opacity rather than pixels on a screen.
class AttachedEffectDrawTest : public thingstest::ThingsTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        ThingsTest::SetUp();
        SprWriter sprites(false, false);
        for (int id = 1; id <= kThingSprites; ++id) {
            const Color color = thingSpriteColor(id);
            sprites.sprite(solidSprite(32, color.r(), color.g(), color.b()));
        }
        writeReal("work/things.spr", sprites.bytes());
        // A failed load leaves SetUp at this point, and gtest then skips the test body instead of
        // running it without sprites.
        ASSERT_TRUE(g_sprites.loadSpr("/things"));
        // Zeroed pixels are enough because the tests look only at rectangles and opacity. What
        // counts is the size of 16 x 8, from which the expected rectangles follow.
        const uint8_t pixels[16 * 8 * 4] = {};
        const Bytes png = PngBuilder::rgbaImage(16, 8, pixels);
        writeReal("work/glow.png", std::string(png.begin(), png.end()));
        g_drawPool.init();
    }

    void TearDown() override
    {
        // The pools end before the sprites and cached textures are dropped, and the base fixture
        // goes last because SetUp started it first.
        g_drawPool.terminate();
        g_sprites.unload();
        g_textures.clearCache();
        ThingsTest::TearDown();
    }

    // Effect 1: three phases, no animation record.
    static AttachedEffectPtr thingEffect() { return AttachedEffect::create(1, ThingCategoryEffect); }
    // A still 16 x 8 image.
    static AttachedEffectPtr imageEffect()
    {
        // Made without a thing type, so the image alone gives the size of 16 x 8 and no animation
        // phases mix into the offset, move and wave tests.
        auto effect = std::make_shared<AttachedEffect>();
        effect->setTexture("/glow.png", false);
        return effect;
    }

    static std::vector<PoolFrameRect> drawAt(const AttachedEffectPtr& effect, int64_t millis, DrawPoolType pool = DrawPoolType::Map)
    {
        // The clock moves before the recording because phase, move and waves follow the current
        // time. The draw is the pass that is not on top, at the point (100, 100).
        setNow(millis);
        return recordPoolFrame([&] { effect->draw({100, 100}, false, nullptr, true); }, pool);
    }
};

// The draws move the animation on, so each row lists its times in rising order. At speed 0.5 a
// phase lasts 75 / 0.5 = 150 ms. At speed 1 the draw at 1150 shows the last phase and restarts the
// timer, so 1151 is 1 ms in (phase 0) and 1226 is 76 ms in (phase 1).
TEST_F(AttachedEffectDrawTest, EffectThingsStepThroughTheirPhasesByTheEffectTicksAndSpeed)
{
    struct Case
    {
        const char* name;
        float speed;
        std::vector<std::pair<int64_t, int>> phases;
    };
    // 75 ms a phase at speed 1; the timer starts again when the last phase shows.
    const Case cases[] = {
        {"speed 1", 1.0f, {{1000, 0}, {1074, 0}, {1075, 1}, {1150, 2}, {1151, 0}, {1226, 1}}},
        {"speed 0.5", 0.5f, {{1000, 0}, {1149, 0}, {1150, 1}, {1300, 2}}},
        {"speed 0", 0.0f, {{1000, 0}, {1100, 0}, {5000, 0}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The clock goes back to 1000 before the effect is made, so that its timer starts there
        // and not at the last time of the row before.
        setNow(1000);
        const AttachedEffectPtr effect = thingEffect();
        effect->setSpeed(row.speed);
        for (const auto& [millis, phase] : row.phases) {
            SCOPED_TRACE(millis);
            const std::vector<PoolFrameRect> frame = drawAt(effect, millis);
            EXPECT_EQ(effect->getCurrentPhase(), phase);
            ASSERT_EQ(frame.size(), 1u);
            EXPECT_EQ(frame[0].rect, Rect(100, 100, 32, 32));
        }
    }
}

// Both passes run at 1075, and the second must not move the animation on. The light lands in the
// light view with its point, while the recorded frame holds just the one rectangle from draw.
TEST_F(AttachedEffectDrawTest, PassesOfOneTickSeeOnePhaseAndTheLightPassDrawsNothing)
{
    const AttachedEffectPtr effect = thingEffect();
    effect->setLight(Light{.intensity = 4, .color = 30});
    thingstest::RecordingLightView lights;
    setNow(1075);
    const std::vector<PoolFrameRect> frame = recordPoolFrame([&] {
        effect->draw({100, 100}, false, nullptr, true);
        effect->drawLight({100, 100}, &lights);
    });
    EXPECT_EQ(frame.size(), 1u);
    EXPECT_EQ(effect->getCurrentPhase(), 1);
    ASSERT_EQ(lights.lights.size(), 1u);
    EXPECT_EQ(lights.lights[0], (std::pair{Point(100, 100), Light{.intensity = 4, .color = 30}}));
    // A null light view has to be accepted; the check is simply that the call returns.
    effect->drawLight({0, 0}, nullptr);
}

// One loop is the run through phases 0, 1 and 2, shown by the draws at 1000, 1075 and 1150. The
// draw at 1151 comes back to phase 0 and uses up the count of 1. Detaching waits for the poll, so
// the owner's list does not change during a draw.
TEST_F(AttachedEffectDrawTest, LoopsEndAtTheReturnToPhaseZeroAndTheOwnerLetsTheEffectGo)
{
    const auto owner = std::make_shared<AttachableObject>();
    const AttachedEffectPtr effect = thingEffect();
    effect->setLoop(1);
    g_lua.pushObject(effect);
    g_lua.setGlobal("effect");
    // Counts the calls instead of setting a flag, so that a second detach would show as 2.
    run("effect.onDetach = function() detached = (detached or 0) + 1 end");
    owner->attachEffect(effect);
    // Runs what attaching may have queued, so that the later poll has only the end of the loops to
    // deal with.
    poll();
    const auto drawOwner = [&](int64_t millis) {
        setNow(millis);
        return recordPoolFrame([&] { owner->drawAttachedEffect({0, 0}, {0, 0}, nullptr, false); }, DrawPoolType::Map).size();
    };
    EXPECT_EQ(drawOwner(1000), 1u);
    EXPECT_EQ(drawOwner(1075), 1u);
    EXPECT_EQ(drawOwner(1150), 1u);
    // Back at phase 0: finished, not drawn, and let go by the next poll.
    EXPECT_EQ(drawOwner(1151), 0u);
    // Drawing again after the end must not lead to a second detach; the count of 1 after the poll
    // shows that it does not.
    EXPECT_EQ(drawOwner(1152), 0u);
    EXPECT_EQ(owner->getAttachedEffects().size(), 1u);
    poll();
    EXPECT_TRUE(owner->getAttachedEffects().empty());
    EXPECT_EQ(text("detached"), "1");
    EXPECT_EQ(drawOwner(5000), 0u);
}

// A loop is counted when the phase returns to 0 from a later one. This effect stays in one phase,
// so its count remains 1 and it is still drawn at 9000.
TEST_F(AttachedEffectDrawTest, APhaseThatNeverChangesNeverEndsTheLoops)
{
    const AttachedEffectPtr still = AttachedEffect::create(2, ThingCategoryEffect);
    still->setLoop(1);
    for (int64_t millis : {1000, 1100, 1200, 9000})
        EXPECT_EQ(drawAt(still, millis).size(), 1u) << millis;
    EXPECT_EQ(still->getLoop(), 1);
}

// The offset is subtracted from the point: North gives 100 - 4 = 96 and 100 - 6 = 94, East with
// its own offset 100 + 10 = 110 and 100 - 2 = 98. East is also marked as on top, so it is drawn in
// the other pass than North.
TEST_F(AttachedEffectDrawTest, OffsetsAndOnTopFollowTheDirection)
{
    const AttachedEffectPtr effect = imageEffect();
    effect->setOffset(4, 6);
    effect->setDirOffset(Zmb::East, -10, 2, true);
    struct Case
    {
        Zmb::Direction direction;
        bool onTopPass;
        // Empty when the pass must draw nothing.
        std::optional<Rect> drawn;
    };
    const Case cases[] = {
        {Zmb::North, false, Rect(96, 94, 16, 8)},
        {Zmb::North, true, std::nullopt},
        {Zmb::East, false, std::nullopt},
        {Zmb::East, true, Rect(110, 98, 16, 8)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << int(row.direction) << " " << row.onTopPass);
        effect->setDirection(row.direction);
        const std::vector<PoolFrameRect> frame = recordPoolFrame([&] { effect->draw({100, 100}, row.onTopPass, nullptr, true); });
        if (row.drawn) {
            ASSERT_EQ(frame.size(), 1u);
            EXPECT_EQ(frame[0].rect, *row.drawn);
        } else {
            EXPECT_TRUE(frame.empty());
        }
    }

    // The pool's scale scales the offset and the size.
    effect->setDirection(Zmb::North);
    const std::vector<PoolFrameRect> scaled = recordPoolFrame([&] {
        // Set inside the recording so that it reaches the pool being recorded. A factor of 2 turns
        // the offset (4, 6) into (8, 12), hence 92 and 88, and the image into 32 x 16.
        g_drawPool.getCurrentPool()->setScaleFactor(2.0f);
        effect->draw({100, 100}, false, nullptr, true);
    });
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_EQ(scaled[0].rect, Rect(92, 88, 32, 16));
}

// One tile east is 32 pixels, covered in 500 ms. At 1250 half the time has passed, so x is 116;
// from 1500 on the full 32 are held, and at 4000 the effect has not jumped back.
TEST_F(AttachedEffectDrawTest, TheMoveSlidesOverTheDurationAndStays)
{
    const AttachedEffectPtr effect = imageEffect();
    effect->setDuration(500);
    effect->move(Position(100, 100, 7), Position(101, 100, 7));
    for (const auto& [millis, x] : {std::pair{1000, 100}, {1250, 116}, {1500, 132}, {4000, 132}}) {
        SCOPED_TRACE(millis);
        const std::vector<PoolFrameRect> frame = drawAt(effect, millis);
        ASSERT_EQ(frame.size(), 1u);
        EXPECT_EQ(frame[0].rect.topLeft(), Point(x, 100));
    }
}

TEST_F(AttachedEffectDrawTest, OnAnEffectThingTheMoveStartsAgainWithEachAnimationCycle)
{
    const AttachedEffectPtr effect = thingEffect();
    effect->setDuration(300);
    effect->move(Position(100, 100, 7), Position(100, 101, 7));
    // 75 of 300 ms is a quarter of the move, and a quarter of 32 pixels is 8.
    EXPECT_EQ(drawAt(effect, 1075).at(0).rect.top(), 108);
    // The last phase restarts the animation timer, and with it the move.
    drawAt(effect, 1150);
    // Again 75 ms into the move, counted from the restart at 1150. Had it still run from 1000, 225
    // of 300 ms would give 24 pixels and a top of 124.
    EXPECT_EQ(drawAt(effect, 1225).at(0).rect.top(), 108);
}

TEST_F(AttachedEffectDrawTest, WavesBounceScaleAndFadeTheDrawing)
{
    const AttachedEffectPtr bouncing = imageEffect();
    // The wave takes 10 ms up and 10 ms down. At 1033 it is 13 ms into its second round, so the
    // lift is 20 - 13 = 7.
    bouncing->setBounce(0, 10, 100);
    // A triangle of 0 to 10 pixels and back every 20 ms, up and left.
    for (const auto& [millis, lift] : {std::pair{1000, 0}, {1005, 5}, {1010, 10}, {1015, 5}, {1020, 0}, {1033, 7}}) {
        SCOPED_TRACE(millis);
        EXPECT_EQ(drawAt(bouncing, millis).at(0).rect.topLeft(), Point(100 - lift, 100 - lift));
    }

    setNow(2000);
    const AttachedEffectPtr pulsing = imageEffect();
    // The effect is made at 2000 so that its wave starts there and peaks at 2050. The 50 adds 0.5
    // to a scale of 1, which makes 24 x 12 out of 16 x 8.
    pulsing->setPulse(0, 50, 100);
    float scaleAfter = 0;
    setNow(2050);
    const std::vector<PoolFrameRect> pulsed = recordPoolFrame([&] {
        pulsing->draw({100, 100}, false, nullptr, true);
        // Read right after the draw: the effect has to put the pool's scale back to 1, or whatever
        // is drawn next would be scaled too.
        scaleAfter = g_drawPool.getCurrentPool()->getScaleFactor();
    });
    // At the top of the wave: 50 hundredths more.
    EXPECT_EQ(pulsed.at(0).rect.size(), Size(24, 12));
    EXPECT_FLOAT_EQ(scaleAfter, 1.0f);

    setNow(3000);
    const AttachedEffectPtr fading = imageEffect();
    // Here the wave is the opacity itself in hundredths. After 25 ms it is halfway from 0 to 50,
    // so the image is drawn at 0.25.
    fading->setFade(0, 50, 100);
    setNow(3025);
    float opacityAfter = 0;
    const std::vector<PoolFrameRect> faded = recordPoolFrame([&] {
        fading->draw({100, 100}, false, nullptr, true);
        opacityAfter = g_drawPool.getCurrentPool()->getOpacity();
    });
    EXPECT_FLOAT_EQ(faded.at(0).opacity, 0.25f);
    EXPECT_FLOAT_EQ(opacityAfter, 1.0f);
}

TEST_F(AttachedEffectDrawTest, OpacityHoldsForTheOneDrawAndOpaqueFromOneOn)
{
    for (const auto& [set, drawn] : {std::pair{0.5f, 0.5f}, {1.0f, 1.0f}, {2.0f, 1.0f}}) {
        SCOPED_TRACE(set);
        const AttachedEffectPtr effect = imageEffect();
        effect->setOpacity(set);
        const std::vector<PoolFrameRect> frame = recordPoolFrame([&] {
            effect->draw({0, 0}, false, nullptr, true);
            // The plain rectangle after the effect shows that its opacity was put back; a leftover
            // 0.5 would appear on this second entry.
            g_drawPool.addFilledRect(Rect(0, 0, 4, 4), Color(255, 0, 0));
        });
        ASSERT_EQ(frame.size(), 2u);
        EXPECT_FLOAT_EQ(frame[0].opacity, drawn);
        EXPECT_FLOAT_EQ(frame[1].opacity, 1.0f);
    }
}

TEST_F(AttachedEffectDrawTest, WhatIsNotDrawn)
{
    struct Case
    {
        const char* name;
        std::function<void(AttachedEffect&)> setUp;
        DrawPoolType pool;
    };
    const Case cases[] = {
        {"a transform effect", [](AttachedEffect& effect) { effect.setTransform(true); }, DrawPoolType::Map},
        {"not on the interface", [](AttachedEffect& effect) { effect.setCanDrawOnUI(false); }, DrawPoolType::ForegroundUI},
        {"ran out of loops", [](AttachedEffect& effect) { effect.setLoop(0); }, DrawPoolType::Map},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const AttachedEffectPtr effect = imageEffect();
        // With a child attached, an empty frame proves that the children are left out together
        // with the effect.
        effect->attachEffect(imageEffect());
        row.setUp(*effect);
        EXPECT_TRUE(drawAt(effect, 1000, row.pool).empty());
    }
    // Allowed on the interface, it is drawn there.
    EXPECT_EQ(drawAt(imageEffect(), 1000, DrawPoolType::ForegroundUI).size(), 1u);
}

TEST_F(AttachedEffectDrawTest, ChildrenDrawFromTheUnmovedPointAndAnEmptyEffectStillCarriesThem)
{
    const AttachedEffectPtr parent = imageEffect();
    // The offset moves the parent to (95, 95), while the child starts from the point that was
    // passed to the parent.
    parent->setOffset(5, 5);
    const AttachedEffectPtr child = imageEffect();
    child->setLight(Light{.intensity = 2, .color = 9});
    parent->attachEffect(child);
    const std::vector<PoolFrameRect> frame = drawAt(parent, 1000);
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].rect.topLeft(), Point(95, 95));
    EXPECT_EQ(frame[1].rect.topLeft(), Point(100, 100));

    // It has neither image nor thing type, so the one rectangle in its frame is the child's.
    const auto empty = std::make_shared<AttachedEffect>();
    empty->attachEffect(child);
    EXPECT_EQ(drawAt(empty, 1000).size(), 1u);

    thingstest::RecordingLightView lights;
    // The parent has no light of its own. The single entry is the child's, at the very point
    // passed to the parent.
    recordPoolFrame([&] { parent->drawLight({7, 7}, &lights); });
    EXPECT_EQ(lights.lights, (std::vector{std::pair{Point(7, 7), Light{.intensity = 2, .color = 9}}}));
}

TEST_F(AttachedEffectDrawTest, TheOwnerDrawsFollowersAtItsOwnPointAndTheOrderOnTheMap)
{
    const auto owner = std::make_shared<AttachableObject>();
    const AttachedEffectPtr staying = imageEffect();
    const AttachedEffectPtr following = imageEffect();
    following->setFollowOwner(true);
    following->setDrawOrder(DrawOrder::First);
    owner->attachEffect(staying);
    owner->attachEffect(following);
    DrawOrder orderAfter = DrawOrder::First;
    const std::vector<PoolFrameRect> frame = recordPoolFrame(
        [&] {
            // An order that neither effect uses, so that the check can tell a restored order from
            // one the last effect left behind.
            g_drawPool.getCurrentPool()->setDrawOrder(DrawOrder::Fourth);
            // The staying effect uses the first point and the following one the second. The
            // follower was attached last but comes first in the frame because of its draw order.
            owner->drawAttachedEffect({50, 50}, {40, 30}, nullptr, false);
            orderAfter = g_drawPool.getCurrentPool()->getDrawOrder();
        },
        DrawPoolType::Map);
    // Draw order 0 replays before the default 2.
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].rect.topLeft(), Point(40, 30));
    EXPECT_EQ(frame[1].rect.topLeft(), Point(50, 50));
    EXPECT_EQ(orderAfter, DrawOrder::Fourth);
    // Neither effect is marked as on top, so the on-top pass has nothing to draw.
    EXPECT_TRUE(recordPoolFrame([&] { owner->drawAttachedEffect({50, 50}, {40, 30}, nullptr, true); }).empty());
}

}
