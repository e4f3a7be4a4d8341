/*
 * Draws sprites through the batch on a software device and compares pixels read back from an
 * offscreen target. A test brings the batch up, uploads one white texel to its atlas, fills the
 * frame lists with quads that take their colour from the vertices, and draws. Recording uses up
 * the fed lists, so a further draw without feeding falls back to the grid of test images, or to
 * the clear colour when there are none. The last test gives the batch a broken shader and checks
 * its warnings.
 */
#include <framework/graphics/vulkan/vulkanspritebatch.h>

#include <support/logcapture.h>
#include <support/pngbuilder.h>
#include <support/vfsfixture.h>
#include <support/vulkandevice.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A known background for the blending: (51, 102, 153).
constexpr VkClearColorValue kBackground = {{0.2f, 0.4f, 0.6f, 1.0f}};
// Each channel times 255 is a whole number, such as 0.2 * 255 = 51, so untouched pixels can be
// compared exactly.
constexpr Rgba kBackgroundBytes{51, 102, 153, 255};

// Alpha may be off by one here too, as it goes through the blending like the colours.
void expectNearAllChannels(const Rgba& actual, const Rgba& expected)
{
    EXPECT_NEAR(actual.red, expected.red, 1) << actual << " vs " << expected;
    EXPECT_NEAR(actual.green, expected.green, 1) << actual << " vs " << expected;
    EXPECT_NEAR(actual.blue, expected.blue, 1) << actual << " vs " << expected;
    EXPECT_NEAR(actual.alpha, expected.alpha, 1) << actual << " vs " << expected;
}

class SpriteBatchOnSoftwareDevice : public VulkanDeviceTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        VulkanDeviceTest::SetUp();
        writeReal("work/data/shaders/vulkan/sprite.vert.spv", builtVulkanShader("sprite.vert.spv"));
        writeReal("work/data/shaders/vulkan/sprite.frag.spv", builtVulkanShader("sprite.frag.spv"));
        // Made before bringUp, which needs the target's render pass. A test that wants another
        // size replaces it first.
        target.emplace(64, 32);
    }

    void TearDown() override { batch.shutdown(); }

    bool bringUp()
    {
        return batch.init(vulkan.physicalDevice(), vulkan.device(), target->renderPass(), vulkan.queue(), vulkan.commandPool(), 256);
    }

    void draw() { target->render([&](VkCommandBuffer commands) { batch.record(commands, 0, target->extent()); }, kBackground); }

    // A quad of two triangles over the white texel.
    void addQuad(float x0, float y0, float x1, float y1, Rgba colour)
    {
        // The lists can refuse room and return null, so the pointer is checked before it is
        // written to.
        SpriteVertex* out = batch.allocVertices(6);
        ASSERT_NE(out, nullptr);
        // Aims at the centre of the single texel, so the sample is pure white and the vertex
        // colour comes through unchanged.
        const float u = (white.uMin + white.uMax) / 2;
        const float v = (white.vMin + white.vMax) / 2;
        const auto at = [&](float x, float y) {
            return SpriteVertex{x, y, u, v, static_cast<float>(white.layer), colour.red, colour.green, colour.blue, colour.alpha};
        };
        out[0] = at(x0, y0);
        out[1] = at(x1, y0);
        out[2] = at(x0, y1);
        out[3] = at(x0, y1);
        out[4] = at(x1, y0);
        out[5] = at(x1, y1);
    }

    // Needs the batch brought up, as the atlas is part of it, and must come before addQuad, which
    // reads the region. The flush uploads the texel before a draw samples it.
    void addWhiteTexel()
    {
        const uint8_t texel[] = {255, 255, 255, 255};
        white = batch.getAtlas().add(texel, sizeof(texel), 1, 1);
        ASSERT_TRUE(white.valid);
        ASSERT_TRUE(batch.getAtlas().flush());
    }

    std::optional<OffscreenTarget> target;
    VulkanSpriteBatch batch;
    VulkanAtlasRegion white;
};

}

TEST_F(SpriteBatchOnSoftwareDevice, fedRangesBlendNormalAndMultiplyAndKeepToTheirScissor)
{
    const LogCapture log;
    ASSERT_TRUE(bringUp()) << batch.getLastError();
    // NOTE: before, a work directory without the decorative test images
    // failed the batch, and the game never showed on this path.
    EXPECT_TRUE(log.saw("[vulkan] batch: no test image in the work directory - unfed frames show the clear colour")) << log.text();
    addWhiteTexel();

    SpriteFrameLists& lists = batch.getLists();
    // Starts the frame's lists; the quads and pipeline changes below add to them.
    lists.begin(target->extent());
    addQuad(0, 0, 16, 32, {255, 0, 0, 128}); // NORMAL, half red
    batch.setPipeline(SpritePipeline::Multiply);
    addQuad(16, 0, 32, 32, {128, 128, 128, 255}); // MULTIPLY by a half
    batch.setPipeline(SpritePipeline::Normal);
    // Opens an empty range by hand right behind the last one's vertices, with a scissor of columns
    // 40 to 47. The next quad is counted into it.
    lists.drawRanges.push_back({lists.drawRanges.back().firstVertex + lists.drawRanges.back().vertexCount, 0, {{40, 0}, {8, 32}},
        SpritePipeline::Normal});
    addQuad(32, 0, 64, 32, {0, 255, 0, 255}); // clipped to 40..47
    draw();

    // Half red over the background: 128 + 51 * 0.498 gives 153, while green and blue fall to 51
    // and 76.
    expectNearAllChannels(target->pixel(8, 16), {static_cast<uint8_t>(255 * 128 / 255.0f + 51 * (1 - 128 / 255.0f) + 0.5f),
                                        static_cast<uint8_t>(102 * (1 - 128 / 255.0f) + 0.5f), static_cast<uint8_t>(153 * (1 - 128 / 255.0f) + 0.5f),
                                        255});
    // Multiplying by 128 / 255 gives 51 * 0.502 = 25.6, so 26, then 51 and 77.
    expectNearAllChannels(target->pixel(24, 16), {26, 51, 77, 255});
    // Inside the quad, which starts at column 32, but left of the scissor.
    EXPECT_EQ(target->pixel(36, 16), kBackgroundBytes);
    EXPECT_EQ(target->pixel(40, 16), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(target->pixel(47, 16), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(target->pixel(48, 16), kBackgroundBytes);
    EXPECT_FALSE(lists.fed); // record took it

    // The next frame nobody fed: the grid, with no test image, leaves the clear colour.
    draw();
    EXPECT_EQ(target->pixel(8, 16), kBackgroundBytes);
}

TEST_F(SpriteBatchOnSoftwareDevice, anUnfedFrameShowsTheTestImagesInTheirGrid)
{
    std::vector<uint8_t> red;
    for (int i = 0; i < 48 * 24; ++i)
        red.insert(red.end(), {255, 0, 0, 255});
    const Bytes png = PngBuilder::rgbaImage(48, 24, red);
    writeReal("work/data/images/clienticon.png", std::string(png.begin(), png.end()));
    // The default 64 x 32 target would be too small for an image reaching column 111 and row 87.
    target.emplace(200, 150);

    ASSERT_TRUE(bringUp()) << batch.getLastError();
    ASSERT_EQ(batch.getTestRegions().size(), 1u);
    draw();

    // 48 x 24 drawn 96 x 48 in the box at (16, 16): rows 40 to 87.
    EXPECT_EQ(target->pixel(16, 40), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(target->pixel(111, 87), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(target->pixel(16, 39), kBackgroundBytes);
    EXPECT_EQ(target->pixel(112, 87), kBackgroundBytes);
    EXPECT_EQ(target->pixel(50, 88), kBackgroundBytes);
}

TEST_F(SpriteBatchOnSoftwareDevice, aSixByteVertexShaderFailsTheBatch)
{
    // Replaces the good shader from SetUp. The bytes begin with the SPIR-V magic, so the length,
    // no multiple of four, is what fails.
    writeReal("work/data/shaders/vulkan/sprite.vert.spv", std::string_view("\x03\x02\x23\x07\x00\x00", 6));
    const LogCapture log;

    EXPECT_FALSE(bringUp());

    const std::vector<std::string> lines = log.lines();
    // One line from loading the shader, one from the batch giving up.
    ASSERT_EQ(lines.size(), 2u) << log.text();
    EXPECT_EQ(lines[0], "WARNING: [vulkan] /data/shaders/vulkan/sprite.vert.spv has size 6 - this is not valid SPIR-V");
    EXPECT_EQ(lines[1], "WARNING: [vulkan] sprite batch: missing sprite vertex shader module - the context keeps running, but without the batch");
    EXPECT_FALSE(batch.isReady());
}
