// The main thread's side of the draw pools on a software GL context: the
// composed screen, the screen shader, what an unchanged frame costs, nested
// frame-buffer passes and textures reaching the GPU and the atlas.

#include <framework/graphics/drawpool/drawcommand.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/atlasregion.h>
#include <framework/graphics/gl/framebuffer.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/shadermanager.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/textureatlas.h>
#include <framework/graphics/gl/textureatlasmanager.h>

#include <support/colors.h>
#include <support/glcallrecorder.h>
#include <support/glcontextfixture.h>
#include <support/texturepixels.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

const Color kMagenta(255, 0, 255);
const Color kOpaqueBlack(0, 0, 0, 255);
const Rect kScreen(0, 0, 64, 64);

// Every test starts from an opaque black surface, with pools whose frames go through record and
// reach the surface only when the test calls g_drawPool.draw().
class DrawPoolRenderTest : public GlContextFixture
{
protected:
    void SetUp() override
    {
        GlContextFixture::SetUp();
        g_graphics.setViewportSize(kSurfaceSize);
        initPools();
        clearSurface(kOpaqueBlack);
    }
    void TearDown() override
    {
        // The pools and the atlas are torn down before the base fixture, so that they give up
        // their GL objects while the context still stands.
        g_drawPool.terminate();
        g_atlas.terminate();
        GlContextFixture::TearDown();
    }

    // Terminating first lets a test call this a second time on top of SetUp, as the atlas tests do
    // right after g_atlas.init. Map and ForegroundUI get frame buffers of the surface's size, so a
    // coordinate recorded there is the same pixel on the surface.
    static void initPools()
    {
        g_drawPool.terminate();
        g_drawPool.init();
        for (const DrawPoolType type : {DrawPoolType::Map, DrawPoolType::ForegroundUI})
            g_drawPool.get(type)->resizeFrameBuffer(kSurfaceSize);
    }
    // Runs the draw function inside preDraw, which records the frame without showing it. Several
    // pools can be recorded in turn before a single draw() composes them.
    static void record(DrawPoolType type, const std::function<void()>& draw)
    {
        // Only the map is cleared opaque. The other pools start transparent, or the interface's
        // frame buffer would hide the pools below it wherever it drew nothing.
        const Color clear = type == DrawPoolType::Map ? kOpaqueBlack : Color::transparent;
        g_drawPool.preDraw(type, draw, nullptr, kScreen, kScreen, clear);
    }
};

TEST_F(DrawPoolRenderTest, theFivePoolsComposeTheScreenInTypeOrder)
{
    // The first four pools draw apart from each other, so each colour checked below can come from
    // one pool only. Just the interface draws over others, which is what shows the order.
    record(DrawPoolType::Map, [] { g_drawPool.addFilledRect(Rect(0, 0, 32, 32), kRed); });
    record(DrawPoolType::CreatureInformation, [] { g_drawPool.addFilledRect(Rect(32, 0, 16, 16), kGreen); });
    record(DrawPoolType::Light, [] { g_drawPool.addFilledRect(Rect(0, 32, 16, 16), kBlue); });
    record(DrawPoolType::ForegroundMap, [] { g_drawPool.addFilledRect(Rect(32, 32, 8, 8), Color::white); });
    record(DrawPoolType::ForegroundUI, [] {
        g_drawPool.addFilledRect(Rect(56, 56, 8, 8), kMagenta);
        // Over the map's red, through the interface's frame buffer.
        g_drawPool.addFilledRect(Rect(0, 0, 8, 8), Color(0, 0, 255, 128));
        // Covers x 28 to 35 and so straddles the map's red, which ends at x 31, and the creature
        // information's green, which starts at x 32. The probe at (30, 4) would read red if the
        // map were drawn after the interface.
        g_drawPool.addFilledRect(Rect(28, 0, 8, 8), kGreen);
    });
    g_drawPool.draw();

    EXPECT_TRUE(pixelNear(20, 20, kRed));
    EXPECT_TRUE(pixelNear(40, 5, kGreen));
    EXPECT_TRUE(pixelNear(5, 40, kBlue));
    EXPECT_TRUE(pixelNear(34, 34, Color::white));
    EXPECT_TRUE(pixelNear(60, 60, kMagenta));
    // The map's clear colour where nothing was drawn.
    EXPECT_TRUE(pixelNear(50, 50, Color(0, 0, 0, 0), 0) || pixelNear(50, 50, kOpaqueBlack, 0));
    // The interface is drawn last: over the map and the creature information.
    EXPECT_TRUE(pixelNear(30, 4, kGreen));
    // Alpha 128 is about half, so red and blue must both survive. Only lower bounds are checked,
    // since the quad is blended into the interface's frame buffer first and onto the screen
    // afterwards.
    const Color blended = pixelAt(4, 4);
    EXPECT_GT(blended.r(), 40);
    EXPECT_GT(blended.b(), 40);
    EXPECT_EQ(blended.g(), 0);
}

TEST_F(DrawPoolRenderTest, aScreenShaderIsAppliedToTheWholeFrame)
{
    // The shader swaps the red and blue channels, so the map's red quad must come out blue once
    // the composed screen has passed through it.
    g_shaders.createFragmentShaderFromCode("swap",
        "varying vec2 v_TexCoord;\nuniform sampler2D u_Tex0;\nvoid main() { gl_FragColor = texture2D(u_Tex0, v_TexCoord).bgra; }\n", false);
    g_shaders.setScreenShader("swap");
    record(DrawPoolType::Map, [] { g_drawPool.addFilledRect(Rect(0, 0, 32, 32), kRed); });
    g_drawPool.draw();
    EXPECT_TRUE(pixelNear(10, 10, kBlue));
    ASSERT_NE(g_drawPool.getScreenFrameBuffer(), nullptr);
    EXPECT_EQ(g_drawPool.getScreenFrameBuffer()->getSize(), kSurfaceSize);

    g_shaders.setScreenShader("");
    // The next recording equals the one before, and an equal frame would not count as new. The
    // repaint makes the map take it all the same.
    g_drawPool.repaint(DrawPoolType::Map);
    record(DrawPoolType::Map, [] { g_drawPool.addFilledRect(Rect(0, 0, 32, 32), kRed); });
    g_drawPool.draw();
    EXPECT_TRUE(pixelNear(10, 10, kRed));
}

TEST_F(DrawPoolRenderTest, aWindowOfNoSizeDrawsThePoolsWithoutTheScreenPass)
{
    g_shaders.createFragmentShaderFromCode("plain", "varying vec2 v_TexCoord;\nvoid main() { gl_FragColor = vec4(1.0); }\n", false);
    g_shaders.setScreenShader("plain");
    // With a viewport of 0 x 0 there is no size to give a screen frame buffer. The pools must
    // still be drawn although a screen shader is set, and the buffer must stay null.
    g_graphics.setViewportSize(Size(0, 0));
    record(DrawPoolType::ForegroundMap, [] { g_drawPool.addFilledRect(Rect(0, 0, 8, 8), kRed); });
    // Created after the recording, so it counts only the calls that draw() makes.
    GlCallRecorder calls;
    g_drawPool.draw();
    EXPECT_EQ(g_drawPool.getScreenFrameBuffer(), nullptr);
    EXPECT_GE(calls.count("drawArrays"), 1u);
}

TEST_F(DrawPoolRenderTest, anUnchangedFrameBufferFrameIsDrawnAgainWithoutItsReplay)
{
    const auto drawInterface = [] {
        g_drawPool.addFilledRect(Rect(0, 0, 8, 8), kRed);
        g_drawPool.addFilledRect(Rect(8, 0, 8, 8), kGreen);
    };
    record(DrawPoolType::ForegroundUI, drawInterface);
    record(DrawPoolType::ForegroundMap, [] { g_drawPool.addFilledRect(Rect(0, 32, 8, 8), kBlue); });
    g_drawPool.draw();

    // The same lambda records an equal frame, which is dropped at once instead of waiting for the
    // main thread. That is why hasUnconsumedFrame is already false before the next draw().
    record(DrawPoolType::ForegroundUI, drawInterface);
    EXPECT_FALSE(g_drawPool.hasUnconsumedFrame(DrawPoolType::ForegroundUI));
    // Wipes the first draw's result, so the colours checked at the end can only come from the
    // second one.
    clearSurface(kOpaqueBlack);
    GlCallRecorder calls;
    g_drawPool.draw();
    // The map's and the interface's frame buffers, and the foreground map
    // pool's last frame replayed again.
    EXPECT_EQ(calls.count("drawArrays"), 3u);
    EXPECT_TRUE(pixelNear(4, 4, kRed));
    EXPECT_TRUE(pixelNear(12, 4, kGreen));
    EXPECT_TRUE(pixelNear(4, 36, kBlue));
}

TEST_F(DrawPoolRenderTest, aNestedPassDrawsItsFrameBufferOntoItsDestination)
{
    record(DrawPoolType::ForegroundUI, [] {
        DrawPool& pool = *g_drawPool.getCurrentPool();
        g_drawPool.addFilledRect(Rect(40, 40, 8, 8), kGreen);
        // From here until the release, coordinates are those of the 16 x 16 pass target, not of
        // the pool's frame buffer.
        pool.bindFrameBuffer(Size(16, 16));
        g_drawPool.addFilledRect(Rect(0, 0, 16, 8), kRed);
        // Places the pass at (8, 8), unscaled. The red quad (0, 0, 16, 8) lands on x 8 to 23 and y
        // 8 to 15, so (10, 10) and (20, 14) are red, while (10, 20) is row 12 of the target, where
        // nothing was drawn.
        pool.releaseFrameBuffer(Rect(8, 8, 16, 16), static_cast<uint8_t>(FrameBuffer::Flip::None));
        g_drawPool.addFilledRect(Rect(48, 40, 8, 8), kBlue);
    });
    g_drawPool.draw();
    EXPECT_TRUE(pixelNear(10, 10, kRed));
    EXPECT_TRUE(pixelNear(20, 14, kRed));
    // The pass target's own clear colour where it drew nothing.
    EXPECT_TRUE(pixelNear(10, 20, kOpaqueBlack));
    // This pixel would be red if the pass's quad had gone straight to the pool's buffer at its own
    // coordinates.
    EXPECT_TRUE(pixelNear(4, 4, kOpaqueBlack));
    // The draws around the pass went to the pool's own frame buffer.
    EXPECT_TRUE(pixelNear(44, 44, kGreen));
    EXPECT_TRUE(pixelNear(52, 44, kBlue));
}

TEST_F(DrawPoolRenderTest, aPassInsideAPassHasAFrameBufferOfItsOwn)
{
    record(DrawPoolType::ForegroundUI, [] {
        DrawPool& pool = *g_drawPool.getCurrentPool();
        pool.bindFrameBuffer(Size(32, 32));
        g_drawPool.addFilledRect(Rect(0, 0, 32, 32), kGreen);
        pool.bindFrameBuffer(Size(16, 16));
        g_drawPool.addFilledRect(Rect(0, 0, 16, 16), kRed);
        // Releases run in reverse order of the binds, and this rectangle is in the outer pass's
        // coordinates. The inner target goes to (16, 16) there and the outer one to (8, 8) on the
        // screen, so red covers 24 to 39 both ways and (30, 30) lies inside it.
        pool.releaseFrameBuffer(Rect(16, 16, 16, 16), static_cast<uint8_t>(FrameBuffer::Flip::None));
        pool.releaseFrameBuffer(Rect(8, 8, 32, 32), static_cast<uint8_t>(FrameBuffer::Flip::None));
    });
    g_drawPool.draw();
    EXPECT_TRUE(pixelNear(12, 12, kGreen));
    EXPECT_TRUE(pixelNear(20, 36, kGreen));
    EXPECT_TRUE(pixelNear(30, 30, kRed));
    // The outer pass ends at 8 + 32 = 40, so this pixel lies outside both passes.
    EXPECT_TRUE(pixelNear(44, 44, kOpaqueBlack));
}

TEST_F(DrawPoolRenderTest, aTextureIsUploadedOnItsFirstReplayAndThenDrawnFromTheAtlas)
{
    g_atlas.init(256, 256);
    // The pools are set up again now that the atlas exists, since SetUp initialised them without
    // one.
    initPools();
    auto texture = std::make_shared<Texture>(imageOf(Size(8, 8), std::vector<Color>(64, kGreen)), MipmapChain::None);
    texture->setInAtlas();
    const auto drawTexture = [&] { g_drawPool.addTexturedRect(Rect(0, 0, 8, 8), texture, Rect(0, 0, 8, 8)); };

    record(DrawPoolType::ForegroundUI, drawTexture);
    // Recording only refers to the texture. Its GL name stays 0 until draw() replays the frame and
    // uploads it.
    EXPECT_EQ(texture->getGlName(), 0u);
    g_drawPool.draw();
    EXPECT_NE(texture->getGlName(), 0u);
    EXPECT_TRUE(pixelNear(4, 4, kGreen));
    const AtlasRegion* region = texture->getAtlasRegion(AtlasType::Foreground);
    ASSERT_NE(region, nullptr);

    g_drawPool.repaint(DrawPoolType::ForegroundUI);
    record(DrawPoolType::ForegroundUI, [&] {
        drawTexture();
        g_drawPool.addTexturedRect(Rect(16, 0, 8, 8), texture, Rect(0, 0, 8, 8));
    });
    clearSurface(kOpaqueBlack);
    g_drawPool.draw();
    const auto& commands = g_drawPool.get(DrawPoolType::ForegroundUI)->getReplayCommands();
    ASSERT_FALSE(commands.empty());
    ASSERT_TRUE(commands.front().coords);
    EXPECT_EQ(commands.front().state.texture, nullptr);
    // The command names the atlas layer instead of holding the texture. Both quads share that
    // layer, so they merge into one command of 2 x 6 = 12 vertices.
    EXPECT_EQ(commands.front().state.textureId, region->layerTexture->getGlName());
    EXPECT_EQ(commands.front().coords->getVertexCount(), 12);
    EXPECT_TRUE(pixelNear(4, 4, kGreen));
    EXPECT_TRUE(pixelNear(20, 4, kGreen));
    EXPECT_TRUE(pixelNear(12, 4, kOpaqueBlack));
}

TEST_F(DrawPoolRenderTest, theStatsNameTheMapAndInterfaceAtlases)
{
    g_atlas.init(256, 128);
    initPools();
    EXPECT_EQ(g_drawPool.getStats(), "map=" + g_atlas.getMapAtlas()->getStats() + " | fg=" + g_atlas.getForegroundAtlas()->getStats());
}

}
