// One recorded frame drawn by both paths: the OpenGL ES replay (llvmpipe)
// and the feeder with the sprite batch (the software Vulkan driver).

#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>
#include <framework/graphics/vulkan/vulkanrenderer.h>
#include <framework/graphics/vulkan/vulkanspritebatch.h>

#include <support/glcontextfixture.h>
#include <support/vfsfixture.h>
#include <support/vulkandevice.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The GL surface, the Vulkan target and the frame buffers of the pools share this size, so a pixel
// has the same coordinates on both sides.
constexpr Size kScreen{128, 96};
const Rect kScreenRect(0, 0, kScreen.width, kScreen.height);

// A 16 x 16 texture: four colours in quadrants, the lower ones half transparent.
TexturePtr quadrantTexture()
{
    // Filled row by row from the top with four bytes a pixel, matching the size and channel count
    // handed to Image.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const uint8_t alpha = y < 8 ? 255 : 128;
            if (x < 8)
                pixels.insert(pixels.end(), {240, 40, 20, alpha});
            else
                pixels.insert(pixels.end(), {30, 200, 90, alpha});
        }
    }
    return std::make_shared<Texture>(std::make_shared<Image>(Size(16, 16), 4, pixels.data()), MipmapChain::None);
}

// Holds a GL context and a Vulkan sprite batch side by side, both fed from the global g_drawPool.
// That pool outlives the fixture, so SetUp initialises it and TearDown terminates it.
class FeederParity : public VulkanDeviceTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        VulkanDeviceTest::SetUp();
        writeReal("work/data/shaders/vulkan/sprite.vert.spv", builtVulkanShader("sprite.vert.spv"));
        writeReal("work/data/shaders/vulkan/sprite.frag.spv", builtVulkanShader("sprite.frag.spv"));
        // The GL context comes before the draw pools, whose frame buffers are sized under it.
        gl = std::make_unique<ScopedGlGraphics>(kScreen);
        ASSERT_TRUE(gl->context().isValid()) << gl->context().error();
        g_graphics.setViewportSize(kScreen);
        g_drawPool.init();
        // These are the two pools that recordFrame gives rectangles and a clear colour;
        // ForegroundMap is recorded without them.
        for (const DrawPoolType type : {DrawPoolType::Map, DrawPoolType::ForegroundUI})
            g_drawPool.get(type)->resizeFrameBuffer(kScreen);
        // The batch is initialised with the target's render pass, so the target has to exist
        // first.
        target.emplace(kScreen.width, kScreen.height);
        ASSERT_TRUE(batch.init(vulkan.physicalDevice(), vulkan.device(), target->renderPass(), vulkan.queue(), vulkan.commandPool(), 512))
            << batch.getLastError();
    }

    void TearDown() override
    {
        // The batch goes first, then the pools, and the GL context last, so that it is still there
        // while the pools are taken down.
        batch.shutdown();
        g_drawPool.terminate();
        gl.reset();
    }

    // Records the same draw calls at each call, since the test needs the frame once for Vulkan and
    // once for GL. The results appear later, through the feeder or g_drawPool.draw().
    void recordFrame()
    {
        g_drawPool.preDraw(
            DrawPoolType::Map,
            [this] {
                g_drawPool.addFilledRect(Rect(0, 0, 128, 96), Color(40, 60, 80));
                // Textured, with alpha, scaled up four times.
                g_drawPool.addTexturedRect(Rect(8, 8, 64, 64), texture, Rect(0, 0, 16, 16));
                g_drawPool.getCurrentPool()->setCompositionMode(CompositionMode::Multiply, true);
                // Covers columns 40 to 79 while the textured square ends at 71, so the
                // multiplication meets both the texture and the plain background.
                g_drawPool.addFilledRect(Rect(40, 40, 40, 30), Color(128, 255, 64));
            },
            nullptr, kScreenRect, kScreenRect, Color(0, 0, 0, 255));
        g_drawPool.preDraw(DrawPoolType::ForegroundMap, [this] {
            DrawPool& pool = *g_drawPool.getCurrentPool();
            // Clipped to its left half.
            pool.setClipRect(Rect(90, 0, 10, 96), true);
            g_drawPool.addFilledRect(Rect(90, 4, 20, 10), Color(250, 250, 0));
            // A quarter turn around (100, 40).
            pool.pushTransformMatrix();
            // The pivot is the rectangle's own top left corner. Pushing and popping the matrix
            // keeps the turn from reaching the pass that follows.
            g_drawPool.rotate(Point(100, 40), std::numbers::pi_v<float> / 2);
            g_drawPool.addTexturedRect(Rect(100, 40, 16, 8), texture, Rect(0, 0, 16, 8));
            pool.popTransformMatrix();
            // A pass drawn upside down at half opacity (the opacity of the
            // state it returns to).
            pool.setOpacity(0.5f);
            // Until the release, coordinates are those of the 24 x 24 buffer, not of the screen.
            pool.bindFrameBuffer(Size(24, 24));
            g_drawPool.addFilledRect(Rect(0, 0, 24, 8), Color(255, 255, 255));
            g_drawPool.addFilledRect(Rect(0, 8, 24, 16), Color(0, 0, 255));
            // The flip puts the 16 blue rows at 64 to 79 and the 8 white ones at 80 to 87.
            pool.releaseFrameBuffer(Rect(96, 64, 24, 24), 2);
            pool.setOpacity(1.0f);
        });
        g_drawPool.preDraw(
            DrawPoolType::ForegroundUI,
            [] {
                DrawPool& pool = *g_drawPool.getCurrentPool();
                // The interface around the map, and its hole over the map.
                pool.setWidgetRect(Rect(4, 4, 80, 80));
                // Starts at row 84, just below the widget rectangle, which ends at 4 + 80.
                g_drawPool.addFilledRect(Rect(0, 84, 90, 12), Color(90, 30, 120));
                g_drawPool.addFilledRect(Rect(4, 4, 80, 80), Color(0, 0, 0, 0));
            },
            nullptr, kScreenRect, kScreenRect, Color::transparent);
    }

    std::unique_ptr<ScopedGlGraphics> gl;
    std::optional<OffscreenTarget> target;
    VulkanSpriteBatch batch;
    VulkanRenderer renderer;
    // Created with the fixture, before SetUp makes the GL context, so building it must not depend
    // on one.
    TexturePtr texture = quadrantTexture();
};

}

// Renders one recording through the feeder and the batch, then an identical one through GL, and
// looks for the pixel where the two differ most. A few fixed pixels are checked afterwards.
TEST_F(FeederParity, theFeederAndTheBatchDrawWhatOpenGlEsDraws)
{
    recordFrame();
    VulkanRenderer::Pools pools{};
    for (uint8_t type = 0; type < kDrawPoolCount; ++type)
        pools[type] = g_drawPool.get(static_cast<DrawPoolType>(type));
    // Fills the batch's lists and atlas from the recorded pools, which has to happen before
    // batch.record() turns them into commands.
    renderer.feed(batch.getLists(), batch.getAtlas(), pools, target->extent());
    ASSERT_TRUE(batch.getLists().fed);
    target->render([&](VkCommandBuffer commands) { batch.record(commands, 0, target->extent()); }, VkClearColorValue{{0, 0, 0, 1}});

    // The same frame again for OpenGL ES, which uploads the texture itself.
    for (uint8_t type = 0; type < kDrawPoolCount; ++type)
        g_drawPool.repaint(static_cast<DrawPoolType>(type));
    recordFrame();
    // The same opaque black as the Vulkan clear value, so pixels that nothing covers agree too.
    gl->context().clear(Color(0, 0, 0, 255));
    g_drawPool.draw();
    const std::vector<Color> expected = gl->context().readPixels();

    int worst = 0;
    Point worstAt;
    for (int y = 0; y < kScreen.height; ++y) {
        for (int x = 0; x < kScreen.width; ++x) {
            const Color& want = expected[static_cast<size_t>(y) * kScreen.width + x];
            const Rgba got = target->pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            // The largest difference among red, green and blue; alpha is not compared.
            const int difference = std::max({std::abs(got.red - want.r()), std::abs(got.green - want.g()), std::abs(got.blue - want.b())});
            if (difference > worst) {
                worst = difference;
                worstAt = Point(x, y);
            }
        }
    }
    const Color& want = expected[static_cast<size_t>(worstAt.y) * kScreen.width + worstAt.x];
    // Two steps out of 255 are allowed for rounding in the two drivers.
    EXPECT_LE(worst, 2) << "at " << worstAt.x << "," << worstAt.y << ": vulkan "
                        << target->pixel(static_cast<uint32_t>(worstAt.x), static_cast<uint32_t>(worstAt.y)) << ", gl (" << int(want.r())
                        << ", " << int(want.g()) << ", " << int(want.b()) << ")";
    // Something of every part was drawn.
    EXPECT_NE(target->pixel(20, 20), (Rgba{40, 60, 80, 255}));
    EXPECT_EQ(target->pixel(95, 8).red, 250);
    EXPECT_EQ(target->pixel(105, 8), (Rgba{40, 60, 80, 255})); // clipped away
    // The pass: blue on top after the flip, at half opacity over the map.
    const Rgba pass = target->pixel(100, 66);
    // Row 66 would be white without the flip. Half blue over the map colour gives (255 + 80) / 2 =
    // 167 for blue and (0 + 40) / 2 = 20 for red.
    EXPECT_NEAR(pass.blue, (255 + 80) / 2, 2);
    EXPECT_NEAR(pass.red, 40 / 2, 2);
}
