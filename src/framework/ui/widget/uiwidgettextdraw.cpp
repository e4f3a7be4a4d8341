// Drawing a widget's text from glyph quads built once per screen rect: a
// steady text costs one buffer draw a frame (one per colour).

#include "uiwidget.h"

#include <framework/ui/text/eventlistenernames.h>

#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/texturedrawtarget.h>
#include <framework/graphics/text/bitmapfont.h>

void UIWidget::drawText(const Rect& screenRect)
{
    if (m_drawText.empty() || m_color.a() == 0 || !m_font || !g_textureDrawTarget)
        return;
    const TexturePtr& texture = m_font->getTexture();
    if (!texture)
        return;

    // Glyph sources are atlas coordinates while the font texture lies there.
    // NOTE: a move in the atlas only invalidates the quads; the layout does
    // not depend on it, and this runs on the recording task.
    const AtlasRegion* region = g_textureDrawTarget->getAtlasRegion(*texture);
    if (region != m_textAtlasRegion) {
        m_textAtlasRegion = region;
        m_textCachedScreenRect = Rect();
    }
    if (screenRect != m_textCachedScreenRect) {
        m_textCachedScreenRect = screenRect;
        rebuildTextCoords(screenRect);
    }

    DrawPool* const pool = g_drawPool.getCurrentPool();
    const bool scaled = m_fontScale != 1.0f;
    if (pool) {
        if (scaled)
            pool->setScaleFactor(m_fontScale);
        pool->setDrawOrder(m_textDrawOrder);
    }
    if (m_wrappedColorSpans.empty() || m_colorCoords.empty()) {
        g_textureDrawTarget->addTexturedCoordsBuffer(texture, m_textCoords, m_color);
    } else {
        for (const auto& [color, coords] : m_colorCoords)
            g_textureDrawTarget->addTexturedCoordsBuffer(texture, coords, color);
    }
    if (pool) {
        pool->setDrawOrder(DrawOrder::First);
        if (scaled)
            pool->setScaleFactor(1.0f);
    }

    // Built in unscaled screen pixels.
    if (m_underlineCoords && m_underlineCoords->getVertexCount() > 0)
        g_textureDrawTarget->addTexturedCoordsBuffer(nullptr, m_underlineCoords, m_color);
}

void UIWidget::rebuildTextCoords(const Rect& screenRect)
{
    // The pool scales the quads, so they are laid at unscaled size.
    Rect textRect = screenRect;
    Point offset = m_textOffset;
    if (m_fontScale != 1.0f) {
        const auto unscale = [this](int value) { return static_cast<int>(static_cast<float>(value) / m_fontScale); };
        textRect = Rect(Point(unscale(screenRect.x1), unscale(screenRect.y1)), Point(unscale(screenRect.x2), unscale(screenRect.y2)));
        offset = Point(unscale(offset.x), unscale(offset.y));
    }
    textRect.translate(offset);

    if (hasEventListener(WidgetEvent::TextClick | WidgetEvent::TextHover))
        updateTextCharRects();
    if (m_wrappedColorSpans.empty()) {
        m_font->fillTextCoords(*m_textCoords, m_drawText, m_textSize, m_textAlign, textRect, m_glyphsPositions);
    } else {
        m_colorCoords.clear();
        m_font->fillTextColorCoords(m_colorCoords, m_drawText, m_wrappedColorSpans, m_textSize, m_textAlign, textRect, m_glyphsPositions);
    }
}
