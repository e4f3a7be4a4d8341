// The creature widget: what scripts see of an empty one, the creature it
// makes or takes over, walking in place, its style keys in their order, the
// frame the outfit is drawn in and where it lands, and the outfit and mark
// it forces onto the creature before each frame.

#include "uitest.h"

#include <client/things/creature.h>
#include <client/ui/uicreature.h>
#include <framework/core/direction.h>

#include <support/logcapture.h>

#include <optional>

namespace {

using namespace uitest;

// Each test dresses a widget through setOutfit, setCreature or a style, then reads the creature
// back or inspects a recorded frame. A change made to the creature directly shows up in a frame
// only as far as the sync before it lets it stand.
class UICreatureTest : public UiTest
{
protected:
    // The category is set by hand, so even look type 0 arrives as a creature's outfit. Both
    // numbers are narrowed to 16 bits, so the callers must stay within that range.
    static Outfit outfitOf(int lookType, int mount = 0)
    {
        Outfit outfit;
        outfit.setCategory(ThingCategoryCreature);
        outfit.setLookType(static_cast<uint16_t>(lookType));
        outfit.setMount(static_cast<uint16_t>(mount));
        return outfit;
    }

    // The creature's writes made as before a frame, then its drawing.
    static PoolFrame syncedDrawOf(const UIWidgetPtr& widget)
    {
        // The sync has to come first: it writes the widget's outfit and mark onto the creature,
        // and drawing without it would show the creature as it was last left.
        ThingWidgetSync::syncAll();
        return drawnBy(widget);
    }

    // A script sees the widget as "w".
    static void nameForScripts(const UICreaturePtr& widget)
    {
        // The pushed object is taken off the Lua stack again by setGlobal. A later call replaces
        // the previous "w".
        g_lua.pushObject(widget);
        g_lua.setGlobal("w");
    }
};

TEST_F(UICreatureTest, ScriptsMakeAnEmptyWidgetAndCannotDressItInAnythingButAnOutfit)
{
    // With no creature the direction reads 8 instead of failing, so a script can ask before
    // anything is shown.
    run("w = UICreature.create() w:setRect({x = 10, y = 20, width = 100, height = 80})");
    EXPECT_EQ(text("tostring(w:getCreature()) .. ' ' .. w:getDirection() .. ' ' .. tostring(w:isAnimating())"), "nil 8 false");

    // Only the low byte of a size is kept; the widget becomes its square.
    run("w:setCreatureSize(300)");
    // 300 is 256 + 44, so 44 is left. The position stays at 10, 20 while both the width of 100 and
    // the height of 80 become 44.
    EXPECT_EQ(text("w:getCreatureSize() .. ': ' .. w:getX() .. ' ' .. w:getY() .. ' ' .. w:getWidth() .. ' ' .. w:getHeight()"),
        "44: 10 20 44 44");

    // A wrong type and a missing argument must both fail before a creature is made, hence the
    // check for nil after each. Only the start of the message is compared, so one check serves
    // both calls.
    for (const char* call : {"w:setOutfit('x')", "w:setOutfit()"}) {
        SCOPED_TRACE(call);
        EXPECT_NE(errorOf(call).find("attempt to cast a"), std::string::npos) << errorOf(call);
        EXPECT_EQ(text("w:getCreature()"), "nil");
    }
    // The direction is set while there is no creature. The widget holds it and hands it to the
    // creature that setOutfit makes.
    run("w:setDirection(1) w:setOutfit({type = 1})");
    EXPECT_EQ(text("w:getCreature():getOutfit().type .. ' ' .. w:getDirection()"), "1 1");

    const LogCapture log;
    // A nil object does not raise a script error: the call is skipped, the script gets 0, and the
    // message goes to the log. This 0 differs from the 8 of an existing but empty widget.
    EXPECT_EQ(text("UICreature.getDirection(nil)"), "0");
    EXPECT_TRUE(log.saw("member function call skipped because the passed object is nil")) << log.text();
    run("w:destroy()");
}

TEST_F(UICreatureTest, AnOutfitDressesACreatureOfTheWidgetsOwnThatTellsItsScripts)
{
    const UICreaturePtr widget = make<UICreature>();
    nameForScripts(widget);
    widget->setDirection(Zmb::West);
    // No category: the creature takes it from the look type, and the
    // widget keeps the outfit as the creature stored it.
    Outfit bare;
    bare.setLookType(StandingOutfit);
    widget->setOutfit(bare);
    const CreaturePtr creature = widget->getCreature();
    ASSERT_NE(creature, nullptr);
    EXPECT_EQ(creature->getOutfit().getCategory(), ThingCategoryCreature);
    EXPECT_EQ(creature->getDirection(), Zmb::West);
    // One pass shows that the outfit can still be drawn after the sync has written the widget's
    // copy back to the creature.
    ASSERT_EQ(syncedDrawOf(widget).passes.size(), 1u);

    // The handler is installed after the first outfit, so that one is not in the list. Each entry
    // reads old>new.
    run("changes = {} w:getCreature().onOutfitChange = function(c, new, old) changes[#changes + 1] = old.type .. '>' .. new.type end");
    widget->setOutfit(outfitOf(TallOutfit));
    // Setting an equal outfit again must not call the handler, which is why the list holds a
    // single entry. Both calls also have to reuse the creature made by the first outfit.
    widget->setOutfit(outfitOf(TallOutfit));
    EXPECT_EQ(widget->getCreature(), creature);
    EXPECT_EQ(text("table.concat(changes, ' ')"), "1>2");

    // An outfit of no type leaves the creature as it was.
    widget->setOutfit(outfitOf(kHighestCreatureType + 1));
    EXPECT_EQ(creature->getOutfit().getLookType(), TallOutfit);
    // The second look matters because the sync writes the widget's own copy: had the widget kept
    // the refused outfit, it would reach the creature here and not at the call itself.
    ThingWidgetSync::syncAll();
    EXPECT_EQ(creature->getOutfit().getLookType(), TallOutfit);
}

TEST_F(UICreatureTest, ACreatureHandedInKeepsItsLookAndFacingUntilTheWidgetChangesThem)
{
    const CreaturePtr creature = Creature::create();
    creature->setOutfit(outfitOf(TallOutfit));
    creature->setDirection(Zmb::North);
    const UICreaturePtr widget = make<UICreature>();
    // This facing is lost when the creature is handed in: the widget then reports the creature's
    // North, not its own East.
    widget->setDirection(Zmb::East);
    widget->setCreature(creature);
    ThingWidgetSync::syncAll();
    EXPECT_EQ(creature->getOutfit().getLookType(), TallOutfit);
    EXPECT_EQ(widget->getDirection(), Zmb::North);

    // The next outfit faces the direction the creature had.
    widget->setCreature(nullptr);
    // Without a creature the getter reports no direction, although the widget still remembers
    // North for the next one.
    EXPECT_EQ(widget->getDirection(), Zmb::InvalidDirection);
    widget->setOutfit(outfitOf(StandingOutfit));
    // The creature handed in was given up with the null above, so the outfit goes to a new one and
    // leaves the old one alone.
    EXPECT_NE(widget->getCreature(), creature);
    EXPECT_EQ(widget->getDirection(), Zmb::North);
    // With a creature present setDirection takes effect at once, unlike the outfit-direction style
    // key, which waits for the next outfit.
    widget->setDirection(Zmb::South);
    EXPECT_EQ(widget->getCreature()->getDirection(), Zmb::South);
}

TEST_F(UICreatureTest, AnyOfTheThreeSwitchesWalksTheCreatureInPlace)
{
    struct Case
    {
        const char* name;
        bool animate;
        bool idleAnimate;
        bool staticWalking;
        // The walking interval expected on the creature: 1000 as soon as one switch is on, 0 when
        // none is.
        uint16_t interval;
        bool animating;
    };
    const Case cases[] = {
        {"none", false, false, false, 0, false},
        {"animate", true, false, false, 1000, true},
        {"idle", false, true, false, 1000, true},
        {"static walking alone is not animating", false, false, true, 1000, false},
        {"all", true, true, true, 1000, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UICreaturePtr widget = make<UICreature>();
        // Set before there is a creature: the outfit starts the walking.
        widget->setAnimate(row.animate);
        widget->setIdleAnimate(row.idleAnimate);
        widget->setStaticWalking(row.staticWalking);
        widget->setOutfit(outfitOf(StandingOutfit));
        EXPECT_EQ(widget->getCreature()->getStaticWalkingInterval(), row.interval);
        EXPECT_EQ(widget->isAnimating(), row.animating);
    }
    const UICreaturePtr widget = make<UICreature>();
    widget->setOutfit(outfitOf(StandingOutfit));
    // Here the creature already exists, so the switch must reach it directly. Turning it off gives
    // 0 because neither of the other two switches is on.
    widget->setStaticWalking(true);
    EXPECT_EQ(widget->getCreature()->getStaticWalkingInterval(), 1000);
    widget->setStaticWalking(false);
    EXPECT_EQ(widget->getCreature()->getStaticWalkingInterval(), 0);
}

TEST_F(UICreatureTest, TheOutfitKeysChangeTheShownOutfitInTheNodesOrder)
{
    const UICreaturePtr widget = make<UICreature>();
    widget->applyStyle(styleOf("UICreature", {{"outfit-id", "128"}}));
    const CreaturePtr creature = widget->getCreature();
    ASSERT_NE(creature, nullptr);
    EXPECT_EQ(creature->getOutfit().getCategory(), ThingCategoryCreature);
    EXPECT_EQ(creature->getOutfit().getLookType(), 128);
    // No direction was named, so the new creature faces South.
    EXPECT_EQ(creature->getDirection(), Zmb::South);

    nameForScripts(widget);
    run("changes = 0 w:getCreature().onOutfitChange = function() changes = changes + 1 end");
    // A single colour key edits the outfit already shown: look type 128 stays, the head takes
    // colour 5, and the body, legs and feet remain white.
    widget->applyStyle(styleOf("UICreature", {{"outfit-head", "5"}}));
    const Outfit& outfit = creature->getOutfit();
    EXPECT_EQ(outfit.getLookType(), 128);
    EXPECT_EQ(outfit.getHead(), 5);
    EXPECT_EQ(outfit.getHeadColor(), getOutfitColor(5));
    for (const Color& color : {outfit.getBodyColor(), outfit.getLegsColor(), outfit.getFeetColor()})
        EXPECT_EQ(color, Color::white);
    // The same colour again yields an equal outfit, so the handler is not called and the count
    // stays at 1.
    widget->applyStyle(styleOf("UICreature", {{"outfit-head", "5"}}));
    EXPECT_EQ(text("changes"), "1");

    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<std::string, std::string>> keys;
        Zmb::Direction facing;
    };
    // The direction reaches the creature with the next outfit.
    const Case orders[] = {
        {"direction first", {{"outfit-direction", "1"}, {"outfit-id", "1"}}, Zmb::East},
        {"direction last", {{"outfit-id", "1"}, {"outfit-direction", "1"}}, Zmb::South},
        {"a colour key dresses the default outfit first", {{"outfit-direction", "3"}, {"outfit-feet", "7"}}, Zmb::West},
    };
    for (const Case& row : orders) {
        SCOPED_TRACE(row.name);
        const UICreaturePtr fresh = make<UICreature>();
        // With the direction first, 1 is stored and the id then makes a creature facing East. With
        // the id first, the creature is made facing South, and the later direction does not turn
        // it.
        fresh->applyStyle(styleOf("UICreature", row.keys));
        ASSERT_NE(fresh->getCreature(), nullptr);
        EXPECT_EQ(fresh->getCreature()->getDirection(), row.facing);
    }
}

TEST_F(UICreatureTest, TheWidgetsKeysComeBeforeTheBaseStyleAndABadValueStopsTheNode)
{
    const UICreaturePtr widget = make<UICreature>(Rect(10, 20, 100, 80));
    // Opacity belongs to the base style and must still be read after the widget's own keys. The
    // creature size turns the 100 by 80 widget into a 64 by 64 one at the same corner.
    widget->applyStyle(styleOf("UICreature",
        {{"creature-size", "64"}, {"creature-center", "true"}, {"animate", "true"}, {"idle-animate", "false"}, {"static-walking", "true"},
            {"opacity", "0.5"}}));
    EXPECT_EQ(widget->getCreatureSize(), 64);
    EXPECT_EQ(widget->getRect(), Rect(10, 20, 64, 64));
    EXPECT_TRUE(widget->isCentered());
    EXPECT_TRUE(widget->isAnimating());
    EXPECT_FLOAT_EQ(widget->getOpacity(), 0.5f);

    const UICreaturePtr bad = make<UICreature>();
    const LogCapture log;
    // The bad value stands first, so nothing after it may take effect: no creature, no centring,
    // and the opacity stays at 1. The failure is logged and applyStyle returns normally.
    bad->applyStyle(styleOf("UICreature", {{"outfit-id", "tall"}, {"creature-center", "true"}, {"opacity", "0.5"}}));
    EXPECT_TRUE(log.saw("failed to cast node value 'tall' to type 'int'")) << log.text();
    EXPECT_EQ(bad->getCreature(), nullptr);
    EXPECT_FALSE(bad->isCentered());
    EXPECT_FLOAT_EQ(bad->getOpacity(), 1.0f);
}

TEST_F(UICreatureTest, TheFrameHoldsTheOutfitAndIsScaledSoThatTwoSpritesFillTheSquare)
{
    struct Case
    {
        const char* name;
        Outfit outfit;
        Rect widget;
        int padding = 0;
        // 0 means that setCreatureSize is not called and the widget's own rectangle decides the
        // scale.
        uint8_t creatureSize = 0;
        bool centered = false;
        // The side of the square the outfit is drawn into before scaling: 64 without a mount,
        // larger with one.
        int frame;
        // Inside the frame, in drawing order: the mount first.
        std::vector<Rect> drawn;
        // The frame on screen, scaled by the square's side over 64 and sharing the square's
        // centre. For a mounted outfit at half scale, 128 becomes 64 around (26, 36), so it starts
        // at (-6, 4) and reaches beyond the 32 pixel widget.
        Rect dest;
    };
    const Case cases[] = {
        {"a tall outfit fills the widget", outfitOf(TallOutfit), Rect(10, 20, 64, 64), 0, 0, false, 64, {Rect(0, 0, 64, 64)},
            Rect(10, 20, 64, 64)},
        {"a standing outfit stands in the bottom-right cell", outfitOf(StandingOutfit), Rect(10, 20, 64, 64), 0, 0, false, 64,
            {Rect(32, 32, 32, 32)}, Rect(10, 20, 64, 64)},
        {"centred in its frame", outfitOf(StandingOutfit), Rect(10, 20, 64, 64), 0, 0, true, 64, {Rect(16, 16, 32, 32)},
            Rect(10, 20, 64, 64)},
        {"at half scale", outfitOf(TallOutfit), Rect(10, 20, 32, 32), 0, 0, false, 64, {Rect(0, 0, 64, 64)}, Rect(10, 20, 32, 32)},
        {"the square of a wider padding rectangle is centred", outfitOf(TallOutfit), Rect(10, 20, 90, 70), 3, 0, false, 64,
            {Rect(0, 0, 64, 64)}, Rect(23, 23, 64, 64)},
        {"size 64 in a larger widget", outfitOf(TallOutfit), Rect(10, 20, 100, 80), 0, 64, false, 64, {Rect(0, 0, 64, 64)},
            Rect(10, 20, 64, 64)},
        {"size 64 centred in a larger widget", outfitOf(StandingOutfit), Rect(10, 20, 100, 80), 0, 64, true, 64, {Rect(16, 16, 32, 32)},
            Rect(28, 28, 64, 64)},
        // max(4 x 32, 70 + 32) = 128: the rider's cell stays where a
        // standing one's would be.
        {"mounted, exact size 70", outfitOf(WideOutfit70, MountOutfit), Rect(10, 20, 64, 64), 0, 0, false, 128,
            {Rect(64, 64, 32, 32), Rect(32, 32, 64, 64)}, Rect(-22, -12, 128, 128)},
        {"mounted, exact size 70, centred", outfitOf(WideOutfit70, MountOutfit), Rect(10, 20, 64, 64), 0, 0, true, 128,
            {Rect(67, 67, 32, 32), Rect(35, 35, 64, 64)}, Rect(-22, -12, 128, 128)},
        // 110 + 32 = 142, rounded up to whole sprites.
        {"mounted, exact size 110", outfitOf(WideOutfit110, MountOutfit), Rect(10, 20, 64, 64), 0, 0, false, 160,
            {Rect(80, 80, 32, 32), Rect(48, 48, 64, 64)}, Rect(-38, -28, 160, 160)},
        {"mounted at half scale", outfitOf(WideOutfit70, MountOutfit), Rect(10, 20, 32, 32), 0, 0, false, 128,
            {Rect(64, 64, 32, 32), Rect(32, 32, 64, 64)}, Rect(-6, 4, 64, 64)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UICreaturePtr widget = make<UICreature>(row.widget);
        widget->setPadding(row.padding);
        widget->setCenter(row.centered);
        widget->setOutfit(row.outfit);
        // setCreatureSize also resizes the widget to that square, so the row's rectangle is put
        // back afterwards. Otherwise a size smaller than the widget could not be tested.
        if (row.creatureSize != 0) {
            widget->setCreatureSize(row.creatureSize);
            widget->setRect(row.widget);
        }
        const PoolFrame frame = syncedDrawOf(widget);
        ASSERT_EQ(frame.passes.size(), 1u);
        const PoolFramePass& pass = frame.passes[0];
        EXPECT_EQ(pass.size, Size(row.frame, row.frame));
        std::vector<Rect> drawn;
        // The pass owns the quads from firstQuad up to but not including endQuad. Comparing them
        // as a list checks their order too, so a rider drawn before its mount would fail.
        for (size_t quad = pass.firstQuad; quad < pass.endQuad; ++quad)
            drawn.push_back(frame.quads[quad].rect);
        EXPECT_EQ(drawn, row.drawn);
        EXPECT_EQ(pass.dest, row.dest);
        EXPECT_EQ(pass.flip, 0);
    }
}

TEST_F(UICreatureTest, NothingIsVisibleWhenThePaddingsLeaveNoRoomAndLaterDrawingIsUnaffected)
{
    const UICreaturePtr widget = make<UICreature>(Rect(10, 20, 64, 64));
    // Two paddings of 40 take 80 from a side of 64, which leaves no room at all.
    widget->setPadding(40);
    widget->setOutfit(outfitOf(TallOutfit));
    const UIWidgetPtr after = make<UIWidget>(Rect(100, 100, 8, 8));
    after->setBackgroundColor(Color(0, 255, 0));
    // Synced by hand because both widgets have to be recorded in one frame, which the helper for a
    // single widget cannot do.
    ThingWidgetSync::syncAll();
    const PoolFrame frame = recordPoolFrameWithPasses([&] {
        widget->drawSelf(DrawPoolType::ForegroundUI);
        after->drawSelf(DrawPoolType::ForegroundUI);
    });
    // The pass is still recorded, only with an empty destination. What matters is that it is
    // closed properly before the next widget draws.
    ASSERT_EQ(frame.passes.size(), 1u);
    EXPECT_TRUE(frame.passes[0].dest.isEmpty()) << frame.passes[0].dest;
    EXPECT_EQ(rectsOfColor(frame.quads, Color(0, 255, 0)), std::vector<Rect>{Rect(100, 100, 8, 8)});
    // Exactly one quad follows the pass: the green background of the second widget, at its own
    // place.
    ASSERT_EQ(frame.quads.size(), frame.passes[0].endQuad + 1);
}

TEST_F(UICreatureTest, NothingIsDrawnOfAnOutfitThatShowsNothing)
{
    struct Case
    {
        const char* name;
        // No value means that setOutfit is never called, so there is no creature. That is a
        // different case from a default outfit passed in.
        std::optional<Outfit> outfit;
        bool drawable = true;
    };
    // An outfit of no type (a look type of 0, an item of id 0) leaves the
    // creature in the default outfit.
    const Case cases[] = {
        {"no creature", std::nullopt},
        {"the default outfit", Outfit()},
        {"no look type", outfitOf(0)},
        {"a creature that may not be drawn", outfitOf(TallOutfit), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UICreaturePtr widget = make<UICreature>();
        widget->setBackgroundColor(Color(0, 0, 255));
        if (row.outfit)
            widget->setOutfit(*row.outfit);
        // This has to follow setOutfit, which makes the creature. The row that uses it therefore
        // must have an outfit.
        if (!row.drawable)
            widget->getCreature()->setDrawable(false);
        const PoolFrame frame = syncedDrawOf(widget);
        EXPECT_TRUE(frame.passes.empty());
        EXPECT_EQ(rectsOfColor(frame.quads, Color(0, 0, 255)).size(), 1u) << "the widget's own drawing";
    }
}

TEST_F(UICreatureTest, TheImageColourMarksTheCreatureAndTheWidgetsOutfitReturnsBeforeEachFrame)
{
    const CreaturePtr creature = Creature::create();
    creature->setOutfit(outfitOf(StandingOutfit));
    const UICreaturePtr widget = make<UICreature>();
    widget->setCreature(creature);
    nameForScripts(widget);
    // Installed after the first outfit but before the change below, so the count starts with that
    // change.
    run("changes = 0 w:getCreature().onOutfitChange = function() changes = changes + 1 end");
    // Changed elsewhere, as the map's creature is by the server.
    creature->setOutfit(outfitOf(TallOutfit));

    const Color red(255, 0, 0);
    const Color blue(0, 0, 255);
    struct Case
    {
        const char* name;
        Color image;
        Color highlight;
        // The second pass's colour; none for a plain outfit.
        std::optional<Color> pass;
    };
    // At 10 s into the clock the pulse is at its top, alpha 0.6.
    const Case cases[] = {
        {"red marks it", red, Color::white, Color(255, 0, 0, 153)},
        {"a mark before a highlight", red, blue, Color(255, 0, 0, 153)},
        {"white removes the mark", Color::white, Color::white, std::nullopt},
        {"a highlight without a mark", Color::white, blue, Color(0, 0, 255, 153)},
    };
    // The rows share one widget and creature, so their order matters: the white row has to clear
    // the red mark that the rows before it left.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        widget->setImageColor(row.image);
        creature->setHighlight(row.highlight);
        const PoolFrame frame = syncedDrawOf(widget);
        // The first sync brings the standing outfit back over the tall one set from outside, and
        // the later ones keep it.
        EXPECT_EQ(creature->getOutfit().getLookType(), StandingOutfit);
        ASSERT_EQ(frame.passes.size(), 1u);
        const PoolFramePass& pass = frame.passes[0];
        // A mark or highlight adds a second quad over the plain one, in the same place. Its alpha
        // is 0.6 x 255 = 153. When both are set, red wins over blue.
        ASSERT_EQ(pass.endQuad - pass.firstQuad, row.pass ? 2u : 1u);
        EXPECT_EQ(frame.quads[pass.firstQuad].color, Color::white);
        if (row.pass) {
            EXPECT_EQ(frame.quads[pass.firstQuad + 1].color, *row.pass);
            EXPECT_EQ(frame.quads[pass.firstQuad + 1].rect, frame.quads[pass.firstQuad].rect);
        }
    }
    // The outfit put back by the sync does not call the handler, so scripts hear of the outside
    // change alone.
    EXPECT_EQ(text("changes"), "1") << "only the change made elsewhere";
}

} // namespace
