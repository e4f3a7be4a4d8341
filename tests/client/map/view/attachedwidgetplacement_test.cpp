// The widgets attached to map objects, moved over a map view after its
// update: over their tile, over a creature with its step, jump and
// displacement, in the window's display density; hidden, destroyed and
// orphaned ones stay where they are.

#include "mapviewtest.h"

#include <client/things/creature.h>
#include <client/version/gamefeature.h>
#include <client/version/gameversion.h>
#include <framework/ui/widget/uiwidget.h>

#include <gtest/gtest.h>

namespace mapattachedwidgetstest {
namespace {

using mapviewtest::kCentre;
using mapviewtest::MapViewTest;

// Lets a test set the walk and jump offsets directly, so a creature can be caught in mid-step
// without running a walk.
class LeapingCreature : public Creature
{
public:
    void move(const Point& walkOffset, const PointF& jumpOffset)
    {
        m_walkOffset = walkOffset;
        m_jumpOffset = jumpOffset;
    }
};

class AttachedWidgetsTest : public MapViewTest
{
protected:
    void SetUp() override
    {
        MapViewTest::SetUp();
        g_lua.registerClass<LeapingCreature, Creature>();
    }

    void TearDown() override
    {
        // The feature set is global and a test may fail before its end, so the feature is switched
        // off here, whether or not it was enabled.
        g_gameVersion.disableFeature(Zmb::GameSignedDisplacement);
        window.setDisplayDensity(1.0f);
        MapViewTest::TearDown();
    }

    // The four margins all differ, so mixing up two sides shows in the result. Left minus right is
    // 5 - 2 = 3 and top minus bottom is 3 - 1 = 2, the shift of (3, 2) that the tests expect.
    static UIWidgetPtr widgetWithMargins()
    {
        auto widget = std::make_shared<UIWidget>();
        widget->setRect(Rect(0, 0, 40, 20));
        widget->setMarginLeft(5);
        widget->setMarginRight(2);
        widget->setMarginTop(3);
        widget->setMarginBottom(1);
        return widget;
    }
};

// Checks that doubling both the density and the map rectangle leaves the tile's point unchanged,
// while the margin shift is halved.
TEST_F(AttachedWidgetsTest, AWidgetStandsOverItsTileInTheWindowsDensity)
{
    const Position position(103, 100, 7);
    g_map.addThing(item(tiletest::Ground), position, -1);
    const TilePtr tile = g_map.getTile(position);
    const UIWidgetPtr widget = widgetWithMargins();
    g_map.addAttachedWidget(widget, tile);

    for (const float density : {1.0f, 2.0f}) {
        SCOPED_TRACE(testing::Message() << "density " << density);
        window.setDisplayDensity(density);
        const auto view = makeView();
        view->setCameraPosition(kCentre);
        const int scale = static_cast<int>(density);
        // The rectangle grows with the density, so the expected square is (330, 180) in both
        // rounds.
        view->setMapRect(Rect(10 * scale, 20 * scale, 480 * scale, 352 * scale));
        view->updateVisibleTiles();
        g_map.updateAttachedWidgets(*view);
        // Three squares right of the camera's, which is seven squares in;
        // the margins count in the window's pixels.
        const Point square(10 + 10 * 32, 20 + 5 * 32);
        // The divisions are whole-number ones: at density 1 the corner is (333, 182), at density 2
        // the shift becomes (1, 1) and the corner (331, 181). The size stays 40 x 20.
        EXPECT_EQ(widget->getRect(), Rect(square + Point(3 / scale, 2 / scale), Size(40, 20)));
        EXPECT_EQ(view->getTilePoint(position), square);
    }
}

TEST_F(AttachedWidgetsTest, ACreaturesWidgetFollowsItsStepJumpAndDisplacement)
{
    const auto creature = std::make_shared<LeapingCreature>();
    Outfit outfit;
    // An effect look is displaced by 8 pixels on both axes.
    outfit.setCategory(ThingCategoryEffect);
    outfit.setAuxType(1);
    creature->setOutfit(outfit, false);
    g_map.addThing(item(tiletest::Ground), Position(102, 100, 7), -1);
    g_map.addThing(creature, Position(102, 100, 7), -1);
    const UIWidgetPtr widget = widgetWithMargins();
    g_map.addAttachedWidget(widget, creature);
    const auto view = viewAt(kCentre);

    // The creature stands two squares right of the camera's, so 7 + 2 = 9 squares in, at (288,
    // 160).
    const Point square(9 * 32, 5 * 32);
    creature->move(Point(-10, 4), PointF(0.0f, 6.4f));
    g_map.updateAttachedWidgets(*view);
    // The corner comes to (289, 150). The jump of 6.4 counts as 6 whole pixels and lifts the
    // widget, and the displacement takes 8 from both axes.
    EXPECT_EQ(widget->getRect().topLeft(), square + Point(3, 2) + Point(-10 - 8 + 16, 4 - 8 - 2 - 6));
    g_gameVersion.enableFeature(Zmb::GameSignedDisplacement);
    g_map.updateAttachedWidgets(*view);
    // With the feature on, the 8 pixels of displacement are no longer taken off, so the corner
    // moves to (297, 158).
    EXPECT_EQ(widget->getRect().topLeft(), square + Point(3, 2) + Point(-10 + 16, 4 - 2 - 6));
}

// Each widget keeps its starting rectangle for a different reason, and a single update covers them
// all.
TEST_F(AttachedWidgetsTest, HiddenDestroyedAndOrphanedWidgetsStay)
{
    g_map.addThing(item(tiletest::Ground), Position(103, 100, 7), -1);
    const UIWidgetPtr hidden = widgetWithMargins();
    // Its owner is a real tile on the map, so only being hidden keeps this one in place.
    hidden->hide();
    g_map.addAttachedWidget(hidden, g_map.getTile(Position(103, 100, 7)));
    const UIWidgetPtr orphaned = widgetWithMargins();
    {
        // The block ends the test's only reference to the owner, so the widget outlives it before
        // the update runs.
        const ItemPtr owner = item(tiletest::Common);
        g_map.addAttachedWidget(orphaned, owner);
    }
    // A thing off the map has no position.
    const UIWidgetPtr offTheMap = widgetWithMargins();
    // Kept alive until the end, unlike the owner above, so this case is about the missing position
    // and not a missing owner.
    const ItemPtr carried = item(tiletest::Common);
    g_map.addAttachedWidget(offTheMap, carried);
    const auto view = viewAt(kCentre);
    g_map.updateAttachedWidgets(*view);
    for (const UIWidgetPtr& widget : {hidden, orphaned, offTheMap})
        EXPECT_EQ(widget->getRect(), Rect(0, 0, 40, 20));
}

}
}
