/*
 * Loads one sprite into a texture when its id is set and draws that texture from then on, so
 * drawing never reads the sprite file. Setting and clearing require a loaded file; otherwise the
 * previous state stays.
 */
#include "uisprite.h"

#include <client/assets/spritemanager.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/texture.h>
#include <framework/resources/zbmlnode.h>

#include <thread>

namespace {

constexpr int kHighestSpriteId = 65535;
// A drawing task may be reading the sprite file through the same stream.
constexpr int kBusyStreamTries = 100;

ImagePtr spriteImage(uint32_t id)
{
    // Only a busy stream is retried. A null image from a stream that was not busy is returned at
    // once as the final answer.
    for (int attempt = 0; attempt < kBusyStreamTries; ++attempt) {
        bool busy = false;
        ImagePtr image = g_sprites.getSpriteImage(id, busy);
        if (!busy)
            return image;
        std::this_thread::yield();
    }
    return nullptr;
}

} // namespace

void UISprite::setSpriteId(int id)
{
    if (!g_sprites.isLoaded())
        return;
    // NOTE: not cut to the low 16 bits, which would show another sprite.
    m_spriteId = id >= 0 && id <= kHighestSpriteId ? static_cast<uint16_t>(id) : 0;
    // Dropped before loading, so a failed load shows nothing instead of the old sprite. The new id
    // is kept even then, and hasSprite() tells the two cases apart.
    m_spriteTexture.reset();
    if (m_spriteId == 0)
        return;
    if (const ImagePtr image = spriteImage(m_spriteId)) {
        m_spriteTexture = std::make_shared<Texture>(image, MipmapChain::None);
        m_spriteTexture->setInAtlas();
    }
}

void UISprite::clearSprite()
{
    if (!g_sprites.isLoaded())
        return;
    m_spriteId = 0;
    m_spriteTexture.reset();
}

void UISprite::drawSelf(DrawPoolType pool)
{
    if (pool != DrawPoolType::ForegroundUI || !g_drawPool.getCurrentPool())
        return;
    drawBeneathContent();
    // The source rectangle is the whole texture; the padding rectangle sets the drawn size.
    if (m_spriteVisible && m_spriteTexture)
        g_drawPool.addTexturedRect(getPaddingRect(), m_spriteTexture, Rect(Point(0, 0), m_spriteTexture->getSize()), m_spriteColor);
    drawAboveContent();
}

void UISprite::applyCustomStyle(const ZBMLNodePtr& styleNode)
{
    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (node->isNull())
            continue;
        const std::string_view tag = node->tag();
        if (tag == "sprite-id")
            setSpriteId(node->value<int>());
        else if (tag == "sprite-visible")
            m_spriteVisible = node->value<bool>();
        else if (tag == "sprite-color")
            m_spriteColor = node->value<Color>();
    }
}
