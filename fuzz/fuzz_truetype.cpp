// TrueType and OpenType files (fonts come with the data and from
// downloads): the face is opened, every Latin-1 glyph rasterised into the
// atlas, with or without stroke, and a text laid out with the font. The first
// byte picks the pixel size, the second the stroke width; the rest is the
// font file.

#include <framework/core/color.h>
#include <framework/graphics/text/bitmapfont.h>
#include <framework/graphics/text/ttfloader.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = [] {
        TTFLoader::init();
        return TTFLoader::isInitialized();
    }();
    if (!initialised || size < 2)
        return 0;
    const int pixelSize = 6 + data[0] % 32;
    const int strokeWidth = data[1] % 3;
    const std::string contents(reinterpret_cast<const char*>(data + 2), size - 2);
    const BitmapFontPtr font = TTFLoader::loadFromMemory(contents, "fuzz.ttf", pixelSize, strokeWidth, Color(255, 0, 0, 200));
    if (font)
        font->getTextSize("Ag \xc9\xff\x7f\n!");
    return 0;
}
