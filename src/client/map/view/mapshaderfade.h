#pragma once

#include <framework/core/point.h>
#include <framework/core/position.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/core/spinlock.h>
#include <framework/graphics/gl/declarations.h>

#include <cstdint>

// The shader a map view draws its frame buffer with, and the cross-fade
// when it changes: the old shader dims over the fade-out time, then the new
// one brightens over the fade-in time. A null shader draws plainly.
//
// Threads: request() and beginDraw() run on the main thread (the first as
// the event the view posts), the getters on any thread.
class MapShaderFade
{
public:
    // A new program (nothing for the current one): at once without a
    // fade-out or without a current shader, else after the fade-out.
    void request(const PainterShaderProgramPtr& program, float fadeIn, float fadeOut, int64_t now, const Position& camera);
    // The opacity of this frame's drawing; ends a fade-out that is over.
    float beginDraw(int64_t now);

    PainterShaderProgramPtr getCurrent() const;
    PainterShaderProgramPtr getNext() const;
    bool isSwitching() const;
    Position getStartPosition() const;

private:
    mutable SpinLock m_lock;
    PainterShaderProgramPtr m_current;
    PainterShaderProgramPtr m_next;
    bool m_switchDone = true;
    int64_t m_switchTime = 0;
    float m_fadeIn = 0.0f;
    float m_fadeOut = 0.0f;
    Position m_startPosition;
};

// The values of the map shaders' uniforms for one frame.
struct MapShaderUniforms
{
    PointF mapCenterCoord;
    PointF mapGlobalCoord;
    PointF walkOffset;
    float mapZoom = 1.0f;

    // From the source rectangle drawn, the frame buffer's size, the tile
    // size, the camera and the position the shader started at.
    static MapShaderUniforms of(const Rect& source, const Size& frameSize, uint16_t tileSize, const Position& camera,
        const Position& start, const Size& drawDimension, const Point& virtualCenter, float zoom);
};
