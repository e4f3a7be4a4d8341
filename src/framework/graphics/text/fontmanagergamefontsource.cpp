/*
 * Forwards the game configuration's font requests to the font manager.
 */
#include "fontmanagergamefontsource.h"

#include "fontmanager.h"

std::string FontManagerGameFontSource::loadTTFFont(const std::string& file, int size, int strokeWidth, const Color& strokeColor)
{
    return m_fonts.loadTTFFont(file, size, strokeWidth, strokeColor);
}

GameFontSource::Font FontManagerGameFontSource::getFont(const std::string& name)
{
    BitmapFontPtr font = m_fonts.getFont(name);
    // Taken from the font before it is moved away. After a fallback it names the default font, not
    // the requested one.
    std::string fontName = font ? font->getName() : std::string();
    return {std::move(font), std::move(fontName)};
}

void FontManagerGameFontSource::setDefaultWidgetFont(const std::shared_ptr<BitmapFont>& font)
{
    m_fonts.setDefaultWidgetFont(font);
}
