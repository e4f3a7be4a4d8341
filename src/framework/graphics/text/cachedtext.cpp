/*
 * Keeps a text's layout and its glyph quads between frames and rebuilds them on demand. Changing
 * the text, font or alignment lays the text out at once, while the quads wait for the next draw.
 * Resetting the cached rectangle is the one signal for that rebuild, so a change that affects the
 * quads has to reset it.
 */
#include "cachedtext.h"

#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/texturedrawtarget.h>

CachedText::CachedText() : m_coordsBuffer(CoordsBuffer::create()) {}

// The cached rectangle and atlas region are left at their defaults, so the copy's first draw
// builds its quads.
CachedText::CachedText(const CachedText& other)
    : m_text(other.m_text), m_font(other.m_font), m_align(other.m_align), m_glyphsPositions(other.m_glyphsPositions),
      m_textSize(other.m_textSize), m_coordsBuffer(CoordsBuffer::create()), m_colors(other.m_colors)
{}

CachedText& CachedText::operator=(const CachedText& other)
{
    if (this == &other)
        return *this;
    m_text = other.m_text;
    m_font = other.m_font;
    m_align = other.m_align;
    m_glyphsPositions = other.m_glyphsPositions;
    m_textSize = other.m_textSize;
    m_colors = other.m_colors;
    // The quads still describe the old text. The object keeps its own buffer and refills it at the
    // next draw.
    m_cachedRect = Rect();
    m_cachedAtlasRegion = nullptr;
    m_colorCoordsBuffers.clear();
    return *this;
}

void CachedText::setText(std::string_view text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void CachedText::setFont(const BitmapFontPtr& font)
{
    if (font == m_font)
        return;
    m_font = font;
    update();
}

void CachedText::setAlign(Fw::AlignmentFlag align)
{
    if (align == m_align)
        return;
    m_align = align;
    update();
}

// Colours do not move glyphs, so the layout stays and just the quads are rebuilt.
void CachedText::setColors(const TextColors& colors)
{
    m_colors = colors;
    // The quads were sorted by the old colours.
    m_cachedRect = Rect();
}

// Without a font the previous layout stays as it is; a font set later lays out the text held by
// then.
void CachedText::update()
{
    if (m_font)
        m_font->calculateGlyphsPositions(m_text, m_align, m_glyphsPositions, &m_textSize);
    m_cachedRect = Rect();
}

void CachedText::draw(const Rect& rect, const Color& color)
{
    if (!m_font || !g_textureDrawTarget || !rect.isValid())
        return;
    const TexturePtr& texture = m_font->getTexture();
    if (!texture)
        return;

    // The glyphs' source coordinates are atlas coordinates while the font
    // texture lies in the atlas.
    const AtlasRegion* region = g_textureDrawTarget->getAtlasRegion(*texture);
    if (region != m_cachedAtlasRegion) {
        m_cachedAtlasRegion = region;
        m_cachedRect = Rect();
    }
    // A reset rectangle is invalid and draw has already turned invalid ones away, so after a reset
    // this comparison finds a difference.
    if (rect.x1 != m_cachedRect.x1 || rect.y1 != m_cachedRect.y1 || rect.x2 != m_cachedRect.x2 || rect.y2 != m_cachedRect.y2) {
        // Stored first, because the rebuild takes its target from the cached rectangle.
        m_cachedRect = rect;
        rebuildCoords();
    }

    if (m_colors.empty()) {
        g_textureDrawTarget->addTexturedCoordsBuffer(texture, m_coordsBuffer, color);
        return;
    }
    // Each span brings its own colour; the one passed to draw is not used here.
    for (const auto& [spanColor, buffer] : m_colorCoordsBuffers)
        g_textureDrawTarget->addTexturedCoordsBuffer(texture, buffer, spanColor);
}

void CachedText::rebuildCoords()
{
    // Cleared in both cases, so that buffers of former colours do not linger once the text has a
    // single colour.
    m_colorCoordsBuffers.clear();
    if (m_colors.empty())
        m_font->fillTextCoords(*m_coordsBuffer, m_text, m_textSize, m_align, m_cachedRect, m_glyphsPositions);
    else
        m_font->fillTextColorCoords(m_colorCoordsBuffers, m_text, m_colors, m_textSize, m_align, m_cachedRect, m_glyphsPositions);
}
