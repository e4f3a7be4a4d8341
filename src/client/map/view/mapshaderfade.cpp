/*
 * Turns the time since a shader change into an opacity for the map's frame, dimming the old shader
 * before the new one brightens. request() records the change; beginDraw() advances it and puts the
 * waiting shader in place once the fade-out is over. A frame therefore calls beginDraw() before
 * getCurrent(), or it would draw with the shader just replaced. The uniforms are computed apart
 * from this locked state, from arguments alone.
 */
#include "mapshaderfade.h"

#include <framework/graphics/gl/paintershaderprogram.h>

#include <algorithm>
#include <mutex>

void MapShaderFade::request(const PainterShaderProgramPtr& program, float fadeIn, float fadeOut, int64_t now, const Position& camera)
{
    const std::lock_guard lock(m_lock);
    if (program == m_current)
        return;
    if (fadeOut <= 0.0f || !m_current) {
        m_current = program;
        m_next.reset();
        m_switchDone = true;
    } else {
        m_next = program;
        m_switchDone = false;
    }
    m_switchTime = now;
    m_fadeIn = fadeIn;
    m_fadeOut = fadeOut;
    // A null program keeps the old start position, which the shader fading out still needs for its
    // walk offset.
    if (program)
        m_startPosition = camera;
}

float MapShaderFade::beginDraw(int64_t now)
{
    const std::lock_guard lock(m_lock);
    float alpha = 1.0f;
    if (!m_switchDone && m_fadeOut > 0.0f) {
        // Milliseconds become seconds first: 200 ms into a 0.5 s fade-out, faded is 0.4 and the
        // opacity 0.6.
        const float faded = static_cast<float>(now - m_switchTime) * 0.001f / m_fadeOut;
        alpha = 1.0f - faded;
        if (faded > 1.0f) {
            // The new state is drawn in full unless it fades in: 1 - faded
            // would be below 0 on this one frame.
            alpha = 1.0f;
            m_current = std::move(m_next);
            m_next.reset();
            m_switchDone = true;
            // The fade-in counts from this frame, so with one the check below gives opacity 0 at
            // once.
            m_switchTime = now;
        }
    }
    if (m_switchDone && m_current && m_fadeIn > 0.0f)
        alpha = std::min(static_cast<float>(now - m_switchTime) * 0.001f / m_fadeIn, 1.0f);
    return alpha;
}

PainterShaderProgramPtr MapShaderFade::getCurrent() const
{
    const std::lock_guard lock(m_lock);
    return m_current;
}

PainterShaderProgramPtr MapShaderFade::getNext() const
{
    const std::lock_guard lock(m_lock);
    return m_next;
}

bool MapShaderFade::isSwitching() const
{
    const std::lock_guard lock(m_lock);
    return !m_switchDone;
}

Position MapShaderFade::getStartPosition() const
{
    const std::lock_guard lock(m_lock);
    return m_startPosition;
}

MapShaderUniforms MapShaderUniforms::of(const Rect& source, const Size& frameSize, uint16_t tileSize, const Position& camera,
    const Position& start, const Size& drawDimension, const Point& virtualCenter, float zoom)
{
    const auto frameWidth = static_cast<float>(frameSize.width);
    const auto frameHeight = static_cast<float>(frameSize.height);
    const auto tile = static_cast<float>(tileSize);
    // The halves are whole pixels.
    const int centerX = (source.x1 + source.x2) / 2;
    const int centerY = (source.y1 + source.y2) / 2;
    const int floorShift = static_cast<int>(camera.z) - start.z;
    MapShaderUniforms uniforms;
    uniforms.mapCenterCoord = PointF(static_cast<float>(centerX) / frameWidth, 1.0f - static_cast<float>(centerY) / frameHeight);
    uniforms.mapGlobalCoord = PointF(static_cast<float>(camera.x - drawDimension.width / 2) * tile / frameHeight,
        static_cast<float>(drawDimension.height / 2 - camera.y) * tile / frameHeight);
    uniforms.mapZoom = zoom;
    // With camera.x 5 above start.x, equal floors, a virtual centre of 0, 32-pixel tiles and a
    // 480-pixel frame, x is 160 / 480, about 0.33.
    uniforms.walkOffset = PointF(tile * static_cast<float>(virtualCenter.x + camera.x + floorShift - start.x) / frameWidth,
        -static_cast<float>(virtualCenter.y + camera.y + floorShift - start.y) * tile / frameHeight);
    return uniforms;
}
