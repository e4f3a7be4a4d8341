// The pixel-art upscaler on a sheet of 1,000 sprites of 32 x 32, one sprite
// per call as the sprite loader scales them, against a plain nearest-neighbour
// doubling of the same sprites: the cost of writing the blocks alone.

#include <framework/graphics/image/pixelartupscaler.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kSpriteSide = 32;
constexpr int kSpriteCount = 1000;
constexpr size_t kSpritePixels = kSpriteSide * kSpriteSide;

// Sprites as a game draws them: a clear background, a body of one colour from
// a small palette with a dark outline, a lighter diagonal band and a few
// single-pixel highlights.
std::vector<uint32_t> spriteSheet()
{
    const uint32_t palette[] = {0xFF228B22, 0xFF8B4513, 0xFFC8C8D2, 0xFFDCB43C, 0xFF5A78C8, 0xFFB22222};
    std::vector<uint32_t> sheet(kSpritePixels * kSpriteCount);
    uint32_t seed = 12345;
    const auto random = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int sprite = 0; sprite < kSpriteCount; ++sprite) {
        uint32_t* pixels = &sheet[kSpritePixels * sprite];
        const uint32_t body = palette[random(6)];
        const uint32_t band = body | 0x00404040;
        const int centreX = 12 + static_cast<int>(random(8)), centreY = 12 + static_cast<int>(random(8));
        const int radiusX = 6 + static_cast<int>(random(8)), radiusY = 6 + static_cast<int>(random(8));
        for (int y = 0; y < kSpriteSide; ++y) {
            for (int x = 0; x < kSpriteSide; ++x) {
                const double dx = static_cast<double>(x - centreX) / radiusX, dy = static_cast<double>(y - centreY) / radiusY;
                const double reach = dx * dx + dy * dy;
                uint32_t& pixel = pixels[y * kSpriteSide + x];
                if (reach > 1.0)
                    pixel = 0x00000000;
                else if (reach > 0.75)
                    pixel = 0xFF201810;
                else
                    pixel = (x + y) % 11 < 3 ? band : body;
            }
        }
        for (int highlight = 0; highlight < 4; ++highlight)
            pixels[(centreY - 2 + static_cast<int>(random(4))) * kSpriteSide + centreX - 2 + static_cast<int>(random(4))] = 0xFFFFFFF0;
    }
    return sheet;
}

void nearestNeighbour2x(const uint32_t* source, uint32_t* target, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        uint32_t* top = target + static_cast<size_t>(2 * y) * 2 * width;
        uint32_t* bottom = top + 2 * width;
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = source[static_cast<size_t>(y) * width + x];
            top[2 * x] = top[2 * x + 1] = pixel;
            bottom[2 * x] = bottom[2 * x + 1] = pixel;
        }
    }
}

void BM_PixelArtUpscaler(benchmark::State& state)
{
    const int factor = static_cast<int>(state.range(0));
    const std::vector<uint32_t> sheet = spriteSheet();
    std::vector<uint32_t> target(kSpritePixels * factor * factor);
    // The distance table is built once per process; leave it out of the timing.
    PixelArtUpscaler::scale(factor, sheet.data(), target.data(), kSpriteSide, kSpriteSide);
    for (auto _ : state) {
        for (int sprite = 0; sprite < kSpriteCount; ++sprite) {
            PixelArtUpscaler::scale(factor, &sheet[kSpritePixels * sprite], target.data(), kSpriteSide, kSpriteSide);
            benchmark::DoNotOptimize(target.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSpriteCount);
    state.SetLabel("sprites");
}
BENCHMARK(BM_PixelArtUpscaler)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_NearestNeighbour2x(benchmark::State& state)
{
    const std::vector<uint32_t> sheet = spriteSheet();
    std::vector<uint32_t> target(kSpritePixels * 4);
    for (auto _ : state) {
        for (int sprite = 0; sprite < kSpriteCount; ++sprite) {
            nearestNeighbour2x(&sheet[kSpritePixels * sprite], target.data(), kSpriteSide, kSpriteSide);
            benchmark::DoNotOptimize(target.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSpriteCount);
    state.SetLabel("sprites");
}
BENCHMARK(BM_NearestNeighbour2x)->Unit(benchmark::kMillisecond);

}
