/*
 * Finds a font file, opens it with FreeType and builds a bitmap font from it. load resolves and
 * reads the file, then hands the bytes to loadFromMemory, which opens the face and sets its size
 * before rasterise runs. There, measuring decides the cell and atlas size, painting fills the
 * atlas and the source rectangles, and the glyph table goes to the font last. The loads share one
 * library handle, so init must have succeeded before them. Standard exceptions thrown during a
 * load are logged and become null.
 */
#include "ttfloader.h"

#include "ttffontname.h"
#include "ttfglyphrasterizer.h"
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>

#include <framework/core/logger.h>
#include <framework/resources/resourcemanager.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <exception>
#include <memory>
#include <optional>

namespace {

FT_Library g_freeType = nullptr;

struct FaceDeleter
{
    void operator()(FT_FaceRec_* face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

struct StrokerDeleter
{
    void operator()(FT_StrokerRec_* stroker) const { FT_Stroker_Done(stroker); }
};
using StrokerPtr = std::unique_ptr<FT_StrokerRec_, StrokerDeleter>;

// The extension is added before the search, and the first candidate that exists wins, so their
// order decides between files of the same name.
std::optional<std::string> findFontFile(const std::string& file)
{
    for (const std::string& candidate : ttfnames::candidatePaths(ttfnames::withFontExtension(file))) {
        if (g_resources.fileExists(candidate))
            return candidate;
    }
    return std::nullopt;
}

// The context's limit; before the graphics context knows it, the limit that
// holds without GL.
int maxTextureSize()
{
    const int limit = g_graphics.getMaxTextureSize();
    return limit < 0 ? Graphics::kMaxTextureSizeWithoutGl : limit;
}

// No stroker, with the failure logged, when it cannot be made: the font is
// then drawn without stroke.
StrokerPtr makeStroker(int strokeWidth)
{
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(g_freeType, &stroker) != 0) {
        g_logger.error("Failed to create FreeType stroker");
        return nullptr;
    }
    // The radius is in 1/64 pixels: a width of 2 becomes 128 and reaches 2 pixels to each side of
    // the outline.
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(strokeWidth) * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    return StrokerPtr(stroker);
}

BitmapFontPtr rasterise(FT_Face face, const std::string& file, int pixelSize, int strokeWidth, const Color& strokeColor)
{
    // Has to outlive the rasterizer, which is given just the raw pointer.
    const StrokerPtr stroker = strokeWidth > 0 ? makeStroker(strokeWidth) : nullptr;
    const TTFGlyphRasterizer rasterizer(face, stroker.get(), strokeWidth, strokeColor, maxTextureSize());

    TTFGlyphs glyphs;
    const Size largest = rasterizer.measure(glyphs);
    // The 2 spare pixels leave a gap right of and below each glyph, so smooth sampling at its edge
    // does not reach a neighbour. A largest glyph of 20 x 24 gives cells of 22 x 26 and an atlas
    // of 352 x 416.
    const Size cell(largest.width + 2, largest.height + 2);
    const auto atlas = std::make_shared<Image>(Size(TTFGlyphRasterizer::kGridCells * cell.width, TTFGlyphRasterizer::kGridCells * cell.height));
    rasterizer.paint(glyphs, cell, *atlas);

    auto font = std::make_shared<BitmapFont>(ttfnames::fontName(file, pixelSize, strokeWidth, strokeColor));
    auto texture = std::make_shared<Texture>(atlas, MipmapChain::None);
    texture->setSmooth(true);
    font->setTexture(texture);
    const FT_Size_Metrics& metrics = face->size->metrics;
    // Has to follow paint, which sets the source rectangles read here. The metrics are in 1/64
    // pixels and the shift drops the fraction, so 830 becomes 12.
    applyTTFGlyphs(*font, glyphs,
        {.ascender = static_cast<int>(metrics.ascender >> 6), .lineHeight = static_cast<int>(metrics.height >> 6), .pixelSize = pixelSize});
    return font;
}

}

void TTFLoader::init()
{
    if (g_freeType)
        return;
    if (FT_Init_FreeType(&g_freeType) != 0) {
        // Keeps isInitialized false, so a later init can try again.
        g_freeType = nullptr;
        g_logger.error("Failed to initialize FreeType library");
    }
}

void TTFLoader::terminate()
{
    if (!g_freeType)
        return;
    FT_Done_FreeType(g_freeType);
    // Makes a second call do nothing and lets init start over.
    g_freeType = nullptr;
}

bool TTFLoader::isInitialized()
{
    return g_freeType != nullptr;
}

BitmapFontPtr TTFLoader::load(const std::string& file, int pixelSize, int strokeWidth, const Color& strokeColor)
{
    if (!g_freeType) {
        g_logger.error("FreeType library not initialized. Call TTFLoader::init() first");
        return nullptr;
    }
    try {
        const std::optional<std::string> path = findFontFile(file);
        if (!path) {
            g_logger.error("TTF font file not found: {} (searched in /data/fonts/ and other locations)", file);
            return nullptr;
        }
        const std::string contents = g_resources.readFileContents(*path);
        if (contents.empty()) {
            g_logger.error("Failed to read TTF file: {}", file);
            return nullptr;
        }
        return loadFromMemory(contents, file, pixelSize, strokeWidth, strokeColor);
    } catch (const std::exception& e) {
        g_logger.error("Exception loading TTF font {}: {}", file, e.what());
        return nullptr;
    }
}

BitmapFontPtr TTFLoader::loadFromMemory(
    const std::string& contents, const std::string& file, int pixelSize, int strokeWidth, const Color& strokeColor)
{
    // Checked here as well, since callers with the bytes in hand do not pass through load.
    if (!g_freeType) {
        g_logger.error("FreeType library not initialized. Call TTFLoader::init() first");
        return nullptr;
    }
    try {
        // The face reads from the contents until it is released, below.
        FT_Face opened = nullptr;
        if (FT_New_Memory_Face(
                g_freeType, reinterpret_cast<const FT_Byte*>(contents.data()), static_cast<FT_Long>(contents.size()), 0, &opened) != 0) {
            g_logger.error("Failed to load TTF font: {}", file);
            return nullptr;
        }
        // Releases the face on each way out, exceptions included, while the contents are still
        // there.
        const FacePtr face(opened);
        // FreeType takes a size of 0 for "as wide as high"; the loader has no
        // width to give, so a size below 1 cannot be set.
        if (pixelSize < 1 || FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixelSize)) != 0) {
            g_logger.error("Failed to set font size: {}", file);
            return nullptr;
        }
        return rasterise(face.get(), file, pixelSize, strokeWidth, strokeColor);
    } catch (const TTFGlyphRasterizer::CellTooLarge& e) {
        // Caught ahead of the general handler so that a glyph too large for the atlas is logged as
        // a size problem.
        g_logger.error("Failed to set font size: {}: {}", file, e.what());
        return nullptr;
    } catch (const std::exception& e) {
        g_logger.error("Exception loading TTF font {}: {}", file, e.what());
        return nullptr;
    }
}
