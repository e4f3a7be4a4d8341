// The map view's foreground pass on a recording pool: which of the map's
// texts it draws, where on the widget, at which scale, and the tiles'
// countdown timers and texts. Each text's own drawing is compared with a
// recording of that text drawn alone at the expected point.

#include <client/map/map.h>
#include <client/map/maptexts.h>
#include <client/map/tile.h>
#include <client/map/view/mapview.h>

#include <client/things/animatedtext.h>
#include <client/things/statictext.h>
#include <client/things/thingstest.h>
#include <framework/app/graphicalapplication.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>

#include <support/glcontextfixture.h>
#include <support/poolframe.h>
#include <support/syntheticfont.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace mapviewforegroundtest {
namespace {

constexpr Position kCamera{100, 100, 7};

// What a draw leaves in the pool, as far as the texts tell apart.
struct Quad
{
    Rect rect;
    Color color;
    Rect clip;
    Matrix3 transform;

    // An exact comparison, transform included. It can hold because both sides of an expectation
    // are recorded through the same text drawing.
    bool operator==(const Quad& other) const
    {
        return rect == other.rect && color == other.color && clip == other.clip && transform == other.transform;
    }
};

// Printed by the test library when an expectation fails. It shows just the rectangle, so two quads
// that look alike in a failure differ in colour, clip or transform.
std::ostream& operator<<(std::ostream& out, const Quad& quad)
{
    return out << quad.rect.x1 << "," << quad.rect.y1 << " " << quad.rect.width() << "x" << quad.rect.height();
}

// Records into the same pool type as the foreground pass, so a text drawn alone goes through the
// same handling and can be compared quad by quad.
std::vector<Quad> quadsOf(const std::function<void()>& draw)
{
    std::vector<Quad> quads;
    for (const PoolFrameRect& drawn : recordPoolFrame(draw, DrawPoolType::ForegroundMap))
        quads.push_back({drawn.rect, drawn.color, drawn.clip, drawn.transform});
    return quads;
}

std::vector<Quad> joined(std::vector<Quad> first, const std::vector<Quad>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class MapViewForegroundTest : public thingstest::ThingsTest
{
protected:
    void SetUp() override
    {
        ThingsTest::SetUp();
        prepareMainThreadDispatcher();
        g_drawPool.init();
        // This setting and the text scales are global, so TearDown puts them back for the tests
        // that follow.
        g_app.getDisplaySettings().optimize(false);
        // An empty g_map with its default aware range (8, 6, 9, 7).
        g_map.init();
        m_view = std::make_unique<MapView>();
        m_view->setCameraPosition(kCamera);
        // The visible 15 x 11 tiles at their own size.
        m_view->setMapRect(kWidget);
        m_view->updateVisibleTiles();
    }

    void TearDown() override
    {
        g_app.getDisplaySettings().setStaticTextScale(1.0f);
        g_app.getDisplaySettings().setAnimatedTextScale(1.0f);
        g_app.getDisplaySettings().optimize(true);
        // The texts are cleared and the dispatcher polled while the view and the pools still
        // exist, so that no queued work is left over for the next test. The view goes before the
        // pools are terminated.
        m_texts.cleanTexts();
        g_foregroundMapDispatcher.poll();
        m_view.reset();
        g_drawPool.terminate();
        ThingsTest::TearDown();
    }

    std::vector<Quad> drawForeground()
    {
        return quadsOf([&] { m_view->drawForeground(m_texts); });
    }

    static StaticTextPtr speech(uint8_t mode, const char* message)
    {
        auto text = std::make_shared<StaticText>();
        text->setBitmapFont(makeSyntheticFont());
        text->addMessage("Anna", mode, message);
        return text;
    }

    // The accessor hands out the cached text as const, hence the cast to give it the synthetic
    // font.
    static AnimatedTextPtr number(const char* text, int color)
    {
        auto made = std::make_shared<AnimatedText>(text, color);
        const_cast<CachedText&>(made->getCachedText()).setFont(makeSyntheticFont());
        return made;
    }

    // 480 x 352 is 15 x 11 tiles of 32 pixels, so nothing is scaled. The corner is off the origin,
    // which makes a forgotten widget offset show up in the comparisons.
    static constexpr Rect kWidget{10, 20, 480, 352};
    std::unique_ptr<MapView> m_view;
    MapTexts m_texts;
};

TEST_F(MapViewForegroundTest, BubblesWithAModeAndNumbersOfTheCameraFloorAreDrawnAtTheirSquares)
{
    const Position square(102, 99, 7);
    const StaticTextPtr bubble = speech(1, "hello");
    const StaticTextPtr below = speech(1, "down here");
    // This one is given its text directly and never a mode. It is left out of the expected quads,
    // as the pass draws only the bubbles that have one.
    auto label = std::make_shared<StaticText>();
    label->setBitmapFont(makeSyntheticFont());
    label->setText("a sign");
    m_texts.addStaticText(bubble, square);
    // Bubbles know no floors.
    m_texts.addStaticText(below, Position(102, 99, 8));
    m_texts.addStaticText(label, square);
    const AnimatedTextPtr shown = number("42", 180);
    const AnimatedTextPtr deeper = number("17", 30);
    m_texts.addAnimatedText(shown, square);
    m_texts.addAnimatedText(deeper, Position(102, 99, 8));
    // Added texts arrive through this dispatcher, so it is polled before anything is drawn.
    g_foregroundMapDispatcher.poll();

    // The square's top left on the widget; a floor lower moves one square
    // up and to the left.
    const Point point(10 + 9 * 32, 20 + 4 * 32);
    // The camera's square is at (7, 5), so the bubble's is at (9, 4) and its point is (298, 148).
    // For the square on floor 8 the expected point is 32 further on both axes, (330, 180).
    const Point lowerPoint(point.x + 32, point.y + 32);
    const std::vector<Quad> expected = joined(joined(quadsOf([&] { bubble->drawText(point, kWidget); }),
                                                  quadsOf([&] { below->drawText(lowerPoint, kWidget); })),
        quadsOf([&] { shown->drawText(point, kWidget); }));
    // Two empty recordings would compare equal, so the expected side has to hold something first.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(drawForeground(), expected);
}

TEST_F(MapViewForegroundTest, TheTextScalesScaleThePoolAndDivideTheBubblesPoint)
{
    const Position square(102, 99, 7);
    const StaticTextPtr bubble = speech(1, "hello");
    m_texts.addStaticText(bubble, square);
    g_foregroundMapDispatcher.poll();
    g_app.getDisplaySettings().setStaticTextScale(2.0f);

    const std::vector<Quad> drawn = drawForeground();
    // The scale doubles all that is drawn, so the point is halved to (149, 74) to keep the bubble
    // at (298, 148) on the widget. The clipping rectangle is passed undivided.
    const std::vector<Quad> alone = quadsOf([&] {
        g_drawPool.getCurrentPool()->setScaleFactor(2.0f);
        bubble->drawText(Point((10 + 9 * 32) / 2, (20 + 4 * 32) / 2), kWidget);
    });
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(drawn, alone);
    EXPECT_FLOAT_EQ(drawn[0].transform[0], 2.0f);
}

TEST_F(MapViewForegroundTest, StackedNumbersGlideFifteenPercentTowardTheirPlaceEachFrame)
{
    const Position square(102, 99, 7);
    for (const auto& [text, color] : {std::pair{"10", 180}, {"20", 30}, {"30", 5}}) {
        m_texts.addAnimatedText(number(text, color), square);
        // Polled after each number, so that each finds the earlier ones in place and pushes them
        // along, instead of all three arriving together.
        g_foregroundMapDispatcher.poll();
    }
    const std::vector<AnimatedTextPtr>& shown = m_texts.getAnimatedTexts();
    ASSERT_EQ(shown.size(), 3u);
    // The oldest took 22 at once and glides on to 44.
    EXPECT_FLOAT_EQ(shown[0]->getOffset().x, 22.0f);
    drawForeground();
    // One frame covers 15 percent of what is left: 44 - 22 = 22, of which 3.3 is taken, giving
    // 25.3. The middle number is already at its place at 22 and the newest stays at 0.
    EXPECT_FLOAT_EQ(shown[0]->getOffset().x, 22.0f + 22.0f * 0.15f);
    EXPECT_FLOAT_EQ(shown[1]->getOffset().x, 22.0f);
    EXPECT_FLOAT_EQ(shown[2]->getOffset().x, 0.0f);
}

TEST_F(MapViewForegroundTest, TileTimersShowTheirSecondsAboveTheTileText)
{
    struct Case
    {
        const char* name;
        int timer; // ms from now; 0 for none
        const char* text;
        int64_t after; // ms of the timer gone by
        const char* timerText;
        int timerDrop; // from the tile's text point
        int textDrop;
    };
    // The tile's text point is 5 below its square's top left.
    const Case cases[] = {
        {"a timer alone", 2500, "", 0, "2.5", 5, 0},
        {"a timer and a text", 2500, "mine", 0, "2.5", 5 - 8, 5 - 8 + 16},
        {"a text alone", 0, "mine", 0, nullptr, 0, 5},
        {"a hundredth left", 2500, "mine", 2490, "0.0", 5 - 8, 5 - 8 + 16},
        {"a timer at its end", 2500, "mine", 2500, nullptr, 0, 5},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        setNow(1000);
        const auto tile = std::make_shared<Tile>(Position(102, 99, 7));
        if (row.timer != 0) {
            tile->setTimer(row.timer, Color(255, 0, 0));
            tile->getTimerText()->setBitmapFont(makeSyntheticFont());
        }
        if (*row.text != '\0') {
            tile->setText(row.text, Color(0, 255, 0));
            tile->getTileText()->setBitmapFont(makeSyntheticFont());
        }
        // The tile is put into the view's list by hand and is never on the map. The list is
        // cleared first, or the previous row's tile would be drawn as well.
        m_view->getTextTiles().clear();
        m_view->getTextTiles().add(tile);
        // The clock moves only after the timer was set at 1000, so the time gone by is exactly the
        // row's.
        setNow(1000 + row.after);

        const std::vector<Quad> drawn = drawForeground();
        const Point square(10 + 9 * 32, 20 + 4 * 32);
        // The clip is a box of 128 x 128 centred on the text's own point, so it moves along with
        // the timer and the text.
        const auto boxAt = [](const Point& point) { return Rect(point.x - 64, point.y - 64, 128, 128); };
        std::vector<Quad> expected;
        if (row.timerText) {
            // Checked after the pass has drawn, and before the same text is drawn alone for the
            // expected quads, so both recordings show the same seconds.
            EXPECT_EQ(tile->getTimerText()->getText(), row.timerText);
            const Point at(square.x, square.y + row.timerDrop);
            expected = quadsOf([&] { tile->getTimerText()->drawText(at, boxAt(at)); });
        }
        if (*row.text != '\0') {
            const Point at(square.x, square.y + row.textDrop);
            expected = joined(expected, quadsOf([&] { tile->getTileText()->drawText(at, boxAt(at)); }));
        }
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(drawn, expected);
    }
}

}
}
