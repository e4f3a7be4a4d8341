// A creature's outfit drawn by GL: the body under its band mask comes out
// in the outfit's body colour, multiplied over the drawn frame.

#include "creaturetest.h"

#include <client/assets/spritemanager.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/textureatlasmanager.h>
#include <framework/graphics/gl/texturemanager.h>

#include <support/glcontextfixture.h>
#include <support/sprwriter.h>

#include <memory>

namespace {

class CreatureDrawGlTest : public creaturetest::CreatureTest
{
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        m_graphics = std::make_unique<ScopedGlGraphics>(Size(64, 64));
        ASSERT_TRUE(m_graphics->context().isValid()) << m_graphics->context().error();
        g_graphics.setViewportSize(Size(64, 64));

        // Sprite 1 for the item, sprite 2 a white body, sprite 3 the band
        // mask: red (body, band 1) on the left half, yellow (head, band 4)
        // on the right.
        SprWriter sprites(false, false);
        sprites.sprite(solidSprite(32, 10, 10, 10));
        sprites.sprite(solidSprite(32, 255, 255, 255));
        SpritePixels mask;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x)
                mask.insert(mask.end(), {255, static_cast<uint8_t>(x < 16 ? 0 : 255), 0, 255});
        }
        sprites.sprite(mask);
        writeReal("work/gl.spr", sprites.bytes());
        ASSERT_TRUE(g_sprites.loadSpr("/gl"));
        readTypes(DatWriter(DatLayout{.clientVersion = 1100})
                      .item(DatRecord().group(DatGroup{.sprites = {1}}))
                      .creature(DatRecord().group(DatGroup{.layers = 2, .patternX = 4, .sprites = {2, 3, 2, 3, 2, 3, 2, 3}})));

        g_drawPool.init();
        g_drawPool.get(DrawPoolType::Map)->resizeFrameBuffer(Size(64, 64));
    }
    void TearDown() override
    {
        g_drawPool.terminate();
        g_atlas.terminate();
        g_sprites.unload();
        g_things.terminate();
        g_textures.clearCache();
        m_graphics.reset();
        CreatureTest::TearDown();
    }

    std::unique_ptr<ScopedGlGraphics> m_graphics;
};

TEST_F(CreatureDrawGlTest, TheBodyBandTakesTheBodyColour)
{
    const CreaturePtr creature = Creature::create();
    Outfit look;
    look.setLookType(1);
    look.setBody(94);
    look.setHead(0);
    creature->setOutfit(look);
    creature->setHealthPercent(100);

    const Rect screen(0, 0, 64, 64);
    for (int frame = 0; frame < 2; ++frame) {
        // The first frame builds the type's texture; the second draws it.
        g_drawPool.get(DrawPoolType::Map)->repaint();
        g_drawPool.preDraw(
            DrawPoolType::Map,
            [&] {
                creature->draw({0, 0});
            },
            nullptr, screen, screen, Color(0, 0, 0, 255));
        g_drawPool.draw();
    }

    const Color body = getOutfitColor(94);
    const Color left = m_graphics->context().pixelAt(8, 16);
    EXPECT_NEAR(left.r(), body.r(), 2);
    EXPECT_NEAR(left.g(), body.g(), 2);
    EXPECT_NEAR(left.b(), body.b(), 2);
    // Head colour 0 is white: the right half stays the white body.
    const Color right = m_graphics->context().pixelAt(24, 16);
    EXPECT_GT(right.r(), 250);
    EXPECT_GT(right.g(), 250);
    EXPECT_GT(right.b(), 250);
}

}
