/*
 * Finds the sheet that holds a sprite id, decodes it on first use and copies single sprites out of
 * its pixels. Requests go through getSheetBySpriteId and loadSpriteSheet, where the sheet's load
 * state decides which thread decodes; the PNG exports take the same path. The path prefix and the
 * sheet list must be set before sprites are asked for.
 */
#include "spriteappearances.h"

#include "declarations.h"
#include "spritesheetdecoder.h"

#include <framework/core/logger.h>
#include <framework/graphics/image/image.h>
#include <framework/resources/resourcemanager.h>

#include <cstring>
#include <exception>
#include <utility>

void SpriteAppearances::unload()
{
    m_spritesCount = 0;
    m_sheets.clear();
}

void SpriteAppearances::replaceSheets(std::vector<SpriteSheetPtr> sheets, int spritesCount, std::string path)
{
    m_sheets = std::move(sheets);
    m_spritesCount = spritesCount;
    m_path = std::move(path);
}

SpriteSheetPtr SpriteAppearances::getSheetBySpriteId(int id) const
{
    for (const SpriteSheetPtr& sheet : m_sheets) {
        if (sheet->holds(id))
            return sheet;
    }
    return nullptr;
}

// Does not wait: while another thread decodes the sheet this returns false, and getSpriteImage
// tells that from a failure by the load state.
bool SpriteAppearances::loadSpriteSheet(SpriteSheet& sheet) const
{
    if (sheet.getLoadState() == SpriteSheet::Loaded)
        return true;
    // Another thread may have finished it in the meantime.
    if (!sheet.beginLoading())
        return sheet.getLoadState() == SpriteSheet::Loaded;

    const std::string path = m_path + sheet.getFile();
    if (!g_resources.fileExists(path)) {
        // Once begun, a load must end in finishLoading or abortLoading, or the sheet would stay in
        // Loading and callers would keep being told to retry.
        sheet.abortLoading(SpriteSheet::Failed);
        return false;
    }
    try {
        const std::string bytes = g_resources.readFileContents(path);
        sheet.finishLoading(decodeSpriteSheet(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        return true;
    } catch (const std::exception& error) {
        // Back to NotLoaded, unlike the Failed of a missing file, so a read or decode error is not
        // recorded as final.
        sheet.abortLoading(SpriteSheet::NotLoaded);
        g_logger.error("Failed to load single sprite sheet '{}': {}", sheet.getFile(), error.what());
        return false;
    }
}

ImagePtr SpriteAppearances::getSpriteImage(int id, bool& busy) const
{
    if (id == 0)
        return nullptr;
    const SpriteSheetPtr sheet = getSheetBySpriteId(id);
    if (!sheet)
        return nullptr;
    if (!loadSpriteSheet(*sheet)) {
        // A loader that finished since is no reason to ask again.
        const SpriteSheet::LoadState state = sheet->getLoadState();
        if (state != SpriteSheet::Loaded) {
            busy = state == SpriteSheet::Loading;
            return nullptr;
        }
    }

    const Size size = sheet->getSpriteSize();
    const int offset = id - sheet->getFirstId();
    const int columns = SpriteSheet::kSize / size.width;
    const int capacity = sheet->getCapacity();
    if (offset >= capacity) {
        g_logger.error("Sprite id {} is out of bounds for sheet {} (offset {}, max {})", id, sheet->getFile(), offset, capacity);
        return nullptr;
    }

    // Sprites lie row by row: with 12 columns, offset 14 is row 1, column 2. The start address
    // skips whole rows of sprites, each size.height sheet lines high, then the sprites to the
    // left, at 4 bytes a pixel.
    const int row = offset / columns;
    const int column = offset % columns;
    auto image = std::make_shared<Image>(size);
    const size_t rowBytes = static_cast<size_t>(size.width) * 4;
    const uint8_t* from = sheet->getPixels() + (static_cast<size_t>(row) * size.height * SpriteSheet::kSize + static_cast<size_t>(column) * size.width) * 4;
    uint8_t* to = image->getPixelData();
    uint32_t clearPixels = 0;
    for (int y = 0; y < size.height; ++y) {
        std::memcpy(to, from, rowBytes);
        // Counting stops just past the limit, since the exact number of clear pixels does not
        // matter beyond it.
        for (size_t alpha = 3; alpha < rowBytes && clearPixels <= kOpaqueSpriteClearPixels; alpha += 4)
            clearPixels += to[alpha] == 0;
        from += size_t{SpriteSheet::kSize} * 4;
        to += rowBytes;
    }
    image->setTransparentPixel(clearPixels > kOpaqueSpriteClearPixels);
    return image;
}

void SpriteAppearances::saveSpriteToFile(int id, const std::string& file) const
{
    bool busy = false;
    if (const ImagePtr image = getSpriteImage(id, busy))
        image->savePNG(file);
}

void SpriteAppearances::saveSheetToFileBySprite(int id, const std::string& file) const
{
    if (id == 0)
        return;
    const SpriteSheetPtr sheet = getSheetBySpriteId(id);
    // Also writes nothing while another thread is still decoding the sheet.
    if (!sheet || !loadSpriteSheet(*sheet))
        return;
    const Image image(Size(SpriteSheet::kSize, SpriteSheet::kSize), 4, sheet->getPixels());
    image.savePNG(file);
}
