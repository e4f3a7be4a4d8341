/*
 * Lets the game configuration load and look up fonts through an interface, while a font manager
 * does the work and keeps the fonts.
 */
#pragma once

#include <framework/resources/gamefontsource.h>

class FontManager;

// The game configuration's fonts, from a font manager.
class FontManagerGameFontSource final : public GameFontSource
{
public:
    explicit FontManagerGameFontSource(FontManager& fonts) : m_fonts(fonts) {}

    std::string loadTTFFont(const std::string& file, int size, int strokeWidth, const Color& strokeColor) override;
    Font getFont(const std::string& name) override;
    void setDefaultWidgetFont(const std::shared_ptr<BitmapFont>& font) override;

private:
    // Not owned; the manager must outlive this object.
    FontManager& m_fonts;
};
