// Creature drawing as it reaches the map pool: squares, the death fade,
// invisible creatures, the outfit with addons and colour bands, paperdolls,
// and the bars of the information block.

#include "creaturetest.h"

#include <client/assets/spritemanager.h>
#include <client/things/attachedeffect.h>
#include <client/things/npc.h>
#include <client/things/paperdoll.h>
#include <client/things/paperdollmanager.h>
#include <client/things/player.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/texturemanager.h>
#include <framework/resources/gameconfig.h>

#include <support/pngbuilder.h>
#include <support/poolframe.h>
#include <support/sprwriter.h>
#include <support/syntheticfont.h>

namespace {

// Draws are told apart by colour alone: the textured quads of these looks are not pure red, so a
// search for this colour finds just the sides of the static square.
const Color kSquareRed(255, 0, 0);

// Answering this query with true is enough to send the creature code down its local player paths,
// such as skipping the death fade and keeping a wider gap at the top edge.
class CreatureDrawTestLocalPlayer : public Player
{
public:
    bool isLocalPlayer() const override { return true; }
};

// A local player whose information block shows the given bars.
class CreatureDrawTestOwnBars : public CreatureDrawTestLocalPlayer
{
public:
    // Public, so a test can swap in a new set of bars between two draws of the same creature.
    Creature::OwnBars bars;

protected:
    // Copied out afresh at each call, so a change to the bars shows in the next draw without any
    // notice to the creature.
    bool getOwnBars(OwnBars& out) const override
    {
        out = bars;
        // True tells the caller that the bars were filled in.
        return true;
    }
};

// Gives each test a small set of sprites and types plus a live draw pool, and turns a draw into a
// list of quads that can be compared.
class CreatureDrawTest : public creaturetest::CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        SprWriter sprites(false, false);
        // The red channel is twice the id, from 2 up to 200, so it fits a byte and no two of these
        // sprites look alike.
        for (int id = 1; id <= 100; ++id)
            sprites.sprite(solidSprite(32, static_cast<uint8_t>(2 * id), 100, 200));
        // Sprite 101: red, green, blue and yellow quadrants, the band masks.
        SpritePixels quadrants;
        // Pixels go in row by row, four bytes each, which is why y is the outer loop.
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const uint8_t colors[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
                // Integer division picks the quadrant: x 20, y 5 gives 0 * 2 + 1 = 1, green; x 3,
                // y 20 gives 1 * 2 + 0 = 2, blue.
                const uint8_t* color = colors[(y / 16) * 2 + x / 16];
                quadrants.insert(quadrants.end(), {color[0], color[1], color[2], 255});
            }
        }
        sprites.sprite(quadrants);
        // The file must be on disk before it is loaded; the loader is given its name without the
        // work directory and the extension.
        writeReal("work/creatures.spr", sprites.bytes());
        ASSERT_TRUE(g_sprites.loadSpr("/creatures"));
        // Creature 1: one layer; creature 2: two layers (body and bands)
        // with three addon rows; both with the four directions. Effects 1
        // to 13 of six phases.
        DatWriter writer(DatLayout{.clientVersion = 1100});
        // Creature 2 needs 24 sprite entries: 2 layers times 4 directions times 3 addon rows. All
        // of them are sprite 101, so the band layer has all four mask colours in each direction
        // and row.
        writer.item(DatRecord().group(DatGroup{}))
            .creature(DatRecord().group(DatGroup{.patternX = 4}))
            .creature(DatRecord().group(DatGroup{.layers = 2, .patternX = 4, .patternY = 3, .sprites = std::vector<uint32_t>(24, 101)}));
        // The tests use both ends of this range: effect 1 for the animated outfit and the attached
        // effect, effect 13 for the invisible outfit.
        for (int id = 1; id <= 13; ++id)
            writer.effect(DatRecord().group(DatGroup{.phases = 6}));
        readTypes(writer);
        g_drawPool.init();
        // The base goes first, because the second registration names this class as its parent.
        g_lua.registerClass<CreatureDrawTestLocalPlayer, Player>();
        g_lua.registerClass<CreatureDrawTestOwnBars, CreatureDrawTestLocalPlayer>();
    }
    // Undoes SetUp from the back: the pool goes before the sprites and textures it draws with, and
    // the base fixture goes last.
    void TearDown() override
    {
        g_drawPool.terminate();
        g_sprites.unload();
        g_textures.clearCache();
        CreatureTest::TearDown();
    }

    // Returns the concrete kind rather than a CreaturePtr, so a caller can still reach members of
    // the subclass, such as the bars of the local player.
    template<class Kind = Creature>
    static std::shared_ptr<Kind> dressed(uint16_t lookType = 1)
    {
        auto creature = std::make_shared<Kind>();
        Outfit look;
        look.setLookType(lookType);
        creature->setOutfit(look);
        // Health has to be set above zero, since a creature at zero counts as dead: it fades, and
        // its information block stays empty.
        creature->setHealthPercent(100);
        return creature;
    }

    // The scale is set inside the recorded callback, where the current pool is the one being
    // recorded. It is put back to 1 before the callback ends, so that a scaled draw leaves the
    // next frame alone.
    static std::vector<PoolFrameRect> drawn(const CreaturePtr& creature, float scale = 1.0f)
    {
        return recordPoolFrame(
            [&] {
                g_drawPool.getCurrentPool()->setScaleFactor(scale);
                creature->draw({0, 0});
                g_drawPool.getCurrentPool()->setScaleFactor(1.0f);
            },
            DrawPoolType::Map);
    }

    // The quads of the outfit: squares are drawn in no test that counts.
    static size_t texturedCount(const std::vector<PoolFrameRect>& frame) { return frame.size(); }

    // The smallest rect that holds them all.
    static Rect hull(const std::vector<Rect>& rects)
    {
        // Needs at least one rect, as front() on an empty vector is undefined; callers assert the
        // count before they call.
        Rect all = rects.front();
        for (const Rect& rect : rects)
            all = all.united(rect);
        return all;
    }
};

TEST_F(CreatureDrawTest, SquaresAtAnyScaleFromLua)
{
    const CreaturePtr creature = dressed();
    // The Lua lines below reach the creature under the name c after this call; no callbacks are
    // noted here, hence the empty list.
    noteCallbacks(creature, {});
    run("c:showStaticSquare({r=255, g=0, b=0, a=255})");
    struct Case
    {
        float scale;
        Rect outline;
        int width;
    };
    // The scale multiplies both the square and its line: 32 pixels with a line of 2 become 64
    // pixels with a line of 4.
    for (const Case& row : {Case{1, Rect(0, 0, 32, 32), 2}, Case{2, Rect(0, 0, 64, 64), 4}}) {
        SCOPED_TRACE(row.scale);
        const std::vector<Rect> sides = rectsOfColor(drawn(creature, row.scale), kSquareRed);
        // An outline reaches the pool as four filled rects, one a side. The assertion also guards
        // hull() and front() below.
        ASSERT_EQ(sides.size(), 4u);
        EXPECT_EQ(hull(sides), row.outline);
        // The first side recorded is a horizontal one, so its height is the thickness of the line.
        EXPECT_EQ(sides.front().height(), row.width) << "the line width";
    }
    run("c:hideStaticSquare()");
    EXPECT_TRUE(rectsOfColor(drawn(creature), kSquareRed).empty());

    // Colour index 0 comes out as black. The timed square sits 2 pixels inside the tile on each
    // side, which leaves 32 - 4 = 28.
    creature->addTimedSquare(0);
    const std::vector<Rect> timed = rectsOfColor(drawn(creature), Color::black);
    ASSERT_EQ(timed.size(), 4u);
    EXPECT_EQ(hull(timed), Rect(2, 2, 28, 28));
}

TEST_F(CreatureDrawTest, TheDeathFadeAndWhoIsNotDrawn)
{
    const CreaturePtr creature = dressed();
    creature->setDirection(Zmb::South);
    EXPECT_EQ(texturedCount(drawn(creature)), 1u);
    setNow(50000);
    // The fade counts from the clock at the moment health reaches zero, so the clock has to be set
    // to 50000 first; the cases below are offsets from that.
    creature->setHealthPercent(0);

    struct Case
    {
        int64_t after;
        size_t textured;
        float opacity;
    };
    // Opacity falls in a straight line over 700 ms: at 350 it is 1 - 350 / 700 = 0.5, and at 699
    // about 0.0014. From 700 on the body is gone from the frame rather than drawn at zero opacity.
    for (const Case& row : {Case{0, 1, 1.0f}, Case{350, 1, 0.5f}, Case{699, 1, 1 - 699 / 700.0f}, Case{700, 0, 0}}) {
        SCOPED_TRACE(row.after);
        setNow(50000 + row.after);
        const std::vector<PoolFrameRect> frame = drawn(creature);
        ASSERT_EQ(texturedCount(frame), row.textured);
        if (row.textured > 0) {
            // The tolerance is wider than the value expected at 699, so there it is the quad count
            // that tells a body still fading from one no longer drawn.
            EXPECT_NEAR(frame.front().opacity, row.opacity, 0.002);
        }
    }
    // Halfway the body has slid right and up (South: +a, -b).
    setNow(50350);
    // The clock has gone back from 700 to 350 ms and the body is there again: the fade is worked
    // out from the time at each draw.
    const Rect half = drawn(creature).front().rect;
    EXPECT_GT(half.left(), 0);
    EXPECT_LT(half.top(), 0);

    const auto own = dressed<CreatureDrawTestLocalPlayer>();
    // Dies at the very time of the draw, when another creature would still show at full opacity.
    own->setHealthPercent(0);
    EXPECT_EQ(texturedCount(drawn(own)), 0u) << "the local player never fades";

    Outfit invisible;
    // An outfit of the effect category with type 13 stands for invisibility. It hides a plain
    // creature altogether, while a player wearing it still gets one quad.
    invisible.setCategory(ThingCategoryEffect);
    invisible.setAuxType(13);
    const CreaturePtr monster = dressed();
    const auto player = dressed<Player>();
    monster->setOutfit(invisible);
    player->setOutfit(invisible);
    EXPECT_TRUE(drawn(monster).empty());
    EXPECT_EQ(texturedCount(drawn(player)), 1u);
}

TEST_F(CreatureDrawTest, TheMapsTintShowsAsAPassOverTheOutfitBelowAMark)
{
    const Color yellow(255, 255, 0);
    const Color red(255, 0, 0);
    struct Case
    {
        const char* name;
        Color drawColor;
        Color marked;
        std::vector<uint32_t> passes; // the colour of each quad, without its pulsing alpha
    };
    // A colour adds a second quad over the plain white one. With both a tint and a mark there are
    // still two quads, not three, since the mark takes the place of the tint.
    const Case cases[] = {
        {"untinted", Color::white, Color::white, {Color::white.rgba()}},
        {"tinted", yellow, Color::white, {Color::white.rgba(), Color(255, 255, 0, 0).rgba()}},
        {"tinted and marked: the mark", yellow, red, {Color::white.rgba(), Color(255, 0, 0, 0).rgba()}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const CreaturePtr creature = dressed();
        creature->setDrawColor(row.drawColor);
        creature->setMarked(row.marked);
        std::vector<uint32_t> passes;
        for (const PoolFrameRect& quad : drawn(creature)) {
            Color opaque = quad.color;
            // The alpha of the second pass changes with time, so it is zeroed to compare the
            // colour alone. The white body quad is compared as it is, alpha included.
            if (opaque != Color::white)
                opaque.setAlpha(0);
            passes.push_back(opaque.rgba());
        }
        EXPECT_EQ(passes, row.passes);
    }
}

TEST_F(CreatureDrawTest, AddonRowsBandsAndPaperdollsInOrder)
{
    const CreaturePtr creature = dressed(2);
    Outfit look = creature->getOutfit();
    // Addons are a bit mask: the value 2 picks the second addon, which is pattern row 2. Row 0 is
    // the bare body and is drawn regardless; row 1 belongs to bit 1 and is left out.
    look.setAddons(2);
    look.setHead(0);
    look.setBody(19);
    creature->setOutfit(look);

    g_paperdolls.registerPaperdoll(7, 2);
    // A clone is changed and attached, so the registered paperdoll keeps its own settings.
    const PaperdollPtr worn = g_paperdolls.getById(7)->clone();
    // On top means after the outfit, which puts the paperdoll's quads at the end of the frame,
    // from index 10.
    worn->setOnTop(true);
    creature->attachPaperdoll(worn);

    const std::vector<PoolFrameRect> frame = drawn(creature);
    // Row 0 and row 2 (addon bit 2), each a body and four multiplied bands,
    // then the paperdoll's body and its own four bands, unmarked by addons.
    std::vector<CompositionMode> modes;
    std::vector<Color> colors;
    for (const PoolFrameRect& quad : frame) {
        modes.push_back(quad.composition);
        colors.push_back(quad.color);
    }
    // Two outfit rows and one paperdoll of five quads each make 15. It has to be an assertion, as
    // the fixed indices below would otherwise read past the end.
    ASSERT_EQ(frame.size(), 15u);
    const auto normal = CompositionMode::Normal;
    const auto multiply = CompositionMode::Multiply;
    EXPECT_EQ(modes,
        (std::vector<CompositionMode>{normal, multiply, multiply, multiply, multiply, normal, multiply, multiply, multiply, multiply,
            normal, multiply, multiply, multiply, multiply}));
    // Each group of five starts with the body, so the bands of the first row are at 1 to 4 and the
    // paperdoll's at 11 to 14.
    EXPECT_EQ(colors[1], getOutfitColor(0)) << "the head band first";
    EXPECT_EQ(colors[2], getOutfitColor(19));
    EXPECT_EQ(colors[11], getOutfitColor(0)) << "the paperdoll's head band of index 0";

    // Takes away the eight bands of the two outfit rows; the paperdoll does not follow this switch
    // of its wearer.
    creature->setDrawOutfitColor(false);
    const std::vector<PoolFrameRect> plain = drawn(creature);
    EXPECT_EQ(
        std::count_if(plain.begin(), plain.end(), [](const PoolFrameRect& quad) { return quad.composition == CompositionMode::Multiply; }),
        4)
        << "only the paperdoll's bands";
    // The registry is global, so paperdoll 7 would otherwise still be there for the tests that
    // follow.
    g_paperdolls.clear();
}

TEST_F(CreatureDrawTest, HealthBarsAndTheNpcFrom1100)
{
    const Creature::InformationGeometry geometry{.rect = Rect(0, 0, 800, 600)};
    // Draws only the information block, so the frame holds no quads of the body.
    auto information = [&](const CreaturePtr& creature, int flags = Creature::InformationHealthBar) {
        return recordPoolFrame([&] { creature->drawInformation(geometry, {400, 300}, flags); }, DrawPoolType::Map);
    };

    const CreaturePtr creature = dressed();
    std::vector<PoolFrameRect> frame = information(creature);
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].color, Color::black);
    // A black frame with the fill one pixel inside it on each side: 31 x 4 leaves 29 x 2 for full
    // health.
    EXPECT_EQ(frame[0].rect.size(), Size(31, 4));
    EXPECT_EQ(frame[1].rect.width(), 29);
    EXPECT_EQ(frame[1].rect.height(), 2);
    EXPECT_EQ(frame[1].color, creature->getInformationColor());

    // Without the animation a single update takes the shown value straight to the new one, so the
    // width after it can be checked exactly.
    g_gameConfig.setAnimateNameplateHealth(false);
    creature->setHealthPercent(50);
    EXPECT_EQ(information(creature)[1].rect.width(), 29) << "the shown value moves once a frame";
    creature->updateInformationBars();
    frame = information(creature);
    ASSERT_EQ(frame.size(), 2u);
    // Half of 29 is 14.5, cut to 14.
    EXPECT_EQ(frame[1].rect.width(), 14);
    // The setting is global and has to be on again for later tests.
    g_gameConfig.setAnimateNameplateHealth(true);

    EXPECT_TRUE(information(creature, 0).empty()) << "no flags";
    creature->setHealthPercent(0);
    EXPECT_TRUE(information(creature).empty()) << "the dead";

    const CreaturePtr npc = dressed<Npc>();
    EXPECT_TRUE(information(npc).empty()) << "an NPC from version 1100 has no health bar";

    const auto player = dressed<Player>();
    player->setManaPercent(40);
    frame = information(player, Creature::InformationHealthBar | Creature::InformationManaBar);
    // Each bar is a frame followed by its fill: 0 and 1 are health, 2 and 3 are mana.
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_EQ(frame[2].rect.top(), frame[0].rect.bottom()) << "the mana bar shares the health bar's last row";
    // 40 percent of 29 pixels is 11.6, cut to 11.
    EXPECT_EQ(frame[3].rect.width(), static_cast<int>(40 * 0.29f));
}

TEST_F(CreatureDrawTest, TheBlockHangsFromItsAnchorAtEveryScaleAndStretch)
{
    // The health bar's top left, 16 pixels right of the square less 16 and
    // 2 above it, through the view's rect, draw offset, scale and
    // stretches; a scale and stretches of 1 take whole numbers only.
    const struct
    {
        // Fields a case leaves out keep their defaults, so each row names just what it changes.
        Creature::InformationGeometry geometry;
        // Worked for the last row: x is (400 - 3 * 1.5 + 16 * 1.5) * 0.75 - 15.5 = 299.125, cut to
        // 299, and y is 300 - 2 * 1.5 = 297. The 15.5 is half the bar's width and is taken off
        // after scale and stretch.
        Point bar;
    } cases[] = {
        {{.rect = Rect(0, 0, 800, 600)}, {400, 298}},
        {{.rect = Rect(10, 20, 800, 600), .drawOffset = Point(8, 4)}, {402, 314}},
        {{.rect = Rect(0, 0, 800, 600), .scale = 2.0f}, {416, 296}},
        {{.rect = Rect(0, 0, 800, 600), .horizontalStretch = 1.5f, .verticalStretch = 0.5f}, {608, 149}},
        {{.rect = Rect(0, 0, 800, 600), .drawOffset = Point(3, 0), .horizontalStretch = 0.75f, .scale = 1.5f}, {299, 297}},
    };
    const CreaturePtr creature = dressed();
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << row.geometry.scale << " stretch " << row.geometry.horizontalStretch << "x"
                                        << row.geometry.verticalStretch << " offset " << row.geometry.drawOffset.x);
        const std::vector<PoolFrameRect> frame =
            recordPoolFrame([&] { creature->drawInformation(row.geometry, {400, 300}, Creature::InformationHealthBar); }, DrawPoolType::Map);
        ASSERT_EQ(frame.size(), 2u);
        // Only the position follows the scale and stretches; the bar itself stays 31 x 4 pixels in
        // each case.
        EXPECT_EQ(frame[0].rect, Rect(row.bar, Size(31, 4)));
    }
}

TEST_F(CreatureDrawTest, NamesClampedAtTheTopAndTheLocalPlayersBars)
{
    const Creature::InformationGeometry geometry{.rect = Rect(0, 0, 800, 600)};
    // Only the frames of the bars are pure black, so this gives one top per bar, in drawing order.
    auto blackTops = [&](const CreaturePtr& creature, const Point& dest, int flags) {
        std::vector<int> tops;
        for (const Rect& rect :
            rectsOfColor(recordPoolFrame([&] { creature->drawInformation(geometry, dest, flags); }, DrawPoolType::Map), Color::black))
            tops.push_back(rect.top());
        return tops;
    };

    // At the view's top edge the bar keeps 12 pixels below the name's top,
    // 24 for the local player.
    EXPECT_EQ(blackTops(dressed(), {400, 0}, Creature::InformationHealthBar), std::vector<int>{12});
    // Same call and same spot as the plain creature above; only the kind of creature makes the gap
    // larger.
    const auto own = dressed<CreatureDrawTestOwnBars>();
    EXPECT_EQ(blackTops(own, {400, 0}, Creature::InformationHealthBar), std::vector<int>{24});

    // A sorcerer with a mana shield: three bars sharing their border rows.
    own->bars = {.vocation = 3, .maxManaShield = 100, .manaShield = 50, .mana = 80};
    const std::vector<int> tops = blackTops(own, {400, 300}, Creature::InformationHealthBar | Creature::InformationManaBar);
    ASSERT_EQ(tops.size(), 3u);
    // A bar is 4 rows high and the next starts 3 rows down, so the lower border of one is the
    // upper border of the next.
    EXPECT_EQ(tops[1], tops[0] + 3);
    EXPECT_EQ(tops[2], tops[1] + 3);

    // Harmony 3 of 5 (feature 130, a monk).
    g_game.setFeature(static_cast<Zmb::GameFeature>(130), true);
    // The whole struct is replaced, so the mana shield of the case above is gone as well.
    own->bars = {.vocation = 5, .harmony = 3};
    const std::vector<PoolFrameRect> frame = recordPoolFrame(
        [&] {
            // With the harmony flag alone no health or mana bar adds rects to the two counts
            // below.
            own->drawInformation(geometry, {400, 300}, Creature::InformationHarmonyBar);
        },
        DrawPoolType::Map);
    EXPECT_EQ(rectsOfColor(frame, Color(0xFF, 0x98, 0x54)).size(), 3u);
    EXPECT_EQ(rectsOfColor(frame, Color(0x40, 0x40, 0x40)).size(), 3u) << "two empty segments and the serene box";
    // Features live in the global game object, so this one is switched off again for the tests
    // that follow.
    g_game.setFeature(static_cast<Zmb::GameFeature>(130), false);
}

TEST_F(CreatureDrawTest, AnEffectOutfitOfSixPhasesCyclesThroughOneToFour)
{
    const CreaturePtr creature = dressed();
    Outfit look;
    look.setCategory(ThingCategoryEffect);
    look.setAuxType(1);
    creature->setOutfit(look);
    // Each phase is a texture of its own; 500 ms a phase by default.
    std::vector<std::pair<uint32_t, const Texture*>> shown;
    // Five samples, at 0, 500, 1000, 1500 and 2000 ms: one for each of the four phases and one
    // more to see the cycle start over.
    for (int64_t at = 0; at <= 2000; at += 500) {
        setNow(100000 + at);
        const std::vector<PoolFrameRect> frame = drawn(creature);
        // The texture is read from the first quad, so an empty frame has to stop the test here.
        ASSERT_EQ(frame.size(), 1u) << at;
        shown.emplace_back(frame[0].textureId, frame[0].texture);
        EXPECT_EQ(frame[0].rect.topLeft(), Point(-8, -8)) << "the effect category's displacement";
    }
    // Compares each pair of the first four samples, so a phase shown twice within one cycle fails.
    for (size_t i = 0; i < 4; ++i) {
        for (size_t j = i + 1; j < 4; ++j)
            EXPECT_NE(shown[i], shown[j]) << i << " " << j;
    }
    EXPECT_EQ(shown[4], shown[0]) << "four phases, then the first again";
    const ThingType* type = g_things.getThingTypePtr(1, ThingCategoryEffect);
    ASSERT_NE(type, nullptr);
    // The type does have six phases, so it is the outfit's drawing that uses only four of them.
    EXPECT_EQ(type->getAnimationPhases(), 6);
}

TEST_F(CreatureDrawTest, AHiddenOwnerShowsOnlyItsEffects)
{
    const CreaturePtr creature = dressed();
    // Taken before the effect is attached, to show that the outfit on its own gives one quad.
    const size_t alone = drawn(creature).size();
    const AttachedEffectPtr cloak = AttachedEffect::create(1, ThingCategoryEffect);
    cloak->setHideOwner(true);
    creature->attachEffect(cloak);
    poll();
    const std::vector<PoolFrameRect> frame = drawn(creature);
    EXPECT_EQ(alone, 1u);
    // The count matches the one without the effect, but for another reason: an owner still drawn
    // beneath its effect would make it two.
    EXPECT_EQ(frame.size(), 1u) << "the effect, not the outfit";
}

TEST_F(CreatureDrawTest, TheIconsListFrom1281SkipsEntriesWithoutTextureAndCountsOfZero)
{
    // A 20 x 10 icon sheet; the synthetic font's digits are 6 x 10 pixels.
    const Bytes sheet = PngBuilder::rgbaImage(20, 10, std::vector<uint8_t>(20 * 10 * 4, 255));
    // The entries below name this sheet as /icons, without directory and extension.
    writeReal("work/icons.png", std::string(sheet.begin(), sheet.end()));
    const Creature::InformationGeometry geometry{.rect = Rect(0, 0, 800, 600)};
    struct Entry
    {
        const char* file;
        Rect clip;
        uint16_t count;
    };
    struct Case
    {
        const char* name;
        uint16_t protocol;
        std::vector<Entry> entries;
        // The icons' destinations, in order; then the count texts' rects.
        std::vector<Rect> icons;
        std::vector<Rect> counts;
    };
    // The bar's left is trunc(400 + 16 - 15.5) = 400, its top 300 - 2 = 298:
    // icons from x 427, row k at 298 + 14k + 5, a count 2 pixels right of
    // its icon.
    const Entry plain{"/icons", Rect(0, 0, 9, 9), 0};
    // Its count is 5, not 0, so a number would turn up among the glyphs if the entry were drawn in
    // spite of its missing texture.
    const Entry missing{"/none/such", Rect(0, 0, 9, 9), 5};
    // The count's left is 427 + 11 - 1 + 2 = 439, from the icon's last column. Two digits of 6
    // pixels make the text 12 wide.
    const Entry counted{"/icons", Rect(9, 0, 11, 10), 12};
    const std::vector<Case> cases = {
        {"a count of 0 shows no number", 1281, {plain}, {Rect(427, 303, 9, 9)}, {}},
        {"an entry without texture takes no row", 1281, {missing, counted}, {Rect(427, 303, 11, 10)}, {Rect(439, 303, 12, 10)}},
        {"rows in order", 1281, {plain, missing, counted}, {Rect(427, 303, 9, 9), Rect(427, 317, 11, 10)}, {Rect(439, 317, 12, 10)}},
        {"a count of 0 after a count shows none", 1281, {counted, plain}, {Rect(427, 303, 11, 10), Rect(427, 317, 9, 9)},
            {Rect(439, 303, 12, 10)}},
        {"no list before 1281", 1280, {plain, counted}, {}, {}},
    };
    const BitmapFontPtr font = makeSyntheticFont();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const CreaturePtr creature = dressed();
        // The order of these calls is the order of the rows.
        for (const Entry& entry : row.entries)
            creature->setIconsTexture(entry.file, entry.clip, entry.count);
        // The getter hands out a const pointer, yet the text needs the synthetic font for its
        // digits to have the known size of 6 x 10.
        const_cast<CachedText*>(creature->getIconsText())->setFont(font);
        g_game.setProtocolVersion(row.protocol);
        const std::vector<PoolFrameRect> frame = recordPoolFrame(
            [&] {
                creature->drawInformation(geometry, {400, 300}, Creature::InformationHealthBar);
            },
            DrawPoolType::Map);
        // Reset right after the draw, as the protocol version is global.
        g_game.setProtocolVersion(0);

        std::vector<Rect> icons;
        std::vector<Rect> glyphs;
        for (const PoolFrameRect& quad : frame) {
            // Quads without a texture are the filled rects of the health bar.
            if (!quad.texture)
                continue;
            // Glyphs share the font's texture, which is what separates the counts from the icons.
            if (quad.texture == font->getTexture().get())
                glyphs.push_back(quad.rect);
            else
                icons.push_back(quad.rect);
        }
        EXPECT_EQ(icons, row.icons);
        // One glyph quad a digit: the count's two digits side by side.
        std::vector<Rect> counts;
        for (size_t at = 0; at + 1 < glyphs.size(); at += 2)
            counts.push_back(glyphs[at].united(glyphs[at + 1]));
        // The loop above drops an odd glyph at the end; comparing the total catches it.
        EXPECT_EQ(glyphs.size(), 2 * row.counts.size());
        EXPECT_EQ(counts, row.counts);
    }
}

// A shader name that this test registers nowhere must leave the draw without a shader instead of
// stopping it.
TEST_F(CreatureDrawTest, AnUnknownNameShaderDrawsWithout)
{
    const CreaturePtr creature = dressed();
    noteCallbacks(creature, {});
    run("c:setNameShader('none-such')");
    const Creature::InformationGeometry geometry{.rect = Rect(0, 0, 800, 600)};
    const std::vector<PoolFrameRect> frame = recordPoolFrame(
        [&] {
            creature->drawInformation(geometry, {400, 300}, Creature::InformationHealthBar);
        },
        DrawPoolType::Map);
    for (const PoolFrameRect& quad : frame)
        EXPECT_EQ(quad.shader, nullptr);
}

}
