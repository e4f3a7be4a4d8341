// Rising numbers: merging, their life, stacking offsets, the rise and the
// fade.

#include "thingstest.h"

#include <client/things/animatedtext.h>
#include <framework/app/graphicalapplication.h>

#include <support/poolframe.h>
#include <support/syntheticfont.h>

namespace {

class AnimatedTextTest : public thingstest::ThingsTest
{
protected:
    void SetUp() override
    {
        ThingsTest::SetUp();
        // The expected times below rest on a full life of 1000 ms, which holds only while
        // optimizing is off.
        g_app.getDisplaySettings().optimize(false);
    }
    // The display settings belong to the global application and outlive the test, so both values
    // changed here are put back for the tests that follow.
    void TearDown() override
    {
        g_app.getDisplaySettings().optimize(true);
        g_app.getDisplaySettings().setAnimatedTextScale(1.0f);
        ThingsTest::TearDown();
    }

    // Palette colour 180 is red.
    static AnimatedTextPtr number(std::string_view text, int color = 180)
    {
        return std::make_shared<AnimatedText>(text, color);
    }
};

TEST_F(AnimatedTextTest, IntegersOfOneColourMergeWithinFourTenthsOfTheDuration)
{
    struct Case
    {
        const char* name;
        const char* first;
        const char* second;
        int secondColor;
        int64_t after;
        std::optional<std::string> merged;
    };
    // The window is 0.4 * 1000 = 400 ms and includes its end, so 400 merges and 401 does not. The
    // sum is held at the largest 64-bit value instead of wrapping to a negative number.
    const Case cases[] = {
        {"within the window", "30", "45", 180, 400, "75"},
        {"past the window", "30", "45", 180, 401, std::nullopt},
        {"another colour", "30", "45", 18, 0, std::nullopt},
        {"a word", "30", "miss", 180, 0, std::nullopt},
        {"negative numbers", "-5", "3", 180, 0, "-2"},
        {"not a whole number", "3x", "3", 180, 0, std::nullopt},
        {"the sum saturates", "9223372036854775807", "5", 180, 0, "9223372036854775807"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        setNow(1000);
        const AnimatedTextPtr shown = number(row.first);
        // The clock moves between making the two numbers, so `after` is the age of the first when
        // the second arrives.
        setNow(1000 + row.after);
        EXPECT_EQ(shown->merge(number(row.second, row.secondColor)), row.merged.has_value());
        // A refused merge must leave the shown text as it was, hence the fallback to the first
        // text.
        EXPECT_EQ(shown->getText(), row.merged.value_or(row.first));
    }
}

TEST_F(AnimatedTextTest, ALifeOfTheDurationOrHalfOfItShortOfFrames)
{
    EXPECT_EQ(AnimatedText::lifetime(), 1000);
    g_app.getDisplaySettings().optimize(true);
    EXPECT_EQ(AnimatedText::lifetime(), 500);
    // Optimizing has to be off again before onAppear, since the checks below expect removal after
    // 1000 ms and not 500.
    g_app.getDisplaySettings().optimize(false);

    const AnimatedTextPtr shown = number("7");
    shown->onAppear(Position(5, 5, 7));
    EXPECT_EQ(shown->getPosition(), Position(5, 5, 7));
    // The number appeared at 1000, so its removal is due at exactly 2000 and a poll one
    // millisecond earlier must find nothing.
    setNow(1999);
    g_foregroundMapDispatcher.poll();
    EXPECT_TRUE(world.removedAnimatedTexts.empty());
    setNow(2000);
    g_foregroundMapDispatcher.poll();
    ASSERT_EQ(world.removedAnimatedTexts.size(), 1u);
    EXPECT_EQ(world.removedAnimatedTexts[0], shown);
}

TEST_F(AnimatedTextTest, OffsetsJumpFirstThenEaseTowardsTheirTarget)
{
    const AnimatedTextPtr shown = number("7");
    shown->setTargetOffset(PointF(44, 0));
    EXPECT_FLOAT_EQ(shown->getOffset().x, 44.0f);
    // The first target is taken over at once; later ones leave the offset alone until a frame is
    // drawn.
    shown->setTargetOffset(PointF(22, 0));
    EXPECT_FLOAT_EQ(shown->getOffset().x, 44.0f);
    g_drawPool.init();
    const Rect view(0, 0, 1000, 1000);
    recordPoolFrame([&] { shown->drawText({100, 100}, view); }, DrawPoolType::ForegroundMap);
    EXPECT_FLOAT_EQ(shown->getOffset().x, 44.0f - 22.0f * 0.15f);
    // Easing alone would leave about 22 * 0.85^61 = 0.001 after 61 frames, more than
    // EXPECT_FLOAT_EQ accepts, so the offset has to snap onto its target when close.
    for (int frame = 0; frame < 60; ++frame)
        recordPoolFrame([&] { shown->drawText({100, 100}, view); }, DrawPoolType::ForegroundMap);
    EXPECT_FLOAT_EQ(shown->getOffset().x, 22.0f);
    g_drawPool.terminate();
}

class AnimatedTextDrawTest : public AnimatedTextTest
{
protected:
    void SetUp() override
    {
        AnimatedTextTest::SetUp();
        g_drawPool.init();
    }
    // Taken down in the reverse order of SetUp: the pool goes before the base fixture.
    void TearDown() override
    {
        g_drawPool.terminate();
        AnimatedTextTest::TearDown();
    }

    // A two-digit number in the fixed-width font: 12 x 10 pixels.
    static AnimatedTextPtr shownAt(int64_t millis)
    {
        auto shown = std::make_shared<AnimatedText>("42", 180);
        // getCachedText gives const access, so the cast is needed to put in the font of known
        // glyph size, on which the expected x of 100 + 35 - 12 / 2 = 129 depends.
        const_cast<CachedText&>(shown->getCachedText()).setFont(makeSyntheticFont());
        setNow(millis);
        shown->onAppear(Position(1, 1, 7));
        return shown;
    }
    // The text spans x 129 to 141, so the default view holds it whole while one 130 pixels wide
    // cuts it and nothing is drawn.
    static std::vector<PoolFrameRect> drawAt(const AnimatedTextPtr& shown, int64_t millis, const Rect& view = Rect(0, 0, 800, 600))
    {
        setNow(millis);
        return recordPoolFrame([&] { shown->drawText({100, 100}, view); }, DrawPoolType::ForegroundMap);
    }
};

TEST_F(AnimatedTextDrawTest, ItRisesFortyEightPixelsAndFadesInItsLastSixth)
{
    const AnimatedTextPtr shown = shownAt(1000);
    struct Case
    {
        int64_t millis;
        int top;
        uint8_t alpha;
    };
    // x = 100 + 35 - 6; y = 100 + 8 - 48 t / 1000.
    for (const Case& row : {Case{1000, 108, 255}, Case{1500, 84, 255}, Case{1833, 68, 255}, Case{1916, 64, 128}, Case{2000, 60, 0}}) {
        SCOPED_TRACE(row.millis);
        const std::vector<PoolFrameRect> frame = drawAt(shown, row.millis);
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(frame[0].rect.left(), 129);
        EXPECT_EQ(frame[0].rect.top(), row.top);
        // The fade starts near t = 833. At t = 916, 84 of the last 167 ms remain, so alpha is
        // about 255 * 0.5 = 128; the tolerance of 2 absorbs rounding.
        EXPECT_NEAR(frame[0].color.a(), row.alpha, 2);
    }
    // Not wholly inside the view: skipped.
    EXPECT_TRUE(drawAt(shown, 1000, Rect(0, 0, 130, 600)).empty());
}

TEST_F(AnimatedTextDrawTest, TheTextScaleRaisesTheRiseAndAScaleOfZeroIsOne)
{
    // Doubling the scale doubles the rise from 48 to 96 and halves the starting offset from 8 to
    // 4. The same number drawn later at scale 0 starts at 100 + 8 again, so the scale is read when
    // drawing.
    g_app.getDisplaySettings().setAnimatedTextScale(2.0f);
    const AnimatedTextPtr shown = shownAt(1000);
    // 100 + 4 - 96 at the end, then divided by the scale the pool draws at.
    EXPECT_EQ(drawAt(shown, 2000).at(0).rect.top(), (100 + 4 - 96) / 2);
    g_app.getDisplaySettings().setAnimatedTextScale(0.0f);
    EXPECT_EQ(drawAt(shown, 1000).at(0).rect.top(), 108);
}

}
