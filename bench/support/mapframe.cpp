/*
 * Computes a sprite sheet and a list of quads from fixed formulas, so every run draws the same
 * frame. Each quad pairs a place in the view with a sprite's place on the sheet.
 */
#include "mapframe.h"

#include <framework/core/point.h>
#include <framework/graphics/image/image.h>

#include <cstdint>
#include <memory>

namespace MapFrame {

namespace {

constexpr int kSpritesPerRow = kAtlasSide / kTile;

}

ImagePtr spriteSheet()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kAtlasSide) * kAtlasSide * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // Four bytes a pixel and 1,024 a row: red follows the pixel's index and green its row,
        // each cut to fit a byte.
        pixels[i] = static_cast<uint8_t>(i / 4 % 251);
        pixels[i + 1] = static_cast<uint8_t>(i / 1024 % 253);
        pixels[i + 2] = 90;
        pixels[i + 3] = 128;
    }
    return std::make_shared<Image>(Size(kAtlasSide, kAtlasSide), std::move(pixels));
}

std::vector<Quad> quads(int quadSide)
{
    std::vector<Quad> frame;
    frame.reserve(static_cast<size_t>(kViewWidth) * kViewHeight * kFloors * kThingsPerTile);
    for (int floor = 0; floor < kFloors; ++floor) {
        for (int y = 0; y < kViewHeight; ++y) {
            for (int x = 0; x < kViewWidth; ++x) {
                for (int thing = 0; thing < kThingsPerTile; ++thing) {
                    // Spreads the draws over the sheet's 64 sprites: floor 2, thing 4, x 5 and y 6
                    // give 37, which is column 5 of row 4, at 160, 128.
                    const int sprite = (floor * 7 + thing * 3 + x + y) % (kSpritesPerRow * kSpritesPerRow);
                    const Point spriteOrigin(sprite % kSpritesPerRow * kTile, sprite / kSpritesPerRow * kTile);
                    // Things of a tile are drawn a little up and left of each other, as elevation does.
                    frame.push_back({Rect(x * kTile + thing, y * kTile + thing - floor, quadSide, quadSide),
                        Rect(spriteOrigin, Size(quadSide, quadSide))});
                }
            }
        }
    }
    return frame;
}

}
