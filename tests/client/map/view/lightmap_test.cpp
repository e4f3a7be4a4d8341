// The light map's pixels: the ambient colour, each source's falloff over
// the tiles it reaches, and the tiles that a ground or roof shades.

#include <client/map/view/lightmap.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace lightmaptest {
namespace {

using Rgb = std::array<int, 3>;

Rgb rgbAt(const std::vector<uint8_t>& pixels, int width, int row, int column)
{
    const auto at = static_cast<size_t>(row * width + column) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

// Every tile against every source from the tile's start index, as plainly
// as it can be written.
std::vector<uint8_t> plainLightMap(const LightMapInput& input)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(input.width * input.height) * 4);
    const int tile = input.tileSize;
    const int half = tile / 2;
    for (int i = 0; i < input.height; ++i) {
        for (int j = 0; j < input.width; ++j) {
            const size_t index = static_cast<size_t>(i * input.width + j);
            auto r = static_cast<int>(input.ambient.rF() * 255.0f);
            auto g = static_cast<int>(input.ambient.gF() * 255.0f);
            auto b = static_cast<int>(input.ambient.bF() * 255.0f);
            for (size_t s = (*input.startIndexes)[index]; s < input.sources->size(); ++s) {
                const LightSource& source = (*input.sources)[s];
                const int64_t dx = half + j * tile - source.x;
                const int64_t dy = half + i * tile - source.y;
                const int64_t d2 = dx * dx + dy * dy;
                const int64_t reach = static_cast<int64_t>(tile) * source.intensity;
                if (reach * reach < d2)
                    continue;
                float u = 0.2f * static_cast<float>(source.intensity) - std::sqrt(static_cast<float>(d2)) / static_cast<float>(tile) * 0.2f;
                if (u < 0.01f)
                    continue;
                u = std::min(u, 1.0f);
                const Color color = Color::from8bit(source.color);
                r = std::max(r, static_cast<int>(color.rF() * u * 255.0f));
                g = std::max(g, static_cast<int>(color.gF() * u * 255.0f));
                b = std::max(b, static_cast<int>(color.bF() * u * 255.0f));
            }
            pixels[index * 4] = static_cast<uint8_t>(r);
            pixels[index * 4 + 1] = static_cast<uint8_t>(g);
            pixels[index * 4 + 2] = static_cast<uint8_t>(b);
            pixels[index * 4 + 3] = 255;
        }
    }
    return pixels;
}

TEST(LightMap, TwoSourcesAndAShadingTileGiveTheWorkedOutPixels)
{
    // 4 x 3 tiles of 32 pixels under a grey ambient of 20. A red light of
    // intensity 2 on the centre of tile (0, 0) gives 0.4 there, 0.2 one tile
    // away and 0.4 - 0.2 x sqrt(2) two steps of the diagonal away; a green
    // light of intensity 1 on the centre of tile (3, 2) lights only that
    // tile. Tile (1, 0) shades the red light, added before its mark.
    const std::vector<LightSource> sources{{2, 180, 16, 16}, {1, 30, 112, 80}};
    std::vector<uint64_t> starts(12, 0);
    starts[1] = 1;
    const LightMapInput input{4, 3, 32, Color(20, 20, 20), &sources, &starts};
    std::vector<uint8_t> pixels(12 * 4);
    LightMap::compute(input, pixels);

    const Rgb grey{20, 20, 20};
    const std::array<std::array<Rgb, 4>, 3> expected{{
        {Rgb{102, 20, 20}, grey, grey, grey},
        {Rgb{51, 20, 20}, Rgb{29, 20, 20}, grey, grey},
        {grey, grey, grey, Rgb{20, 51, 20}},
    }};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            SCOPED_TRACE(testing::Message() << "tile " << column << ", " << row);
            EXPECT_EQ(rgbAt(pixels, 4, row, column), expected[row][column]);
            EXPECT_EQ(pixels[static_cast<size_t>(row * 4 + column) * 4 + 3], 255);
        }
    }
}

TEST(LightMap, ColoursOutsideTheCubeAndZeroIntensityAddNoLight)
{
    const std::vector<LightSource> sources{{5, 0, 16, 16}, {5, 216, 16, 16}, {5, 255, 16, 16}, {0, 180, 16, 16}};
    const std::vector<uint64_t> starts(4, 0);
    const LightMapInput input{2, 2, 32, Color(10, 20, 30), &sources, &starts};
    std::vector<uint8_t> pixels(16, 7);
    LightMap::compute(input, pixels);
    for (int tile = 0; tile < 4; ++tile)
        EXPECT_EQ(rgbAt(pixels, 2, tile / 2, tile % 2), (Rgb{10, 20, 30}));
}

TEST(LightMap, EachSourceOverItsReachGivesTheBytesOfThePlainLoop)
{
    std::mt19937 random(7);
    struct Case
    {
        int width;
        int height;
        uint16_t tileSize;
        int sources;
    };
    // Odd tile sizes move the tile centres off the even pixels; sources
    // beyond the grid's edges still reach into it.
    for (const Case& row : {Case{18, 14, 32, 60}, Case{23, 9, 16, 40}, Case{7, 5, 17, 30}, Case{40, 40, 64, 200}}) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height << " tiles of " << row.tileSize);
        std::uniform_int_distribution<int> x(-3 * row.tileSize, (row.width + 3) * row.tileSize);
        std::uniform_int_distribution<int> y(-3 * row.tileSize, (row.height + 3) * row.tileSize);
        std::uniform_int_distribution<int> intensity(0, 9);
        std::uniform_int_distribution<int> color(0, 255);
        std::vector<LightSource> sources;
        std::vector<uint64_t> starts(static_cast<size_t>(row.width * row.height), 0);
        std::uniform_int_distribution<size_t> tile(0, starts.size() - 1);
        for (int s = 0; s < row.sources; ++s) {
            sources.push_back({static_cast<uint8_t>(intensity(random)), static_cast<uint8_t>(color(random)), x(random), y(random)});
            // A floor's shading marks come between its sources and the next floor's.
            if (s % 10 == 9) {
                for (int mark = 0; mark < 5; ++mark)
                    starts[tile(random)] = sources.size();
            }
        }
        const LightMapInput input{row.width, row.height, row.tileSize, Color::from8bit(86, 0.3f), &sources, &starts};
        std::vector<uint8_t> pixels(starts.size() * 4);
        LightMap::compute(input, pixels);
        EXPECT_EQ(pixels, plainLightMap(input));
    }
}

TEST(LightMap, FalloffIsCappedAtOneAndEndsBelowOneHundredth)
{
    EXPECT_EQ(LightMap::falloff(10, 0, 32), 1.0f);
    EXPECT_FLOAT_EQ(LightMap::falloff(3, 32 * 32, 32), 0.4f);
    // 0.2 - 31 / 32 x 0.2 = 0.00625.
    EXPECT_EQ(LightMap::falloff(1, 31 * 31, 32), 0.0f);
    EXPECT_EQ(LightMap::falloff(2, 65 * 65, 32), 0.0f);
}

}

}
