#pragma once

#include "bitmapfont.h"

#include <string>
#include <string_view>
#include <vector>

class Color;

// Every loaded font, by name (g_fonts): bitmap fonts of ".zbfont"
// descriptors and TrueType or OpenType fonts rasterised by the TTFLoader.
// The first font registered becomes the default font, which a lookup of an
// unknown name falls back to; the widget default font is the one widgets
// start with.
//
// Used on the logic thread only. A font replaced under its name lives on in
// whoever holds it, the draw-pool recording tasks included.
class FontManager
{
public:
    static constexpr int kDefaultImportSize = 12;

    // A file whose name holds ".ttf" or ".otf" (and not ".zbfont") is a
    // TrueType font loaded at that pixel size, without stroke; any other is
    // a descriptor, ".zbfont" appended when missing. False, with the reason
    // logged, when nothing was registered.
    bool importFont(const std::string& file, int size = kDefaultImportSize);
    // The registered font's name ("<stem>_<size>[_s<width>_<rrggbbaa>]"), or
    // empty with the failure logged.
    std::string loadTTFFont(const std::string& file, int size, int strokeWidth, const Color& strokeColor);

    bool fontExists(std::string_view name) const;
    // The font of that name; the default font (maybe null), with an error
    // logged, when there is none.
    BitmapFontPtr getFont(std::string_view name) const;
    void clearFonts();

    const BitmapFontPtr& getDefaultFont() const { return m_defaultFont; }
    const BitmapFontPtr& getDefaultWidgetFont() const { return m_defaultWidgetFont; }
    void setDefaultFont(const BitmapFontPtr& font) { m_defaultFont = font; }
    void setDefaultWidgetFont(const BitmapFontPtr& font) { m_defaultWidgetFont = font; }

    const std::vector<BitmapFontPtr>& getFonts() const { return m_fonts; }

private:
    bool importDescriptor(const std::string& file);
    void removeFont(std::string_view name);
    // Appended after any font of the same name is removed.
    void addFont(const BitmapFontPtr& font);

    std::vector<BitmapFontPtr> m_fonts;
    BitmapFontPtr m_defaultFont;
    BitmapFontPtr m_defaultWidgetFont;
};

extern FontManager g_fonts;
