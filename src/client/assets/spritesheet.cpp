/*
 * Works out how many sprites a sheet holds and moves it through its load states. A thread let in
 * by beginLoading must end with finishLoading or abortLoading, or the sheet stays in Loading and
 * admits nobody.
 */
#include "spritesheet.h"

#include <array>

namespace {

// The sprite sizes of the 36 sprite types.
constexpr std::array<Size, 36> kSpriteSizes = {{
    {32, 32}, {32, 64}, {64, 32}, {64, 64}, {32, 96}, {32, 128}, {32, 192}, {32, 384}, {64, 96}, {64, 128}, {64, 192}, {64, 384},
    {96, 32}, {96, 64}, {96, 96}, {96, 128}, {96, 192}, {96, 384}, {128, 32}, {128, 64}, {128, 96}, {128, 128}, {128, 192}, {128, 384},
    {192, 32}, {192, 64}, {192, 96}, {192, 128}, {192, 192}, {192, 384}, {384, 32}, {384, 64}, {384, 96}, {384, 128}, {384, 192},
    {384, 384},
}};

}

SpriteSheet::SpriteSheet(int firstId, int lastId, int spriteType, std::string file)
    : m_firstId(firstId), m_lastId(lastId), m_spriteType(spriteType), m_file(std::move(file))
{}

Size SpriteSheet::spriteSizeOf(int spriteType)
{
    if (spriteType < 0 || static_cast<size_t>(spriteType) >= kSpriteSizes.size())
        return kSpriteSizes[0];
    return kSpriteSizes[static_cast<size_t>(spriteType)];
}

int SpriteSheet::getCapacity() const
{
    const Size size = getSpriteSize();
    // Whole columns times whole rows: 64 x 32 sprites give 6 * 12 = 72.
    return (kSize / size.width) * (kSize / size.height);
}

bool SpriteSheet::beginLoading()
{
    int32_t expected = NotLoaded;
    // Succeeds from NotLoaded alone, so a Failed sheet is refused until abortLoading puts it back.
    return m_loadState.compare_exchange_strong(expected, Loading, std::memory_order_acq_rel);
}

void SpriteSheet::finishLoading(std::unique_ptr<uint8_t[]> pixels)
{
    m_pixels = std::move(pixels);
    m_loadState.store(Loaded, std::memory_order_release);
}

void SpriteSheet::abortLoading(LoadState state)
{
    m_loadState.store(state, std::memory_order_release);
}
