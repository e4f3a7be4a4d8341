// The sprite widget: what it takes before and after the sprite file is
// loaded, the texture it makes, its drawing and its style keys.

#include "uitest.h"

#include <client/ui/uisprite.h>
#include <framework/graphics/gl/texture.h>

#include <support/logcapture.h>

namespace {

using namespace uitest;

using UISpriteTest = UiTest;

// SetUp has loaded the sprites, so the first id is taken. After the unload both a new id and
// clearSprite() do nothing, and the widget keeps id 3 with the texture already made.
TEST_F(UISpriteTest, WithoutASpriteFileIdsAreIgnored)
{
    const UISpritePtr widget = make<UISprite>();
    widget->setSpriteId(3);
    g_sprites.unload();
    widget->setSpriteId(4);
    EXPECT_EQ(widget->getSpriteId(), 3);
    widget->clearSprite();
    EXPECT_EQ(widget->getSpriteId(), 3);
    EXPECT_TRUE(widget->hasSprite());
}

TEST_F(UISpriteTest, AnIdMakesATextureOfItsSprite)
{
    const UISpritePtr widget = make<UISprite>();
    widget->setSpriteId(3);
    EXPECT_EQ(widget->getSpriteId(), 3);
    ASSERT_TRUE(widget->hasSprite());
    // The reference is good only while the widget shows this sprite, so it is used before the ids
    // change below.
    const Texture& texture = *widget->getSpriteTexture();
    EXPECT_EQ(texture.getSize(), Size(32, 32));
    EXPECT_FALSE(texture.hasMipmapChain());
    EXPECT_TRUE(texture.isAtlasEligible());

    struct Case
    {
        const char* name;
        int id;
        int kept;
        bool sprite;
    };
    // SetUp writes nine sprites. Id 500 fits in 16 bits and is kept although it has no sprite,
    // while ids outside that range become 0.
    const Case cases[] = {
        {"another", 5, 5, true},
        {"no such sprite", 500, 500, false},
        {"0", 0, 0, false},
        // Its low 16 bits name sprite 4464: it must not show that one.
        {"above 65535", 70000, 0, false},
        {"negative", -2, 0, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Showing a sprite first makes each row prove that the new id replaces or removes it.
        widget->setSpriteId(3);
        widget->setSpriteId(row.id);
        EXPECT_EQ(widget->getSpriteId(), row.kept);
        EXPECT_EQ(widget->hasSprite(), row.sprite);
    }
    widget->setSpriteId(3);
    widget->clearSprite();
    EXPECT_EQ(widget->getSpriteId(), 0);
    EXPECT_FALSE(widget->hasSprite());
}

// Padding of 4 on each side turns the 40 x 40 rectangle at (10, 10) into 32 x 32 at (14, 14), the
// sprite's own size.
TEST_F(UISpriteTest, TheWholeSpriteFillsThePaddingRectangleInItsColour)
{
    const UISpritePtr widget = make<UISprite>(Rect(10, 10, 40, 40));
    widget->setPadding(4);
    widget->setSpriteId(2);
    widget->setSpriteColor(Color(255, 0, 0, 128));
    const PoolFrame frame = drawnBy(widget);
    ASSERT_EQ(frame.quads.size(), 1u);
    EXPECT_EQ(frame.quads[0].rect, Rect(14, 14, 32, 32));
    EXPECT_EQ(frame.quads[0].color, Color(255, 0, 0, 128));
    EXPECT_EQ(frame.quads[0].texture, widget->getSpriteTexture().get());
    // The sprite is drawn directly, without a pass of its own, unlike the effect and missile
    // widgets.
    EXPECT_TRUE(frame.passes.empty());

    widget->setSpriteVisible(false);
    EXPECT_TRUE(drawnBy(widget).quads.empty());
}

TEST_F(UISpriteTest, TheWidgetsKeysComeFirstThenTheSpritesAndAFailingValueStopsThem)
{
    const UISpritePtr widget = make<UISprite>();
    widget->applyStyle(
        styleOf("UISprite", {{"sprite-id", "2"}, {"sprite-color", "#ff000080"}, {"sprite-visible", "false"}, {"color", "#00ff00"}}));
    // The last two digits of the colour are its alpha: hexadecimal 80 is 128.
    EXPECT_EQ(widget->getSpriteId(), 2);
    EXPECT_EQ(widget->getSpriteColor(), Color(255, 0, 0, 128));
    EXPECT_FALSE(widget->isSpriteVisible());

    const LogCapture log;
    // The colour stands last in the node and is still applied, because the base widget reads its
    // keys first. "sprite-visible" follows the failing id among the sprite's own keys and is never
    // reached, so the sprite stays hidden.
    widget->applyStyle(styleOf("UISprite", {{"sprite-id", "two"}, {"sprite-visible", "true"}, {"color", "#0000ff"}}));
    EXPECT_TRUE(log.saw("failed to cast node value 'two' to type 'int'")) << log.text();
    EXPECT_EQ(widget->getColor(), Color(0, 0, 255)) << "applied before the failing key";
    EXPECT_FALSE(widget->isSpriteVisible());
}

TEST_F(UISpriteTest, ScriptsSetTheColourOrWhite)
{
    const UISpritePtr widget = make<UISprite>();
    g_lua.pushObject(widget);
    g_lua.setGlobal("s");
    run("s:setSpriteId(2) s:setSpriteColor('#ff000080')");
    EXPECT_EQ(text("s:getSpriteId() .. ' ' .. tostring(s:hasSprite())"), "2 true");
    EXPECT_EQ(widget->getSpriteColor(), Color(255, 0, 0, 128));
    // Called without a colour, the setter goes back to white instead of keeping the red.
    run("s:setSpriteColor()");
    EXPECT_EQ(widget->getSpriteColor(), Color::white);
    run("s:clearSprite()");
    EXPECT_EQ(text("s:getSpriteId() .. ' ' .. tostring(s:hasSprite())"), "0 false");
}

} // namespace
