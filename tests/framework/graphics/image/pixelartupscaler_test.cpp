#include <framework/graphics/image/image.h>
#include <framework/graphics/image/pixelartcolordistance.h>
#include <framework/graphics/image/pixelartupscaler.h>

#include <support/logcapture.h>

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace {

using ArgbPixels = std::vector<uint32_t>;
using GreyRows = std::vector<std::vector<int>>;

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kLight = 0xFFC8C8C8;
// Alpha 0 over white: invisible, but not the word 0.
constexpr uint32_t kClearWhite = 0x00FFFFFF;

constexpr uint32_t grey(int level)
{
    return 0xFF000000u | static_cast<uint32_t>(level) << 16 | static_cast<uint32_t>(level) << 8 | static_cast<uint32_t>(level);
}

ArgbPixels greys(const GreyRows& rows)
{
    ArgbPixels pixels;
    for (const auto& row : rows)
        for (int level : row)
            pixels.push_back(grey(level));
    return pixels;
}

ArgbPixels scaled(int factor, const ArgbPixels& source, int width, int height)
{
    ArgbPixels target(source.size() * factor * factor, 0xDEADBEEF);
    PixelArtUpscaler::scale(factor, source.data(), target.data(), width, height);
    return target;
}

// Light (200) with a dark (0) triangle in the bottom right:
//   L L L
//   L L D
//   L D D
const ArgbPixels kTriangle = greys({{200, 200, 200}, {200, 200, 0}, {200, 0, 0}});

// Worked out by hand: the light pixel at the centre meets the edge with a
// dominant gradient and blends its bottom-right corner diagonally towards
// the dark; the two dark pixels on the edge blend their top-left corners
// towards the light, one with the steep and one with the shallow pattern.
const GreyRows kTriangleBy2 = {
    {200, 200, 200, 200, 200, 200},
    {200, 200, 200, 200, 200, 200},
    {200, 200, 200, 200, 150, 50},
    {200, 200, 200, 100, 0, 0},
    {200, 200, 150, 0, 0, 0},
    {200, 200, 50, 0, 0, 0},
};
const GreyRows kTriangleBy3 = {
    {200, 200, 200, 200, 200, 200, 200, 200, 200},
    {200, 200, 200, 200, 200, 200, 200, 200, 200},
    {200, 200, 200, 200, 200, 200, 200, 200, 200},
    {200, 200, 200, 200, 200, 200, 200, 150, 50},
    {200, 200, 200, 200, 200, 175, 50, 0, 0},
    {200, 200, 200, 200, 175, 25, 0, 0, 0},
    {200, 200, 200, 200, 50, 0, 0, 0, 0},
    {200, 200, 200, 150, 0, 0, 0, 0, 0},
    {200, 200, 200, 50, 0, 0, 0, 0, 0},
};
const GreyRows kTriangleBy4 = {
    {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200},
    {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200},
    {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200},
    {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200},
    {200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 150, 50},
    {200, 200, 200, 200, 200, 200, 200, 200, 150, 50, 0, 0},
    {200, 200, 200, 200, 200, 200, 200, 100, 0, 0, 0, 0},
    {200, 200, 200, 200, 200, 200, 100, 0, 0, 0, 0, 0},
    {200, 200, 200, 200, 200, 150, 0, 0, 0, 0, 0, 0},
    {200, 200, 200, 200, 200, 50, 0, 0, 0, 0, 0, 0},
    {200, 200, 200, 200, 150, 0, 0, 0, 0, 0, 0, 0},
    {200, 200, 200, 200, 50, 0, 0, 0, 0, 0, 0, 0},
};

// The centre block of a 3 x 3 image whose only other colour is `background`;
// the blocks around it keep the background.
ArgbPixels withCentreBlock(int factor, uint32_t background, const ArgbPixels& block)
{
    const int width = 3 * factor;
    ArgbPixels image(static_cast<size_t>(width) * width, background);
    for (int row = 0; row < factor; ++row)
        for (int column = 0; column < factor; ++column)
            image[(factor + row) * width + factor + column] = block[row * factor + column];
    return image;
}

TEST(PixelArtColorDistance, LumaAndChromaScaledByAlpha)
{
    struct Case
    {
        const char* name;
        uint32_t p;
        uint32_t q;
        double distance;
    };
    const Case cases[] = {
        // A difference of 0 is looked up as -1 in every channel.
        {"same opaque colour", 0xFF336699, 0xFF336699, 1.0},
        {"black and white: luma only", kBlack, 0xFFFFFFFF, 255.0},
        {"two invisible pixels", 0x00000000, 0x00FFFFFF, 0.0},
        {"invisible and opaque: the alpha difference", kClearWhite, 0xFFFFFFFF, 255.0},
        {"half alpha scales the colour part", 0x80FFFFFF, kBlack, 255.0 * 128 / 255 + 127},
        {"the same colour at half alpha", 0x80000000, 0x80000000, 128.0 / 255},
    };
    const PixelArtColorDistance distance;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(distance(row.p, row.q), row.distance, 1e-5);
        EXPECT_NEAR(distance(row.q, row.p), row.distance, 1e-5);
    }
}

TEST(PixelArtUpscaler, UniformImagesBecomeSolidBlocks)
{
    for (int factor = 2; factor <= 4; ++factor) {
        SCOPED_TRACE(factor);
        // A single pixel's neighbours all clamp to itself.
        EXPECT_EQ(scaled(factor, {0x80123456}, 1, 1), ArgbPixels(factor * factor, 0x80123456));
        EXPECT_EQ(scaled(factor, ArgbPixels(5 * 4, kLight), 5, 4), ArgbPixels(5 * 4 * factor * factor, kLight));
    }
}

TEST(PixelArtUpscaler, DiagonalEdgeIsSmoothedForEachFactor)
{
    EXPECT_EQ(scaled(2, kTriangle, 3, 3), greys(kTriangleBy2));
    EXPECT_EQ(scaled(3, kTriangle, 3, 3), greys(kTriangleBy3));
    EXPECT_EQ(scaled(4, kTriangle, 3, 3), greys(kTriangleBy4));
}

// Each corner of the lone pixel is blended, so none of them may become a
// line: only the tips of the block are graded towards the background.
TEST(PixelArtUpscaler, LonePixelGetsItsCornersSoftened)
{
    struct Case
    {
        const char* name;
        int factor;
        uint32_t background;
        ArgbPixels centreBlock;
    };
    constexpr uint32_t b = kBlack;
    const Case cases[] = {
        {"2x: 21/100 of the light", 2, kLight, greys({{42, 42}, {42, 42}})},
        {"3x: 45/100 at the tips", 3, kLight, greys({{90, 0, 90}, {0, 0, 0}, {90, 0, 90}})},
        {"4x: 68/100 at the tips, 9/100 beside them", 4, kLight,
            greys({{136, 18, 18, 136}, {18, 0, 0, 18}, {18, 0, 0, 18}, {136, 18, 18, 136}})},
        // An invisible background grades only the alpha.
        {"2x on a clear background", 2, kClearWhite, ArgbPixels(4, 0xC9000000)},
        {"3x on a clear background", 3, kClearWhite, {0x8C000000, b, 0x8C000000, b, b, b, 0x8C000000, b, 0x8C000000}},
        {"4x on a clear background", 4, kClearWhite,
            {0x51000000, 0xE8000000, 0xE8000000, 0x51000000, 0xE8000000, b, b, 0xE8000000, 0xE8000000, b, b, 0xE8000000, 0x51000000,
                0xE8000000, 0xE8000000, 0x51000000}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ArgbPixels source(9, row.background);
        source[4] = kBlack;
        EXPECT_EQ(scaled(row.factor, source, 3, 3), withCentreBlock(row.factor, row.background, row.centreBlock));
    }
}

// Worked out by hand: two invisible colours and an opaque pixel, all at
// distance 0 or 255 from each other. The top-left pixel blends towards the
// other invisible colour with the steep-and-shallow pattern (both its
// gradients are 0), and graded cells of two invisible colours become the
// word 0; the opaque pixel's tip only loses alpha.
TEST(PixelArtUpscaler, InvisibleColoursGradeToZero)
{
    constexpr uint32_t first = 0x00112233, second = 0x00445566, opaque = kBlack;
    const ArgbPixels source = {first, second, second, opaque};
    // clang-format off
    const ArgbPixels expected = {
        first,  0,      second,     second,
        0,      0,      second,     second,
        second, second, 0xC9000000, opaque,
        second, second, opaque,     opaque,
    };
    // clang-format on
    EXPECT_EQ(scaled(2, source, 2, 2), expected);
}

TEST(PixelArtUpscaler, WritesNothingForAnEmptyImageOrAnUnsupportedFactor)
{
    ArgbPixels target(64, 0xDEADBEEF);
    const uint32_t source = kLight;
    PixelArtUpscaler::scale(2, &source, target.data(), 0, 1);
    PixelArtUpscaler::scale(2, &source, target.data(), 1, -1);
    EXPECT_EQ(target, ArgbPixels(64, 0xDEADBEEF));

    for (int factor : {0, 1, 5}) {
        SCOPED_TRACE(factor);
        LogCapture log;
        PixelArtUpscaler::scale(factor, &source, target.data(), 1, 1);
        EXPECT_EQ(target, ArgbPixels(64, 0xDEADBEEF));
        EXPECT_TRUE(log.saw(fmt::format("ERROR: cannot upscale pixel art by {}: the factor must be 2, 3 or 4", factor))) << log.text();
    }
}

TEST(PixelArtUpscaler, ScalesRgbaImages)
{
    // The triangle in RGBA bytes, with a colour whose channels all differ so
    // that a swapped channel shows.
    std::vector<uint8_t> rgba;
    for (uint32_t pixel : kTriangle) {
        const uint8_t level = pixel & 0xff;
        rgba.insert(rgba.end(), {level, static_cast<uint8_t>(level / 2), static_cast<uint8_t>(level / 4), 255});
    }
    const Image image(Size(3, 3), 4, rgba.data());

    const ImagePtr result = PixelArtUpscaler::scale(image, 2);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getSize(), Size(6, 6));
    const ArgbPixels expected = greys(kTriangleBy2);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const uint8_t* pixel = result->getPixelData() + i * 4;
        const int level = static_cast<int>(expected[i] & 0xff);
        // Each channel is graded on its own: red from 200, green from 100, blue from 50.
        EXPECT_EQ(pixel[0], level);
        EXPECT_EQ(pixel[1], level / 2);
        EXPECT_EQ(pixel[2], level / 4);
        EXPECT_EQ(pixel[3], 255);
    }
}

TEST(PixelArtUpscaler, RefusesImagesOfOtherPixelSizes)
{
    LogCapture log;
    EXPECT_FALSE(PixelArtUpscaler::scale(Image(Size(2, 2), 3), 2));
    EXPECT_FALSE(PixelArtUpscaler::scale(Image(Size(2, 2)), 7));
    EXPECT_TRUE(log.saw("ERROR: cannot upscale an image of 3 bytes per pixel: it must have 4")) << log.text();
    EXPECT_TRUE(log.saw("ERROR: cannot upscale pixel art by 7")) << log.text();
}

// NOTE: ctest runs each test in a process of its own, so here the threads
// race for the first use of the distance table.
TEST(PixelArtUpscaler, ThreadsShareTheFirstUseOfTheTable)
{
    constexpr int kThreads = 4;
    std::vector<ArgbPixels> results(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            results[i] = scaled(4, kTriangle, 3, 3);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const ArgbPixels& result : results)
        EXPECT_EQ(result, greys(kTriangleBy4));
}

}
