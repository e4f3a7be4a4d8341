/*
 * Draws a PNG icon with the rectangle renderer into an offscreen target on a software device and
 * reads single pixels back. The fixture puts the built shaders into the work directory, and a test
 * adds its icon there before bringing the renderer up against the render pass of its target.
 * Drawing clears the target first, so a pixel the icon leaves alone shows the clear colour, which
 * also serves as the sign of a renderer that failed to come up. Two further tests need no device:
 * they check the placement numbers and the conversion to RGBA.
 */
#include <framework/graphics/image/image.h>
#include <framework/graphics/vulkan/vulkanimagepixels.h>
#include <framework/graphics/vulkan/vulkanrectanglerenderer.h>

#include <support/logcapture.h>
#include <support/pngbuilder.h>
#include <support/vfsfixture.h>
#include <support/vulkandevice.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr VkClearColorValue kPlainClearColour = {{0.05f, 0.1f, 0.25f, 1.0f}};
// The clear colour as stored in 8 bits: 0.05 * 255 = 12.75 gives 13, 0.1 * 255 = 25.5 gives 26,
// 0.25 * 255 = 63.75 gives 64.
constexpr Rgba kPlainClear{13, 26, 64, 255};

// A quadrant each: red opaque, green half, blue a quarter, yellow mostly.
constexpr Rgba kQuadrants[4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 64}, {255, 255, 0, 200}};

// Fills the pixels row by row from the top, so the colours lie as 0 and 1 above, 2 and 3 below.
Bytes quadrantIcon(uint32_t size)
{
    Bytes pixels;
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            // In a 64-pixel icon, x = 40 and y = 10 give 0 + 1, the green quadrant.
            const Rgba& colour = kQuadrants[(y >= size / 2 ? 2 : 0) + (x >= size / 2 ? 1 : 0)];
            pixels.insert(pixels.end(), {colour.red, colour.green, colour.blue, colour.alpha});
        }
    }
    return PngBuilder::rgbaImage(size, size, pixels);
}

// Source over the clear colour, as the pipeline blends.
Rgba blendedOverClear(const Rgba& source)
{
    // For the half green, alpha is 128 / 255 = 0.502. Green becomes 128 + 25.5 * 0.498 = 140.7, so
    // 141; red keeps 12.75 * 0.498 = 6 and blue 32. The result is expected opaque, as the clear
    // colour is.
    const float alpha = source.alpha / 255.0f;
    const auto channel = [alpha](uint8_t src, float dst) {
        return static_cast<uint8_t>(std::lround((src / 255.0f * alpha + dst * (1 - alpha)) * 255.0f));
    };
    return {channel(source.red, 0.05f), channel(source.green, 0.1f), channel(source.blue, 0.25f), 255};
}

// Colours may be off by one, as the device may round a blend differently from lround; alpha must
// match exactly.
void expectNear(const Rgba& actual, const Rgba& expected)
{
    EXPECT_NEAR(actual.red, expected.red, 1) << actual << " vs " << expected;
    EXPECT_NEAR(actual.green, expected.green, 1) << actual << " vs " << expected;
    EXPECT_NEAR(actual.blue, expected.blue, 1) << actual << " vs " << expected;
    EXPECT_EQ(actual.alpha, expected.alpha);
}

class RectangleOnSoftwareDevice : public VulkanDeviceTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        // This override replaces the base's SetUp, so the base must be called by hand before the
        // tests use its device.
        VulkanDeviceTest::SetUp();
        writeReal("work/data/shaders/vulkan/rect.vert.spv", builtVulkanShader("rect.vert.spv"));
        writeReal("work/data/shaders/vulkan/rect.frag.spv", builtVulkanShader("rect.frag.spv"));
    }

    // Runs after the test body, whose target is gone by then, but before the fixture's members are
    // destroyed.
    void TearDown() override { rectangle.shutdown(); }

    bool bringUp(const OffscreenTarget& target)
    {
        return rectangle.init(vulkan.physicalDevice(), vulkan.device(), target.renderPass(), vulkan.queue(), vulkan.commandPool());
    }

    // Records inside the target's render pass, after the clear, with the target's own extent, from
    // which the icon's place in the frame follows.
    void draw(OffscreenTarget& target)
    {
        target.render([&](VkCommandBuffer commands) { rectangle.record(commands, target.extent()); }, kPlainClearColour);
    }

    VulkanRectangleRenderer rectangle;
};

}

TEST_F(RectangleOnSoftwareDevice, drawsTheIconAtItsPixelSizeInTheMiddleBlendedOverTheClearColour)
{
    const Bytes icon = quadrantIcon(64);
    // Built from iterators, not from a C string, because PNG data holds zero bytes.
    writeReal("work/data/images/clienticon.png", std::string(icon.begin(), icon.end()));
    OffscreenTarget target(800, 600);
    const LogCapture log;

    ASSERT_TRUE(bringUp(target)) << rectangle.getLastError();
    EXPECT_TRUE(log.saw("[vulkan] rectangle ready: texture 64x64 from /data/images/clienticon.png")) << log.text();
    draw(target);

    // (368, 268)-(431, 331): each quadrant's corners, and the clear colour just outside.
    const struct Probe
    {
        // The icon starts at (800 - 64) / 2 = 368 and (600 - 64) / 2 = 268. Its quadrants meet
        // between columns 399 and 400 and rows 299 and 300.
        uint32_t x, y;
        int quadrant;
    } probes[] = {{368, 268, 0}, {399, 299, 0}, {400, 268, 1}, {431, 299, 1}, {368, 300, 2}, {399, 331, 2}, {400, 300, 3}, {431, 331, 3}};
    for (const Probe& probe : probes) {
        SCOPED_TRACE(testing::Message() << probe.x << "," << probe.y);
        expectNear(target.pixel(probe.x, probe.y), blendedOverClear(kQuadrants[probe.quadrant]));
    }
    // One pixel beyond the left, right, top and bottom edge, compared exactly since nothing is
    // blended there.
    for (const auto& [x, y] : {std::pair{367u, 268u}, {432u, 331u}, {368u, 267u}, {431u, 332u}})
        EXPECT_EQ(target.pixel(x, y), kPlainClear) << x << "," << y;

    // A second bring-up makes nothing new.
    const VkPipeline pipeline = rectangle.getPipeline();
    // Succeeds again, and the pipeline handle must be the one from the first call.
    EXPECT_TRUE(bringUp(target));
    EXPECT_EQ(rectangle.getPipeline(), pipeline);
}

TEST_F(RectangleOnSoftwareDevice, staysCentredAtItsPixelSizeInAnotherFrameAndAnRgbIconIsOpaque)
{
    PngSamples rgb{64, 64, 2, 8, {}};
    for (uint32_t pixel = 0; pixel < 64 * 64; ++pixel)
        rgb.values.insert(rgb.values.end(), {10, 200, 30});
    const Bytes icon = PngBuilder::stillImage(rgb);
    writeReal("work/data/images/clienticon.png", std::string(icon.begin(), icon.end()));
    OffscreenTarget target(1000, 700);

    ASSERT_TRUE(bringUp(target)) << rectangle.getLastError();
    draw(target);

    const Rgba opaque{10, 200, 30, 255};
    // (1000 - 64) / 2 = 468 and (700 - 64) / 2 = 318, so the last pixel is (531, 381). Exact
    // equality holds since an opaque source takes nothing from the background.
    EXPECT_EQ(target.pixel(468, 318), opaque);
    EXPECT_EQ(target.pixel(531, 381), opaque);
    EXPECT_EQ(target.pixel(467, 318), kPlainClear);
    EXPECT_EQ(target.pixel(532, 381), kPlainClear);
}

TEST(VulkanRectangleRenderer, pushConstantsPlaceTheIconByItsSizeInTheFrame)
{
    // Clip space is two units wide, so the scale is 2 * 64 / 800 = 0.16 across and 2 * 64 / 600 =
    // 0.21333 down. Each offset is minus half its scale, which centres the icon on the origin.
    const RectanglePushConstants constants = VulkanRectangleRenderer::placement(64, 64, {800, 600});
    EXPECT_FLOAT_EQ(constants.scaleX, 0.16f);
    EXPECT_NEAR(constants.scaleY, 0.21333f, 1e-5);
    EXPECT_FLOAT_EQ(constants.offsetX, -0.08f);
    EXPECT_NEAR(constants.offsetY, -0.10667f, 1e-5);
}

TEST(VulkanRectangleRenderer, iconPixelsBecomeRgbaAndOtherPixelSizesAreRefused)
{
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    const auto expanded = rgbaPixelsOf(Image(Size(2, 1), 3, rgb));
    ASSERT_TRUE(expanded);
    EXPECT_EQ(*expanded, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
    const uint8_t rgba[] = {1, 2, 3, 4};
    // An empty optional is unequal to any value, so this also proves that a result was returned.
    EXPECT_EQ(rgbaPixelsOf(Image(Size(1, 1), 4, rgba)), (std::vector<uint8_t>{1, 2, 3, 4}));
    for (int bytesPerPixel : {1, 2}) {
        SCOPED_TRACE(bytesPerPixel);
        EXPECT_FALSE(rgbaPixelsOf(Image(Size(2, 2), bytesPerPixel)));
    }
}

TEST_F(RectangleOnSoftwareDevice, aShaderFileThatIsNoSpirvIsReportedAndTheFramesStayCleared)
{
    // A good icon, so that the vertex shader is what fails the bring-up.
    const Bytes icon = quadrantIcon(8);
    writeReal("work/data/images/clienticon.png", std::string(icon.begin(), icon.end()));
    const struct Case
    {
        const char* name;
        const char* contents; // null: no file
        // The size goes along because the contents hold zero bytes, at which a plain C string
        // would end. SPIR-V is made of four-byte words: 6 bytes cannot be that, although they
        // begin with the right magic. The 8 bytes pass the size check but hold the magic in
        // reverse order.
        size_t size;
        const char* warning;
    } cases[] = {
        {"missing", nullptr, 0, "WARNING: [vulkan] cannot load /data/shaders/vulkan/rect.vert.spv: "},
        {"6 bytes", "\x03\x02\x23\x07\x00\x00", 6, "WARNING: [vulkan] /data/shaders/vulkan/rect.vert.spv has size 6 - this is not valid SPIR-V"},
        {"wrong magic", "\x07\x23\x02\x03\x00\x00\x00\x00", 8,
            "WARNING: [vulkan] /data/shaders/vulkan/rect.vert.spv does not start with the SPIR-V magic number"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Clears away the good shader from SetUp or the file of the row before; for the missing
        // row it stays away.
        std::filesystem::remove(root() / "work/data/shaders/vulkan/rect.vert.spv");
        if (row.contents)
            writeReal("work/data/shaders/vulkan/rect.vert.spv", std::string_view(row.contents, row.size));
        OffscreenTarget target(64, 48);
        const LogCapture log;

        // The same renderer goes through the rows, so a failed bring-up must leave it fit for
        // another try, and drawing with it must do nothing.
        EXPECT_FALSE(bringUp(target));
        draw(target);

        const std::vector<std::string> lines = log.lines();
        // Both lines come from the bring-up; the draw after it must add none.
        ASSERT_EQ(lines.size(), 2u) << log.text();
        // Compares the beginning, since the text after "cannot load" and the path is left open.
        EXPECT_TRUE(lines[0].starts_with(row.warning)) << lines[0];
        EXPECT_EQ(lines[1], "WARNING: [vulkan] rectangle: missing vertex shader module - the context keeps running, but without drawing");
        EXPECT_FALSE(rectangle.isReady());
        EXPECT_EQ(rectangle.getLastError(), "missing vertex shader module");
        EXPECT_EQ(target.pixel(32, 24), kPlainClear);
    }
}
