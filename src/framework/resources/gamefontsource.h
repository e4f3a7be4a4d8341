#pragma once

#include <memory>
#include <string>

class BitmapFont;
class Color;

// What the game configuration needs of the font manager, which lives in
// the graphics layer above it; installed at start-up.
class GameFontSource
{
public:
    struct Font
    {
        std::shared_ptr<BitmapFont> font;
        std::string name;
    };

    virtual ~GameFontSource() = default;

    // The new font's name, or empty when it could not be loaded.
    virtual std::string loadTTFFont(const std::string& file, int size, int strokeWidth, const Color& strokeColor) = 0;
    // The font of that name, or the default font (maybe none) in its place.
    virtual Font getFont(const std::string& name) = 0;
    // The font new widgets start with.
    virtual void setDefaultWidgetFont(const std::shared_ptr<BitmapFont>& font) = 0;
};
