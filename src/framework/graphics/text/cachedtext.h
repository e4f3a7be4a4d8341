#pragma once

#include "bitmapfont.h"

#include <framework/core/const.h>
#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>

#include <string>
#include <string_view>
#include <vector>

// A text drawn every frame at a place that rarely changes (creature names,
// speech on the map, texts of game widgets). It keeps the layout of its text
// and the glyph quads built for the last rectangle, so that a frame costs one
// draw-pool entry (one per colour) as long as the text, font, alignment,
// rectangle and the font texture's place in the atlas stay the same.
//
// Owned by one object and drawn by the task that records that object's
// pool; the owner changes it between recordings. It takes no lock.
class CachedText
{
public:
    CachedText();
    // A copy builds quads of its own: the buffers are never shared.
    CachedText(const CachedText& other);
    CachedText& operator=(const CachedText& other);

    // Each lays the text out again when the value changed.
    void setText(std::string_view text);
    void setFont(const BitmapFontPtr& font);
    void setAlign(Fw::AlignmentFlag align);
    // Empty colours draw the text in the colour given to draw.
    void setColors(const TextColors& colors);

    void update();
    void draw(const Rect& rect, const Color& color);

    const std::string& getText() const { return m_text; }
    const BitmapFontPtr& getFont() const { return m_font; }
    Fw::AlignmentFlag getAlign() const { return m_align; }
    const TextColors& getColors() const { return m_colors; }
    // (-1, -1) until a layout ran with a font.
    const Size& getTextSize() const { return m_textSize; }

private:
    void rebuildCoords();

    std::string m_text;
    BitmapFontPtr m_font;
    Fw::AlignmentFlag m_align = Fw::AlignCenter;
    std::vector<Point> m_glyphsPositions;
    Size m_textSize;
    // What the quads were built for; an invalid rectangle means "build again".
    Rect m_cachedRect;
    const AtlasRegion* m_cachedAtlasRegion = nullptr;
    CoordsBufferPtr m_coordsBuffer;
    TextColors m_colors;
    ColoredTextCoords m_colorCoordsBuffers;
};
