/*
 * Loads fonts from descriptors or TrueType files and registers them in one list searched by name.
 * Both ways remove a font of the same name before adding the new one, which keeps names unique.
 * The two defaults are separate shared references beside the list, so removing a font from the
 * list does not change them. Loading errors are caught and logged here, and callers see just false
 * or an empty name.
 */
#include "fontmanager.h"

#include "bitmapfontdescriptor.h"
#include "ttfloader.h"
#include <framework/graphics/gl/texturemanager.h>
#include <framework/graphics/image/image.h>

#include <framework/core/color.h>
#include <framework/core/logger.h>
#include <framework/resources/resourcemanager.h>
#include <framework/resources/zbmldocument.h>

#include <algorithm>
#include <exception>

namespace {

// The extensions are looked for anywhere in the name, in lower case, and the descriptor's
// extension wins: "a.ttf.zbfont" is a descriptor.
bool isTrueTypeFile(std::string_view file)
{
    const bool namesTrueType = file.find(".ttf") != std::string_view::npos || file.find(".otf") != std::string_view::npos;
    return namesTrueType && file.find(".zbfont") == std::string_view::npos;
}

}

// The size matters to TrueType files alone; a descriptor brings its own glyph size.
bool FontManager::importFont(const std::string& file, int size)
{
    if (isTrueTypeFile(file))
        return !loadTTFFont(file, size, 0, Color::black).empty();
    return importDescriptor(file);
}

bool FontManager::importDescriptor(const std::string& file)
{
    const std::string path = g_resources.guessFilePath(file, "zbfont");
    try {
        const ZBMLDocumentPtr document = ZBMLDocument::parseFile(path, {});
        const ZBMLNodePtr fontNode = document->at("Font");
        // NOTE: the old font goes as soon as the name is known: a descriptor
        // that fails after that leaves no font of its name, and lookups of it
        // fall back to the default font.
        removeFont(fontNode->at("name")->value<std::string>());
        const BitmapFontDescriptor descriptor = BitmapFontDescriptor::read(*fontNode);

        const TexturePtr texture = g_textures.getTexture(descriptor.texture);
        ImagePtr glyphImage;
        // The image serves to measure glyph widths, so a fixed width spares loading it.
        if (texture && !descriptor.fixedGlyphWidth)
            glyphImage = Image::load(descriptor.texture);
        const BitmapFontPtr font = buildBitmapFont(descriptor, texture, glyphImage.get());

        // Needs no second removal, since the font of this name went before the descriptor was
        // read.
        m_fonts.push_back(font);
        // One import sets at most one of the defaults. With none set, a first font without flags
        // becomes the general default, and a second one the widget default.
        if (!m_defaultFont || descriptor.makeDefault)
            m_defaultFont = font;
        else if (!m_defaultWidgetFont || descriptor.makeWidgetDefault)
            m_defaultWidgetFont = font;
        return true;
    } catch (const std::exception& e) {
        g_logger.error("Unable to load font from file '{}': {}", path, e.what());
        return false;
    }
}

std::string FontManager::loadTTFFont(const std::string& file, int size, int strokeWidth, const Color& strokeColor)
{
    try {
        // The font is loaded before the list is touched, so a failure here leaves an older font of
        // the same name registered.
        const BitmapFontPtr font = TTFLoader::load(file, size, strokeWidth, strokeColor);
        if (!font) {
            g_logger.error("Failed to load TTF font: {}", file);
            return {};
        }
        addFont(font);
        // The widget default is left alone, unlike in a descriptor import.
        if (!m_defaultFont)
            m_defaultFont = font;
        return font->getName();
    } catch (const std::exception& e) {
        g_logger.error("Unable to load TTF font from file '{}': {}", file, e.what());
        return {};
    }
}

bool FontManager::fontExists(std::string_view name) const
{
    return std::ranges::any_of(m_fonts, [name](const BitmapFontPtr& font) { return font->getName() == name; });
}

BitmapFontPtr FontManager::getFont(std::string_view name) const
{
    const auto found = std::ranges::find_if(m_fonts, [name](const BitmapFontPtr& font) { return font->getName() == name; });
    if (found != m_fonts.end())
        return *found;
    g_logger.error("font '{}' not found", name);
    return m_defaultFont;
}

// With the defaults gone too, the next font imported becomes the default again.
void FontManager::clearFonts()
{
    m_fonts.clear();
    m_defaultFont.reset();
    m_defaultWidgetFont.reset();
}

// Drops just the list's reference. A default font removed here stays alive and remains the default
// until another is set.
void FontManager::removeFont(std::string_view name)
{
    std::erase_if(m_fonts, [name](const BitmapFontPtr& font) { return font->getName() == name; });
}

void FontManager::addFont(const BitmapFontPtr& font)
{
    removeFont(font->getName());
    m_fonts.push_back(font);
}
