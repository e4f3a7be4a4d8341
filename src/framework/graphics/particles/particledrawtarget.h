#pragma once

#include "declarations.h"

#include <framework/graphics/gl/compositionmode.h>

template<typename T>
class TRect;
using Rect = TRect<int>;
class Color;

// Where particles draw: the calling thread's current draw pool, at the
// translation that the drawer of the effect set. The draw pools' owner
// installs it (ParticleManager::setDrawTarget).
class ParticleDrawTarget
{
public:
    virtual ~ParticleDrawTarget() = default;

    virtual void addFilledRect(const Rect& dest, const Color& color) = 0;
    // The composition mode holds for this one draw; the pool's own comes
    // back after it.
    virtual void addTexturedRect(
        const Rect& dest, const TexturePtr& texture, const Rect& src, const Color& color, CompositionMode compositionMode) = 0;
    // Asks for the foreground user interface to be recorded again, since
    // particles moved.
    virtual void repaintForeground() = 0;
};
