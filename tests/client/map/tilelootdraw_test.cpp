// The loot highlight a tile draws over its marked items: the sprite of
// effect 252 stepping through its phases under the clock, with or without
// an animation record, its pattern by the tile's square, and the scripts'
// say on whether it shows, asked at most once a millisecond.

#include "tiletest.h"

#include <client/assets/spritemanager.h>
#include <client/map/tile.h>
#include <client/things/sessionstate.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/texturemanager.h>

#include <support/logcapture.h>
#include <support/poolframe.h>
#include <support/sprwriter.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tilelootdrawtest {
namespace {

constexpr uint16_t kLootEffect = 252;

class TileLootDrawTest : public tiletest::TileTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        TileTest::SetUp();
        // Sprite 1 fills its square, sprite 2 only the top half.
        SprWriter sprites(false, false);
        sprites.sprite(solidSprite(32, 200, 200, 0));
        sprites.sprite(solidSprite(32, 200, 200, 0, 255, 32 * 16, 32 * 16));
        writeReal("work/loot.spr", sprites.bytes());
        ASSERT_TRUE(g_sprites.loadSpr("/loot"));
        g_drawPool.init();
        // A test drawing tiles before this one may have asked at one of
        // these clock values.
        g_sessionState.resetLootHighlightVisibilityCache();
        run("asked = 0\n"
            "answer = nil\n"
            "function g_game.shouldShowLootHighlightEffect() asked = asked + 1 return answer end");
    }
    void TearDown() override
    {
        g_sessionState.resetLootHighlightVisibilityCache();
        g_game.disableFeature(Zmb::GameAnimationRecords);
        g_drawPool.terminate();
        g_sprites.unload();
        g_textures.clearCache();
        TileTest::TearDown();
    }

    // Effects 1 to `count`; the last of them three phases of two patterns
    // across, with the phase times 100, 200 and 300 ms when `timed`.
    static void readEffects(int count, bool timed)
    {
        if (timed)
            g_game.enableFeature(Zmb::GameAnimationRecords);
        DatWriter writer(DatLayout{.clientVersion = 1100, .animationRecords = timed});
        writer.item(DatRecord().group({}));
        for (int id = 1; id < count; ++id)
            writer.effect(DatRecord().group(DatGroup{.sprites = {1}}));
        DatGroup highlight{.patternX = 2, .phases = 3, .sprites = {1, 2, 1, 2, 1, 2}};
        if (timed)
            highlight.animation = DatAnimation{.loopCount = 0, .durations = {{100, 100}, {200, 200}, {300, 300}}};
        writer.effect(DatRecord().group(highlight));
        g_things.init();
        g_things.readDat(*memoryStream(writer.bytes()));
    }

    static TilePtr markedTile(const Position& position = {100, 100, 7})
    {
        const TilePtr square = tile(position);
        const ItemPtr marked = item(100);
        marked->setLootHighlight(true);
        square->addThing(marked, -1);
        return square;
    }

    // The phase the highlight drew, -1 for none; the quads in replay order.
    int drawnPhase(Tile& square, uint8_t elevation = 0)
    {
        frame = recordPoolFrame(
            [&] {
                square.drawLootHighlight({64, 64}, elevation, nullptr);
                // Drawn after it, in draw order 0: replayed first when the
                // highlight kept draw order 2.
                g_drawPool.addFilledRect(Rect(0, 0, 1, 1), Color::black);
            },
            DrawPoolType::Map);
        const ThingTypeTable& effects = g_things.getThingTypes(ThingCategoryEffect);
        ThingType* type = effects.size() > kLootEffect ? effects[kLootEffect] : nullptr;
        for (const PoolFrameRect& quad : frame) {
            for (int phase = 0; type && phase < 3; ++phase) {
                if (quad.texture && quad.texture == type->getTexture(phase)->texture.get())
                    return phase;
            }
        }
        return -1;
    }
    static int asked() { return std::stoi(text("asked")); }

    std::vector<PoolFrameRect> frame;
};

TEST_F(TileLootDrawTest, WithoutAnimationRecordTheHighlightStepsByTheEffectTicksAndStartsOver)
{
    readEffects(kLootEffect, false);
    const TilePtr square = markedTile();
    // Effect ticks of 75 ms a phase; the last phase shows once.
    const std::vector<std::pair<int64_t, int>> steps = {{10'000, 0}, {10'074, 0}, {10'075, 1}, {10'150, 2}, {10'151, 0}, {10'226, 1}};
    for (const auto& [millis, phase] : steps) {
        SCOPED_TRACE(millis);
        setNow(millis);
        EXPECT_EQ(drawnPhase(*square), phase);
    }
    EXPECT_EQ(asked(), 6);
    // Drawn in draw order 2 at the square moved up by the elevation.
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].rect, Rect(0, 0, 1, 1));
    EXPECT_EQ(frame[1].rect, Rect(64, 64, 32, 32));
    drawnPhase(*square, 10);
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[1].rect, Rect(54, 54, 32, 32));
}

TEST_F(TileLootDrawTest, AnAnimationRecordTimesThePhases)
{
    readEffects(kLootEffect, true);
    const TilePtr square = markedTile();
    const std::vector<std::pair<int64_t, int>> steps = {
        {10'000, 0}, {10'099, 0}, {10'100, 1}, {10'299, 1}, {10'300, 2}, {10'600, 2}, {10'601, 0}};
    for (const auto& [millis, phase] : steps) {
        SCOPED_TRACE(millis);
        setNow(millis);
        EXPECT_EQ(drawnPhase(*square), phase);
    }
}

TEST_F(TileLootDrawTest, TheTilesSquarePicksThePattern)
{
    readEffects(kLootEffect, false);
    // Two patterns across: an odd x draws the half-filled sprite.
    struct Case
    {
        Position position;
        int height;
    };
    for (const Case& row : {Case{{100, 100, 7}, 32}, Case{{101, 100, 7}, 16}, Case{{0, 3, 7}, 32}}) {
        SCOPED_TRACE(row.position.toString());
        const TilePtr square = markedTile(row.position);
        ASSERT_EQ(drawnPhase(*square), 0);
        EXPECT_EQ(frame[1].rect.height(), row.height);
    }
}

TEST_F(TileLootDrawTest, TheScriptsSayWhetherItShowsOnceAMillisecond)
{
    readEffects(kLootEffect, false);
    const TilePtr square = markedTile();
    const TilePtr other = markedTile({101, 101, 7});
    struct Case
    {
        const char* answer;
        bool shown;
    };
    const Case cases[] = {{"nil", true}, {"true", true}, {"false", false}, {"'yes'", true}};
    int64_t now = 20'000;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.answer);
        run(std::string("answer = ") + row.answer);
        setNow(++now);
        const int before = asked();
        EXPECT_EQ(drawnPhase(*square) >= 0, row.shown);
        EXPECT_EQ(drawnPhase(*other) >= 0, row.shown);
        EXPECT_EQ(asked(), before + 1) << "one question for every tile drawn within the millisecond";
    }
    // A script that answers nothing lets the highlight show.
    run("g_game.shouldShowLootHighlightEffect = function() asked = asked + 1 end");
    setNow(++now);
    EXPECT_GE(drawnPhase(*square), 0);
    // Forgetting the answer asks again within the same millisecond.
    const int before = asked();
    g_sessionState.resetLootHighlightVisibilityCache();
    drawnPhase(*square);
    EXPECT_EQ(asked(), before + 1);
}

TEST_F(TileLootDrawTest, AHighlightThatGoesAwayStartsOverWhenItComesBack)
{
    readEffects(kLootEffect, false);
    const TilePtr square = markedTile();
    setNow(10'075);
    EXPECT_EQ(drawnPhase(*square), 1);
    // The marked item leaves: nothing is drawn, and the next highlight
    // starts from its first phase.
    const ThingPtr marked = square->getThing(0);
    square->removeThing(marked);
    EXPECT_EQ(drawnPhase(*square), -1);
    setNow(10'120);
    square->addThing(marked, -1);
    EXPECT_EQ(drawnPhase(*square), 0);
    setNow(10'195);
    EXPECT_EQ(drawnPhase(*square), 1);
}

TEST_F(TileLootDrawTest, WithoutEffect252NothingIsDrawn)
{
    readEffects(kLootEffect - 1, false);
    const TilePtr square = markedTile();
    const LogCapture log;
    EXPECT_EQ(drawnPhase(*square), -1);
    ASSERT_EQ(frame.size(), 1u) << "only the test's own square";
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

}
}
