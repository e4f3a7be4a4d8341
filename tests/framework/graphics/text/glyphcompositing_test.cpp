/*
 * Runs compositeGlyphPixel over a table of source and destination pixels and compares the blended
 * result channel by channel, alpha included.
 */
#include <framework/graphics/text/glyphcompositing.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

TEST(GlyphCompositing, straightAlphaSourceOver)
{
    using Pixel = std::array<uint8_t, 4>;
    struct Case
    {
        const char* name;
        Pixel destination;
        Pixel source;
        Pixel expected;
    };
    // For half white over half red, alpha is 128 + 128 * 127 / 255, about 191, and green is 255 *
    // 128 / 191, about 170.
    const Case cases[] = {
        {"over nothing the source stays as it is", {0, 0, 0, 0}, {255, 0, 0, 128}, {255, 0, 0, 128}},
        {"an opaque source hides what is below", {200, 200, 200, 255}, {10, 20, 30, 255}, {10, 20, 30, 255}},
        {"half white over opaque black is opaque grey", {0, 0, 0, 255}, {255, 255, 255, 128}, {128, 128, 128, 255}},
        // Straight alpha: the colour below keeps its weight, not its
        // premultiplied value.
        {"half white over half red", {255, 0, 0, 128}, {255, 255, 255, 128}, {255, 170, 170, 191}},
        {"nothing over nothing clears the pixel", {5, 6, 7, 0}, {9, 9, 9, 0}, {0, 0, 0, 0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A copy, because the blend writes its result over the destination.
        Pixel pixel = row.destination;
        compositeGlyphPixel(pixel.data(), row.source[0], row.source[1], row.source[2], row.source[3]);
        // A difference of one is allowed for rounding.
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(pixel[channel], row.expected[channel], 1) << "channel " << channel;
    }
}
