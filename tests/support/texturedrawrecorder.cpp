/*
 * Puts itself into g_textureDrawTarget while it lives, so that draws made through that pointer end
 * up in the lists and counters here. Each kind of draw has its own list in call order, and atlas
 * lookups answer just what placeInAtlas has set.
 */
#include "texturedrawrecorder.h"

TextureDrawRecorder::TextureDrawRecorder() : m_previous(g_textureDrawTarget)
{
    g_textureDrawTarget = this;
}

TextureDrawRecorder::~TextureDrawRecorder()
{
    // Recorders can nest, but they have to go in the reverse order of their making.
    g_textureDrawTarget = m_previous;
}

void TextureDrawRecorder::placeInAtlas(const Texture& texture, const AtlasRegion* region)
{
    if (region)
        m_atlas[&texture] = region;
    else
        m_atlas.erase(&texture);
}

void TextureDrawRecorder::clearDraws()
{
    // Atlas placements and repaint counts stay as they are.
    m_rectDraws.clear();
    m_coordsDraws.clear();
}

int TextureDrawRecorder::repaintsOf(Pool pool) const
{
    const auto found = m_repaints.find(pool);
    return found != m_repaints.end() ? found->second : 0;
}

void TextureDrawRecorder::addTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src, const Color& color)
{
    m_rectDraws.push_back({dest, texture, src, color});
}

void TextureDrawRecorder::addTexturedCoordsBuffer(const TexturePtr& texture, const CoordsBufferPtr& coords, const Color& color)
{
    m_coordsDraws.push_back({texture, coords, color});
}

const AtlasRegion* TextureDrawRecorder::getAtlasRegion(const Texture& texture) const
{
    const auto found = m_atlas.find(&texture);
    return found != m_atlas.end() ? found->second : nullptr;
}

void TextureDrawRecorder::repaint(Pool pool)
{
    ++m_repaints[pool];
}
