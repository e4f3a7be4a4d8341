// A creature's outfit drawn by GL: the body under its band mask comes out
// in the outfit's body colour, multiplied over the drawn frame.

#include "creaturetest.h"

#include <client/assets/spritemanager.h>
#include <framework/graphics/drawpool/drawcommand.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/shadermanager.h>
#include <framework/graphics/gl/textureatlasmanager.h>
#include <framework/graphics/gl/texturemanager.h>

#include <support/glcontextfixture.h>
#include <support/poolframe.h>
#include <support/sprwriter.h>

#include <memory>

namespace {

// Holds a real GL context for the tests, so that drawn pixels can be read back. The base fixture
// brings the things, world and session; this one adds sprites, a creature type and the draw pool
// on top.
class CreatureDrawGlTest : public creaturetest::CreatureTest
{
protected:
    // The context comes first because the map pool's frame buffer at the end is a GL object. The
    // sprites are loaded before the types that name them by number.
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
            // Pixels go in row by row as red, green, blue, alpha. Only green changes: 0 at x = 15
            // gives pure red, 255 at x = 16 gives yellow, so the border falls exactly in the
            // middle of the sprite.
            for (int x = 0; x < 32; ++x)
                mask.insert(mask.end(), {255, static_cast<uint8_t>(x < 16 ? 0 : 255), 0, 255});
        }
        sprites.sprite(mask);
        writeReal("work/gl.spr", sprites.bytes());
        ASSERT_TRUE(g_sprites.loadSpr("/gl"));
        // Two layers times four x patterns need eight sprites. They are listed as body, mask for
        // each pattern in turn, so the creature looks the same in each direction.
        readTypes(DatWriter(DatLayout{.clientVersion = 1100})
                      .item(DatRecord().group(DatGroup{.sprites = {1}}))
                      .creature(DatRecord().group(DatGroup{.layers = 2, .patternX = 4, .sprites = {2, 3, 2, 3, 2, 3, 2, 3}})));

        g_drawPool.init();
        g_drawPool.get(DrawPoolType::Map)->resizeFrameBuffer(Size(64, 64));
    }
    void TearDown() override
    {
        // The pool, the atlas and the textures let go of their GL objects while the context still
        // lives; m_graphics has to be reset after them.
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
    // The creature is drawn unscaled at (0, 0), so (8, 16) lies in the red half of its 32 pixel
    // sprite and (24, 16) in the yellow half. White times the body colour is the body colour
    // itself, with 2 levels left for rounding.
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

// Looks at the recorded draw commands instead of pixels: one bind and one release of a frame
// buffer are expected, and their size and place must follow the scale.
TEST_F(CreatureDrawGlTest, AFrameBufferShaderDrawsTheOutfitThroughItsOwnPassAtEachScale)
{
    g_shaders.createFragmentShaderFromCode("creature-glow",
        "varying vec2 v_TexCoord;\nuniform sampler2D u_Tex0;\nvoid main() { gl_FragColor = texture2D(u_Tex0, v_TexCoord); }\n", true);
    const CreaturePtr creature = Creature::create();
    Outfit look;
    look.setLookType(1);
    creature->setOutfit(look);
    creature->setHealthPercent(100);
    creature->setShader("creature-glow");
    // An id of 0 would mean that no shader was set, and the pass counted below would then say
    // nothing about it.
    ASSERT_NE(creature->getShaderId(), 0);

    struct Case
    {
        float scale;
        int side;
    };
    // The expected side is 32 x 2 x scale: 64 at scale 1 and 128 at scale 2.
    for (const Case row : {Case{1.0f, 64}, Case{2.0f, 128}}) {
        SCOPED_TRACE(row.scale);
        g_drawPool.get(DrawPoolType::Map)->repaint();
        g_drawPool.preDraw(DrawPoolType::Map, [&] {
            // The scale is state of the pool, not of the creature, so it is set just around the
            // draw and put back to 1 inside the same callback.
            g_drawPool.getCurrentPool()->setScaleFactor(row.scale);
            creature->draw({100, 100});
            g_drawPool.getCurrentPool()->setScaleFactor(1.0f);
        });
        std::vector<Size> bound;
        std::vector<Rect> released;
        for (const DrawCommand* command : takePoolFrameCommands(DrawPoolType::Map)) {
            if (command->passKind == DrawPassKind::FrameBufferBind)
                bound.push_back(command->size);
            else if (command->passKind == DrawPassKind::FrameBufferRelease)
                released.push_back(command->dest);
        }
        // The side is max(1 x 1, 2) sprites; the pass is centred on the
        // outfit by the type's visible height.
        ASSERT_EQ(bound.size(), 1u);
        EXPECT_EQ(bound[0], Size(row.side, row.side));
        ASSERT_EQ(released.size(), 1u);
        EXPECT_EQ(released[0].size(), Size(row.side, row.side));
        // The buffer reaches past the 32 pixel outfit equally on both sides: (64 - 32) / 2 = 16
        // puts its corner at (84, 84), (128 - 32) / 2 = 48 at (52, 52).
        const int half = (row.side - 32) / 2;
        EXPECT_EQ(released[0].topLeft(), Point(100 - half, 100 - half));
    }
}

}
