// The mouse over a map view: the highlighted tile with and without Shift,
// the Shift state the window's listener posts to the logic thread, the
// cursor that tells what a click would do, and the tile changes under the
// mouse.

#include "mapviewtest.h"

#include <client/things/monster.h>
#include <client/things/npc.h>
#include <client/version/gamefeature.h>
#include <client/version/gameversion.h>

#include <support/datwriter.h>
#include <support/memorystream.h>
#include <support/pngbuilder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mapviewmousetest {
namespace {

using mapviewtest::kCentre;
using mapviewtest::MapViewTest;

// Puts a fake window's mouse over squares of a map view and checks what follows: which tile is
// highlighted, which tile a click would reach and which cursor is shown. A test fills g_map first,
// then makes a view that has been updated once, because turning a square into a window point needs
// the camera and the widget rectangle. Shift takes another path: the listener sees the window's
// events, posts a change to the dispatcher, and g_map hands it to its views once that is polled.
// The cursor tests build on the same fixture with thing types of their own.
class MapViewMouseTest : public MapViewTest
{
protected:
    // The view's tiles are collected again and the mouse is over the square.
    void moveMouseTo(MapView& view, const Position& position)
    {
        window.input().mouseMovedTo(middleOf(view, position));
        view.requestPlacementRefresh();
        view.updateVisibleTiles();
    }
};

TEST_F(MapViewMouseTest, TheTileUnderTheMouseIsHighlightedAndWithShiftTheTopTile)
{
    const Position plain(103, 100, 7);
    const Position covered(104, 100, 7);
    g_map.addThing(item(tiletest::Ground), plain, -1);
    g_map.addThing(item(tiletest::Ground), covered, -1);
    // A clickable tile one floor up, drawn over the covered square.
    const Position above(105, 101, 6);
    g_map.addThing(item(tiletest::Ground), above, -1);
    const auto view = viewAt(kCentre);

    moveMouseTo(*view, plain);
    EXPECT_FALSE(view->getHighlightedTile()) << "highlighting is off";
    view->setDrawHighlightTarget(true);
    // Going by way of the covered square gives the view a highlight to take back, so the later
    // check that this square is not selected has something to prove.
    moveMouseTo(*view, covered);
    moveMouseTo(*view, plain);
    ASSERT_EQ(view->getHighlightedTile(), g_map.getTile(plain));
    EXPECT_TRUE(g_map.getTile(plain)->isSelected());
    EXPECT_FALSE(g_map.getTile(covered)->isSelected());

    // Shift over the plainly highlighted square keeps its highlight...
    g_map.setShiftHeld(true);
    // The state was set on g_map alone. The view follows it without being told by the test.
    EXPECT_TRUE(view->isShiftHeld());
    EXPECT_EQ(view->getHighlightedTile(), g_map.getTile(plain));
    // ... until the mouse reaches another square, whose top tile lies above.
    moveMouseTo(*view, covered);
    ASSERT_EQ(view->getHighlightedTile(), g_map.getTile(above));
    EXPECT_TRUE(g_map.getTile(above)->isSelected());
    EXPECT_FALSE(g_map.getTile(plain)->isSelected());

    // Letting go of Shift works at once, with no mouse move: the highlight drops from (105, 101,
    // 6) to the square under the mouse, (104, 100, 7).
    g_map.setShiftHeld(false);
    EXPECT_EQ(view->getHighlightedTile(), g_map.getTile(covered));
    EXPECT_FALSE(g_map.getTile(above)->isSelected());

    view->setDrawHighlightTarget(false);
    // The mouse has not left the square, so this call alone, without a new collection, must clear
    // the highlight.
    view->onMouseMove(covered);
    EXPECT_FALSE(view->getHighlightedTile());
    EXPECT_FALSE(g_map.getTile(covered)->isSelected());
}

TEST_F(MapViewMouseTest, AHighlightedCreatureTakesTheSelectionTintAndGivesItBack)
{
    const Position occupied(103, 100, 7);
    const Position empty(104, 100, 7);
    g_map.addThing(item(tiletest::Ground), occupied, -1);
    g_map.addThing(item(tiletest::Ground), empty, -1);
    const auto monster = std::make_shared<Monster>();
    Outfit outfit;
    outfit.setCategory(ThingCategoryCreature);
    outfit.setLookType(1);
    monster->setOutfit(outfit, false);
    g_map.addThing(monster, occupied, -1);
    const auto view = viewAt(kCentre);
    view->setDrawHighlightTarget(true);

    // The creature is tinted through the tile it stands on: nothing here selects the monster
    // itself.
    moveMouseTo(*view, occupied);
    EXPECT_EQ(monster->getDrawColor(), Color(255, 255, 0));
    moveMouseTo(*view, empty);
    EXPECT_EQ(monster->getDrawColor(), Color::white);
}

TEST_F(MapViewMouseTest, AClickMeansTheFirstClickableTileFromTheFirstVisibleFloorDown)
{
    // None beside the camera's square, where they would limit the floors seen.
    const Position near(101, 101, 7);
    const Position far(104, 100, 7);
    const Position alone(97, 100, 7);
    for (const Position& position : {near, far, alone})
        g_map.addThing(item(tiletest::Ground), position, -1);
    // A floor up is drawn one square further along both axes, so what covers (101, 101, 7) lies at
    // (102, 102, 6) and (103, 103, 5).
    for (const Position& position : {near, far}) {
        // Drawn over the square: a common item alone one floor up, which
        // is not clickable, and a ground two floors up.
        g_map.addThing(item(tiletest::Common), Position(position.x + 1, position.y + 1, 6), -1);
        g_map.addThing(item(tiletest::Ground), Position(position.x + 2, position.y + 2, 5), -1);
    }
    struct Case
    {
        FloorViewMode mode;
        Position position;
        Position expected;
    };
    // In Normal mode the search passes over the lone item on floor 6 and ends at the ground on
    // floor 5. Where nothing lies above, as at `alone`, the square itself is the answer.
    const Case cases[] = {
        {FloorViewMode::Normal, near, Position(103, 103, 5)},
        {FloorViewMode::Normal, far, Position(106, 102, 5)},
        {FloorViewMode::Normal, alone, alone},
        // Translucent floors do not hide what is near the camera.
        {FloorViewMode::AllFloorsTransparent, near, near},
        {FloorViewMode::AllFloorsTransparent, far, Position(106, 102, 5)},
        {FloorViewMode::Locked, near, near},
    };
    const auto view = viewAt(kCentre);
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(row.mode) << " at " << row.position.toString());
        view->setFloorViewMode(row.mode);
        // The view keeps the first visible floor it worked out, so a new mode needs an update
        // before tiles are looked up.
        view->updateVisibleTiles();
        const TilePtr tile = view->getTopTile(row.position);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->getPosition(), row.expected);
        // The way in from a window point must reach the same tile as the way in from a map
        // position.
        EXPECT_EQ(view->getTile(middleOf(*view, row.position)), tile);
    }
    EXPECT_FALSE(view->getTopTile(Position()));
}

TEST_F(MapViewMouseTest, TheWindowsListenerPostsShiftChangesToTheLogicThread)
{
    const auto view = viewAt(kCentre);
    // The listener keeps a last state of its own, so one listener has to serve the whole test.
    auto listener = g_map.makeShiftListener();
    InputEvent event;
    // Ctrl is held as well, so Shift has to be picked out of the combined modifiers and not
    // compared with the whole value.
    event.keyboardModifiers = Fw::KeyboardShiftModifier | Fw::KeyboardCtrlModifier;
    listener(event);
    EXPECT_FALSE(view->isShiftHeld()) << "not on the listener's thread";
    g_dispatcher.poll();
    EXPECT_TRUE(view->isShiftHeld());
    EXPECT_TRUE(g_map.isShiftHeld());
    EXPECT_TRUE(makeView()->isShiftHeld()) << "a new view starts with the state";

    // Events without a change post nothing.
    listener(event);
    event.keyboardModifiers = Fw::KeyboardNoModifier;
    listener(event);
    listener(event);
    g_dispatcher.poll();
    EXPECT_FALSE(view->isShiftHeld());
    // Setting Shift past the listener tells a silent event from a posted one. Had the event below
    // posted "off" again, the poll would have cleared this state.
    g_map.setShiftHeld(true);
    listener(event);
    g_dispatcher.poll();
    EXPECT_TRUE(view->isShiftHeld()) << "the listener's last state was already off";
    // g_map is shared between tests and new views start with its Shift state, so the key is
    // released before leaving.
    g_map.setShiftHeld(false);
}

TEST_F(MapViewMouseTest, ACleanedHighlightedTileLosesItsHighlightAndIsCollectedAgain)
{
    const Position position(103, 100, 7);
    g_map.addThing(item(tiletest::Ground), position, -1);
    const auto view = viewAt(kCentre);
    view->setDrawHighlightTarget(true);
    moveMouseTo(*view, position);
    // Holding the pointer keeps the tile alive after the map has dropped it, so its selection can
    // still be read.
    const TilePtr tile = g_map.getTile(position);
    ASSERT_EQ(view->getHighlightedTile(), tile);

    g_map.cleanTile(position);
    EXPECT_FALSE(view->getHighlightedTile());
    EXPECT_FALSE(tile->isSelected());
    EXPECT_TRUE(view->isVisibleTilesRefreshRequested());

    // A thing added under the mouse is highlighted at once.
    g_map.addThing(item(tiletest::Ground), position, -1);
    // Neither a mouse move nor updateVisibleTiles came in between: adding the thing was enough.
    EXPECT_EQ(view->getHighlightedTile(), g_map.getTile(position));
}

// Thing types for every cursor: read in place of the tile tests' types.
enum CursorItem : uint16_t {
    // The ids start at 100 and follow the order in which cursorThingTypes writes its records, so a
    // new name needs its record at the same place. Rope is the sixth of both: 105.
    Ground = 100,
    Plain = 101,
    Corpse = 102,
    Chest = 103,
    Lever = 104,
    Rope = 105,
    Sign = 106,
    Button = 107,
    Bag = 108,
    Wall = 109,
};

std::string cursorThingTypes()
{
    DatWriter writer(DatLayout{.clientVersion = 860});
    // These three records differ only in their default action. In the cases below, 1 comes out as
    // look (Sign), 2 as use (Button) and 3 as open (Bag).
    const auto withAction = [](uint16_t action) { return DatRecord().attr(ThingAttrDefaultAction).u16(action).group({}); };
    writer.item(DatRecord().attr(ThingAttrGround).u16(150).group({}))
        .item(DatRecord().group({}))
        .item(DatRecord().attr(ThingAttrLyingCorpse).group({}))
        .item(DatRecord().attr(ThingAttrContainer).group({}))
        .item(DatRecord().attr(ThingAttrUsable).group({}))
        .item(DatRecord().attr(ThingAttrMultiUse).group({}))
        .item(withAction(1))
        .item(withAction(2))
        .item(withAction(3))
        .item(DatRecord().attr(ThingAttrNotWalkable).group({}))
        .creature(DatRecord().group({}));
    return writer.bytes();
}

class MapViewCursorTest : public MapViewMouseTest
{
protected:
    void SetUp() override
    {
        MapViewMouseTest::SetUp();
        // The version is 860 while the types are read, matching the layout they were written in.
        // Only afterwards is it raised to the one the tests run with.
        g_game.setClientVersion(860);
        g_things.init();
        g_things.readDat(*memoryStream(cursorThingTypes()));
        g_game.setClientVersion(1100);
        const Bytes image = PngBuilder::rgbaImage(1, 1, std::vector<uint8_t>{1, 2, 3, 255});
        writeReal("work/cursor.png", std::string(image.begin(), image.end()));
    }

    void TearDown() override
    {
        // The feature is switched on a global object, so it is turned off here for the tests that
        // follow.
        g_gameVersion.disableFeature(Zmb::GameContainerLootTypes);
        mouse.terminate();
        MapViewMouseTest::TearDown();
    }

    // The cursor ids count from 0 in the order the names are added.
    void addCursors(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            mouse.addCursor(name, "/cursor.png", {0, 0});
    }

    // T is Monster or Npc. Look type 1 is the one creature record that cursorThingTypes writes, so
    // both kinds can share it.
    template<typename T>
    static std::shared_ptr<T> creatureOnTheMap(const Position& position)
    {
        auto creature = std::make_shared<T>();
        Outfit outfit;
        outfit.setCategory(ThingCategoryCreature);
        outfit.setLookType(1);
        creature->setOutfit(outfit, false);
        g_map.addThing(creature, position, -1);
        return creature;
    }
};

TEST_F(MapViewCursorTest, TheCursorSaysWhatAClickWouldDo)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> items;
        std::vector<std::string> cursors;
        const char* expected;
        bool monster = false;
        bool npc = false;
        bool quickLoot = false;
    };
    // With every name loaded, the cases show which one is preferred: attacker before attack, open
    // before containercursor, use before pointinghand. The shorter lists in the cases take the
    // preferred names away to reach the second choice.
    const std::vector<std::string> everyCursor{"attacker", "attack", "talk", "quickloot", "quicklootcursor", "open", "containercursor", "use",
        "pointinghand", "look", "lookcursor", "walk", "default"};
    // When an action has no cursor of its own, the tile decides what is left. Sign without a look
    // cursor can be walked on and gives walk, but the monster without an attack cursor blocks the
    // way and gives default, although walk is loaded.
    const Case cases[] = {
        {"a monster", {Ground}, everyCursor, "attacker", true},
        {"a monster without an attacker cursor", {Ground}, {"attack", "walk", "default"}, "attack", true},
        {"a monster without either, which blocks the way", {Ground}, {"talk", "walk", "default"}, "default", true},
        {"an NPC", {Ground}, everyCursor, "talk", false, true},
        {"a corpse", {Ground, Corpse}, everyCursor, "open"},
        {"a corpse where corpses are quick-looted", {Ground, Corpse}, everyCursor, "quickloot", false, false, true},
        {"the second name", {Ground, Corpse}, {"quicklootcursor", "containercursor", "default"}, "quicklootcursor", false, false, true},
        {"a container", {Ground, Chest}, {"containercursor", "use", "default"}, "containercursor"},
        {"a thing opened by default", {Ground, Bag}, everyCursor, "open"},
        {"a usable thing", {Ground, Lever}, everyCursor, "use"},
        {"a multi-use thing", {Ground, Rope}, {"pointinghand", "look", "default"}, "pointinghand"},
        {"a thing used by default", {Ground, Button}, everyCursor, "use"},
        {"a thing looked at by default", {Ground, Sign}, everyCursor, "look"},
        {"looked at by default, without a look cursor", {Ground, Sign}, {"walk", "default"}, "walk"},
        {"a plain thing", {Ground, Plain}, everyCursor, "look"},
        {"a bare ground", {Ground}, everyCursor, "walk"},
        {"a wall", {Ground, Wall}, {"walk", "default"}, "default"},
        {"no tile", {}, everyCursor, "default"},
        {"nothing but the default", {Ground, Plain}, {"default"}, "default"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Dropping the cursors of the previous case leaves only this row's names to choose from.
        mouse.terminate();
        addCursors(row.cursors);
        // The feature is set in every round, off as well as on, so a quick-loot case does not
        // colour the next one.
        g_gameVersion.setFeature(Zmb::GameContainerLootTypes, row.quickLoot);
        const Position position(103, 100, 7);
        // The square starts out empty. The "no tile" case adds nothing afterwards and depends on
        // this.
        g_map.cleanTile(position);
        for (const uint16_t id : row.items)
            g_map.addThing(item(id), position, -1);
        if (row.monster)
            creatureOnTheMap<Monster>(position);
        if (row.npc)
            creatureOnTheMap<Npc>(position);
        const auto view = viewAt(kCentre);
        EXPECT_EQ(view->getCursorAt(position), mouse.getCursorId(row.expected));
        g_map.cleanTile(position);
    }
}

TEST_F(MapViewCursorTest, TheWindowShowsTheChosenCursorUnlessOneWasPushed)
{
    addCursors({"attack", "walk", "default"});
    const Position position(103, 100, 7);
    g_map.addThing(item(Ground), position, -1);
    const auto view = viewAt(kCentre);
    moveMouseTo(*view, position);
    EXPECT_EQ(window.shownCursor, mouse.getCursorId("walk"));

    // A monster arrives under the mouse.
    const auto monster = creatureOnTheMap<Monster>(position);
    // The mouse has not moved and updateCursor was not called: the creature's arrival alone
    // changes the cursor.
    EXPECT_EQ(window.shownCursor, mouse.getCursorId("attack"));

    // Without animations the default stands everywhere.
    view->setCursorAnimations(false);
    view->updateCursor(position);
    EXPECT_EQ(window.shownCursor, mouse.getCursorId("default"));

    // A cursor someone pushed stays.
    view->setCursorAnimations(true);
    // The monster still stands on the square, so without the push this update would show attack.
    ASSERT_TRUE(mouse.pushCursor("walk"));
    view->updateCursor(position);
    EXPECT_EQ(window.shownCursor, mouse.getCursorId("walk"));
    mouse.popCursor("walk");

    // With no default cursor the window's own comes back.
    mouse.terminate();
    // The value is none of the ids added above, so the -1 below can only have been set by the
    // update.
    window.shownCursor = 7;
    view->setCursorAnimations(false);
    view->updateCursor(position);
    EXPECT_EQ(window.shownCursor, -1);
}

}
}
