/*
 * Sizes and opens a square frame buffer on construction, then hands it back to the pool through
 * release().
 */
#include "thingframepass.h"

#include <framework/core/size.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>

namespace {

constexpr uint8_t kMirrorLeftRight = 1;
constexpr uint8_t kUpsideDown = 2;

int scaledOffset(int displacement, float poolScale)
{
    return static_cast<int>(static_cast<float>(displacement) * poolScale);
}

} // namespace

// Taking the larger size keeps the corner from going negative. With sprites of 32, an exact size
// of 64, a displacement of 8 and a pool scale of 1, the draw point is 40 on that axis.
ThingFramePass::ThingFramePass(DrawPool& pool, int exactSize, const Point& displacement)
    : m_pool(pool), m_side(std::max<int>(g_gameConfig.getSpriteSize(), exactSize))
{
    const int corner = m_side - g_gameConfig.getSpriteSize();
    const float poolScale = pool.getScaleFactor();
    m_drawPoint = Point(corner + scaledOffset(displacement.x, poolScale), corner + scaledOffset(displacement.y, poolScale));
    m_pool.bindFrameBuffer(Size(m_side, m_side));
}

void ThingFramePass::release(const Rect& dest, uint8_t flip)
{
    const bool mirrored = flip == kMirrorLeftRight || flip == kUpsideDown;
    m_pool.releaseFrameBuffer(dest, mirrored ? flip : 0);
}
