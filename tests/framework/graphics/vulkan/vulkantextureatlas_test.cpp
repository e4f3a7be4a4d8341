/*
 * Runs a texture atlas on a test Vulkan device, adding flat-coloured tiles, flushing them and
 * reading single pixels of the image layers back. Adding queues a tile's bytes until a flush, or
 * too many pending bytes, uploads them, so the tests that look at pixels flush first. Failures are
 * staged by swapping Vulkan entry points for free functions, which share file-level state that a
 * test has to set before use. The layer limit is a static calculation and is checked with plain
 * numbers, without a device.
 */
#include <framework/graphics/vulkan/vulkanfunctions.h>
#include <framework/graphics/vulkan/vulkantextureatlas.h>

#include <support/logcapture.h>
#include <support/vulkandevice.h>

#include <gtest/gtest.h>

namespace {

// Packs the rows tightly at four bytes a pixel, so the buffer holds width * height * 4 bytes, the
// length the atlas is told.
std::vector<uint8_t> filled(uint32_t width, uint32_t height, Rgba colour)
{
    std::vector<uint8_t> pixels;
    for (uint32_t i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {colour.red, colour.green, colour.blue, colour.alpha});
    return pixels;
}

class AtlasOnSoftwareDevice : public VulkanDeviceTest
{
protected:
    // Runs even when an ASSERT has left the test early, and also after a bring-up that failed, so
    // shutdown() has to accept an atlas that never came up.
    void TearDown() override { atlas.shutdown(); }

    bool bringUp(uint32_t layerSize)
    {
        return atlas.init(vulkan.physicalDevice(), vulkan.device(), vulkan.queue(), vulkan.commandPool(), layerSize);
    }

    VulkanAtlasRegion add(uint32_t width, uint32_t height, Rgba colour)
    {
        const std::vector<uint8_t> pixels = filled(width, height, colour);
        return atlas.add(pixels.data(), pixels.size(), width, height);
    }

    Rgba layerPixel(uint32_t layer, uint32_t x, uint32_t y)
    {
        // Pixels lie row by row, so (3, 3) in a 64 layer is element 3 * 64 + 3 = 195. Widening y
        // first keeps the product out of 32-bit arithmetic, and at() throws on a coordinate
        // outside the layer.
        return readImageLayer(atlas.getImage(), atlas.getLayerSize(), layer).at(size_t{y} * atlas.getLayerSize() + x);
    }

    VulkanTextureAtlas atlas;
};

bool g_failSubmits = false;
PFN_vkQueueSubmit g_realSubmit = nullptr;

VKAPI_ATTR VkResult VKAPI_CALL armedSubmit(VkQueue queue, uint32_t count, const VkSubmitInfo* submits, VkFence fence)
{
    // The armed path returns before the real function is reached, so nothing is queued and the
    // fence is never signalled by this call.
    if (g_failSubmits)
        return VK_ERROR_DEVICE_LOST;
    if (!g_realSubmit)
        g_realSubmit = reinterpret_cast<PFN_vkQueueSubmit>(VulkanFunctionOverride::realDevice(VulkanTestDevice::get().device(), "vkQueueSubmit"));
    return g_realSubmit(queue, count, submits, fence);
}

PFN_vkGetPhysicalDeviceProperties g_realProperties = nullptr;

VKAPI_ATTR void VKAPI_CALL noArrayLayers(VkPhysicalDevice device, VkPhysicalDeviceProperties* properties)
{
    g_realProperties(device, properties);
    properties->limits.maxImageArrayLayers = 0;
}

}

TEST_F(AtlasOnSoftwareDevice, growingFromThreeToFourLayersKeepsThePixelsOfTheOldOnes)
{
    ASSERT_TRUE(bringUp(64)) << atlas.getLastError();
    EXPECT_EQ(atlas.getAllocatedLayers(), 1u);
    const Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
    // 63 x 63 takes a whole 64 layer with its gutter.
    for (int layer = 0; layer < 3; ++layer)
        EXPECT_EQ(add(63, 63, colours[layer]).layer, static_cast<uint32_t>(layer));
    ASSERT_TRUE(atlas.flush()) << atlas.getLastError();
    ASSERT_EQ(atlas.getAllocatedLayers(), 3u);
    // The count is compared relative to this value, as the earlier growth to three layers may have
    // moved it already.
    const uint32_t generation = atlas.getGeneration();

    EXPECT_EQ(add(63, 63, colours[3]).layer, 3u);
    ASSERT_TRUE(atlas.flush()) << atlas.getLastError();

    EXPECT_EQ(atlas.getAllocatedLayers(), 4u);
    EXPECT_EQ(atlas.getGeneration(), generation + 1);
    for (uint32_t layer = 0; layer < 4; ++layer) {
        SCOPED_TRACE(layer);
        EXPECT_EQ(layerPixel(layer, 0, 0), colours[layer]);
        // A 63 pixel tile ends at 62, so this is its last own pixel; 63 is the gutter.
        EXPECT_EQ(layerPixel(layer, 62, 62), colours[layer]);
    }
}

TEST_F(AtlasOnSoftwareDevice, aFailedUploadKeepsItsTilesForTheNextFlush)
{
    g_failSubmits = false;
    const VulkanFunctionOverride submit("vkQueueSubmit", reinterpret_cast<PFN_vkVoidFunction>(armedSubmit));
    ASSERT_TRUE(bringUp(64)) << atlas.getLastError();
    EXPECT_TRUE(atlas.flush()); // nothing pending
    const Rgba red{255, 0, 0, 255};
    const VulkanAtlasRegion region = add(4, 4, red);
    ASSERT_TRUE(region.valid);

    // Armed for a single flush, so the retry below goes through the real submit with the same
    // queued tile.
    g_failSubmits = true;
    EXPECT_FALSE(atlas.flush());
    g_failSubmits = false;
    EXPECT_EQ(atlas.getLastError(), "uploading tiles to the atlas failed");
    EXPECT_EQ(atlas.getPendingTiles(), 1u);

    EXPECT_TRUE(atlas.flush()) << atlas.getLastError();
    EXPECT_EQ(atlas.getPendingTiles(), 0u);
    EXPECT_EQ(layerPixel(0, 3, 3), red);
}

TEST_F(AtlasOnSoftwareDevice, refusesWhatCannotFitAndPixelBuffersThatAreShort)
{
    ASSERT_TRUE(bringUp(64));
    const LogCapture log;

    // The gutter adds a pixel, so a height of 64 needs 65 and misses a 64 layer, although the
    // width would fit.
    EXPECT_FALSE(add(10, 64, {}).valid);
    EXPECT_TRUE(log.saw("WARNING: [vulkan] atlas: 10x64 does not fit in the 64x64 atlas (or we ran out of layers)")) << log.text();
    // A 4 x 4 tile needs 64 bytes and this buffer has 63.
    const std::vector<uint8_t> short_(4 * 4 * 4 - 1);
    EXPECT_FALSE(atlas.add(short_.data(), short_.size(), 4, 4).valid);
    EXPECT_EQ(atlas.getPendingTiles(), 0u);
    EXPECT_TRUE(atlas.flush());
    EXPECT_EQ(atlas.getAllocatedLayers(), 1u);
}

TEST_F(AtlasOnSoftwareDevice, morePendingBytesThanTheStagingLimitUploadInsideAdd)
{
    ASSERT_TRUE(bringUp(2048)) << atlas.getLastError();
    ASSERT_TRUE(add(2047, 2047, {1, 2, 3, 4}).valid); // 16,760,836 bytes
    EXPECT_EQ(atlas.getPendingTiles(), 1u);

    // These 40,000 bytes would bring the pending total to 16,800,836, so add() uploads by itself.
    // The first tile fills its layer, which puts this one on a second.
    ASSERT_TRUE(add(100, 100, {5, 6, 7, 8}).valid);

    EXPECT_EQ(atlas.getPendingTiles(), 0u);
    EXPECT_EQ(atlas.getAllocatedLayers(), 2u);
}

TEST_F(AtlasOnSoftwareDevice, aCardWithoutArrayLayersFailsTheBringUp)
{
    // noArrayLayers calls through this pointer, so it is saved before the swap. Nothing up to the
    // restore may return early, hence EXPECT and not ASSERT, or later tests would see a card
    // without layers.
    g_realProperties = g_vk.vkGetPhysicalDeviceProperties;
    g_vk.vkGetPhysicalDeviceProperties = noArrayLayers;
    const LogCapture log;

    EXPECT_FALSE(bringUp(64));

    g_vk.vkGetPhysicalDeviceProperties = g_realProperties;
    EXPECT_EQ(atlas.getLastError(), "the card does not report sensible image limits");
    EXPECT_TRUE(log.saw("WARNING: [vulkan] atlas: the card does not report sensible image limits"));
    EXPECT_FALSE(atlas.isInitialized());
    EXPECT_EQ(atlas.getImage(), VK_NULL_HANDLE);
}

TEST(VulkanTextureAtlas, layersAreCappedByAQuarterOfTheDeviceHeap)
{
    constexpr uint64_t kGiB = 1ull << 30;
    // A quarter of 2 GiB is 512 MiB, and 8192 x 8192 x 4 bytes is 256 MiB, which leaves two
    // layers.
    EXPECT_EQ(VulkanTextureAtlas::layerCap(2048, 2 * kGiB, 8192), 2u); // 256 MiB a layer
    EXPECT_EQ(VulkanTextureAtlas::layerCap(2048, 2 * kGiB, 2048), 32u);
    EXPECT_EQ(VulkanTextureAtlas::layerCap(16, 2 * kGiB, 1024), 16u); // the device's limit
    EXPECT_EQ(VulkanTextureAtlas::layerCap(2048, 64ull << 20, 8192), 1u); // never none
}
