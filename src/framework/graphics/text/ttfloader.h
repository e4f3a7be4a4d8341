#pragma once

#include "bitmapfont.h"

#include <string>

class Color;

// Turns TrueType and OpenType files into bitmap fonts: the glyphs of the
// byte values 32 to 255 (Latin-1) are rasterised at one pixel size, with an
// optional stroke, into one texture of 16 x 16 cells, so that the text
// layout treats the font like any other.
//
// The FreeType library is process-wide: the graphics context initialises
// it, the application releases it after the fonts are cleared. Loads run on
// the logic thread; a load before init() or after terminate() fails.
class TTFLoader
{
public:
    TTFLoader() = delete;

    static void init();
    static void terminate();
    static bool isInitialized();

    // The font, or null with the failure logged. A stroke width of 0 or less
    // means no stroke.
    static BitmapFontPtr load(const std::string& file, int pixelSize, int strokeWidth, const Color& strokeColor);
    // The same from the file's bytes; `file` names the font.
    static BitmapFontPtr loadFromMemory(
        const std::string& contents, const std::string& file, int pixelSize, int strokeWidth, const Color& strokeColor);
};
