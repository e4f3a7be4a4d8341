#pragma once

#include <framework/graphics/gl/texturedrawtarget.h>
#include <framework/graphics/particles/particledrawtarget.h>

// Fonts, cached texts, animated textures and particles draw into the calling
// thread's current pool of g_drawPool through this one target.
class DrawPoolDrawTarget final : public TextureDrawTarget, public ParticleDrawTarget
{
public:
    constexpr DrawPoolDrawTarget() = default;

    void addTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src, const Color& color) override;
    void addTexturedCoordsBuffer(const TexturePtr& texture, const CoordsBufferPtr& coords, const Color& color) override;
    const AtlasRegion* getAtlasRegion(const Texture& texture) const override;
    void repaint(TextureDrawTarget::Pool pool) override;

    void addFilledRect(const Rect& dest, const Color& color) override;
    void addTexturedRect(
        const Rect& dest, const TexturePtr& texture, const Rect& src, const Color& color, CompositionMode compositionMode) override;
    void repaintForeground() override;
};
