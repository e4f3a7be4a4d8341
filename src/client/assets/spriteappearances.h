#pragma once

#include "spritesheet.h"

#include <framework/graphics/image/declarations.h>

#include <cstdint>
#include <string>
#include <vector>

// The sprite sheets of the appearances catalog (g_spriteAppearances): the
// catalog loader lists them here, and a sheet is decoded the first time one
// of its sprites is asked for, then cut into single sprites on request.
//
// Threads: sprites are asked for by the drawing threads and the texture
// builders; the first to ask for a sheet decodes it while the others get
// none with `busy` set and ask again later. The list itself changes only on
// the logic thread (the catalog loader, unload), while nobody asks.
class SpriteAppearances
{
public:
    void addSpriteSheet(SpriteSheetPtr sheet) { m_sheets.push_back(std::move(sheet)); }
    void reserveSheets(size_t count) { m_sheets.reserve(count); }
    // Everything at once, for a catalog load that succeeded.
    void replaceSheets(std::vector<SpriteSheetPtr> sheets, int spritesCount, std::string path);
    // No sheets, a sprite count of 0.
    void unload();
    void setSpritesCount(int count) { m_spritesCount = count; }
    int getSpritesCount() const { return m_spritesCount; }
    // The prefix of the sheets' file paths (no separator is added).
    void setPath(std::string path) { m_path = std::move(path); }
    const std::string& getPath() const { return m_path; }
    const std::vector<SpriteSheetPtr>& getSheets() const { return m_sheets; }

    // The first sheet whose range holds the id, or null.
    SpriteSheetPtr getSheetBySpriteId(int id) const;
    // True when the sheet's pixels are there, decoding them first if need be.
    bool loadSpriteSheet(SpriteSheet& sheet) const;
    // The sprite as an RGBA image; none with `busy` set while another
    // thread decodes its sheet.
    ImagePtr getSpriteImage(int id, bool& busy) const;

    // A sprite, or its whole sheet, as a PNG file of the write directory;
    // nothing when there is none.
    void saveSpriteToFile(int id, const std::string& file) const;
    void saveSheetToFileBySprite(int id, const std::string& file) const;

private:
    int m_spritesCount = 0;
    std::vector<SpriteSheetPtr> m_sheets;
    std::string m_path;
};

extern SpriteAppearances g_spriteAppearances;
