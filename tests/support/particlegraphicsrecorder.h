#pragma once

#include <framework/core/color.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/graphics/gl/compositionmode.h>
#include <framework/graphics/particles/particledrawtarget.h>
#include <framework/graphics/particles/particletexturesource.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Stands in for the textures and the draw pool behind particles: installed
// into g_particles for its lifetime (the program's own come back at its
// end), it hands out textures for the files it
// was told of and records every draw. At its end g_particles forgets all its
// effects and types.
//
// NOTE: its textures are handles to records of its own, never real
// Texture objects; particles only pass them back here.
class ParticleGraphicsRecorder : public ParticleTextureSource, public ParticleDrawTarget
{
public:
    enum class TextureKind {
        Still,
        // Of three frames, named "<file>#0" to "<file>#2".
        Animated,
    };

    struct Draw
    {
        Rect dest;
        Color color;
        // The texture's file (a frame's name for an animated one); empty for
        // a filled rectangle.
        std::string texture;
        Rect src;
        CompositionMode compositionMode = CompositionMode::Normal;

        bool operator==(const Draw&) const = default;
    };

    ParticleGraphicsRecorder();
    ~ParticleGraphicsRecorder() override;
    ParticleGraphicsRecorder(const ParticleGraphicsRecorder&) = delete;
    ParticleGraphicsRecorder& operator=(const ParticleGraphicsRecorder&) = delete;

    void addTexture(const std::string& file, const Size& size, TextureKind kind = TextureKind::Still);
    // The file a texture handle stands for; empty for none.
    std::string fileOf(const TexturePtr& texture) const;
    int preparationsOf(const std::string& file) const;
    int animationUpdatesOf(const std::string& file) const;

    const std::vector<Draw>& draws() const { return m_draws; }
    void clearDraws() { m_draws.clear(); }
    int repaints() const { return m_repaints; }

    TexturePtr getTexture(const std::string& file) override;
    AnimatedTexturePtr asAnimatedTexture(const TexturePtr& texture) override;
    void prepareForDrawing(const TexturePtr& texture) override;
    void updateAnimation(const AnimatedTexturePtr& texture) override;
    TexturePtr getCurrentFrame(const AnimatedTexturePtr& texture) override;
    Size getSize(const TexturePtr& texture) override;

    void addFilledRect(const Rect& dest, const Color& color) override;
    void addTexturedRect(
        const Rect& dest, const TexturePtr& texture, const Rect& src, const Color& color, CompositionMode compositionMode) override;
    void repaintForeground() override;

private:
    struct FakeTexture
    {
        std::string file;
        Size size;
        std::vector<std::shared_ptr<FakeTexture>> frames;
        size_t currentFrame = 0;
        int preparations = 0;
        int animationUpdates = 0;
    };

    static TexturePtr handleOf(const std::shared_ptr<FakeTexture>& texture);
    static FakeTexture* recordOf(const TexturePtr& texture);
    static FakeTexture* recordOf(const AnimatedTexturePtr& texture);
    const FakeTexture& recordOf(const std::string& file) const;

    ParticleTextureSource* m_programTextureSource;
    ParticleDrawTarget* m_programDrawTarget;
    std::map<std::string, std::shared_ptr<FakeTexture>> m_textures;
    std::vector<Draw> m_draws;
    int m_repaints = 0;
};
