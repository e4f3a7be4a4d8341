/*
 * Puts itself in place of the texture source and draw target of g_particles and keeps the former
 * ones to put back. Its textures are FakeTexture records, whose shared pointers are cast to
 * texture handles; a handle keeps its record alive but must not be used as a real Texture.
 * recordOf turns a handle back into its record, where preparations and animation steps are
 * counted, while draws gather in one list in call order.
 */
#include "particlegraphicsrecorder.h"

#include <framework/graphics/particles/particlemanager.h>

#include <stdexcept>

ParticleGraphicsRecorder::ParticleGraphicsRecorder()
    : m_programTextureSource(g_particles.getTextureSource()), m_programDrawTarget(g_particles.getDrawTarget())
{
    // The initialiser list has already read the former source and target; once these calls are
    // made they could no longer be asked for.
    g_particles.setTextureSource(this);
    g_particles.setDrawTarget(this);
}

ParticleGraphicsRecorder::~ParticleGraphicsRecorder()
{
    // Comes before the source is put back, so that no effect is left holding this recorder's
    // handles when the program's source, which would take them for real textures, returns.
    g_particles.terminate();
    g_particles.setTextureSource(m_programTextureSource);
    g_particles.setDrawTarget(m_programDrawTarget);
}

// Adding a file again replaces its record, with counters at zero; handles given out before keep
// the old one. The frames of an animated texture are records without frames of their own, so they
// count as still.
void ParticleGraphicsRecorder::addTexture(const std::string& file, const Size& size, TextureKind kind)
{
    auto texture = std::make_shared<FakeTexture>(FakeTexture{file, size, {}});
    if (kind == TextureKind::Animated) {
        for (int frame = 0; frame < 3; ++frame)
            texture->frames.push_back(std::make_shared<FakeTexture>(FakeTexture{file + "#" + std::to_string(frame), size, {}}));
    }
    m_textures[file] = std::move(texture);
}

std::string ParticleGraphicsRecorder::fileOf(const TexturePtr& texture) const
{
    return texture ? recordOf(texture)->file : std::string();
}

// Throws for a file that was not added. Frames are not in the map, so preparing frame "a.png#1"
// does not show in the count of "a.png".
int ParticleGraphicsRecorder::preparationsOf(const std::string& file) const
{
    return recordOf(file).preparations;
}

int ParticleGraphicsRecorder::animationUpdatesOf(const std::string& file) const
{
    return recordOf(file).animationUpdates;
}

TexturePtr ParticleGraphicsRecorder::getTexture(const std::string& file)
{
    const auto found = m_textures.find(file);
    // An unknown file gives a null handle here, unlike the lookup by name behind the counters,
    // which throws.
    return found != m_textures.end() ? handleOf(found->second) : nullptr;
}

AnimatedTexturePtr ParticleGraphicsRecorder::asAnimatedTexture(const TexturePtr& texture)
{
    // Having frames is what makes a record animated. The handle must not be null, as the record is
    // read at once.
    if (recordOf(texture)->frames.empty())
        return nullptr;
    // Shares ownership with the given handle and holds the same address under another type, so
    // recordOf finds the same record from either.
    return AnimatedTexturePtr(texture, reinterpret_cast<AnimatedTexture*>(texture.get()));
}

void ParticleGraphicsRecorder::prepareForDrawing(const TexturePtr& texture)
{
    ++recordOf(texture)->preparations;
}

void ParticleGraphicsRecorder::updateAnimation(const AnimatedTexturePtr& texture)
{
    FakeTexture& record = *recordOf(texture);
    ++record.animationUpdates;
    // Goes round the frames: 0, 1, 2, then 0 again. The remainder needs at least one frame, which
    // asAnimatedTexture ensures by giving handles only to records that have some.
    record.currentFrame = (record.currentFrame + 1) % record.frames.size();
}

TexturePtr ParticleGraphicsRecorder::getCurrentFrame(const AnimatedTexturePtr& texture)
{
    const FakeTexture& record = *recordOf(texture);
    return handleOf(record.frames[record.currentFrame]);
}

Size ParticleGraphicsRecorder::getSize(const TexturePtr& texture)
{
    return recordOf(texture)->size;
}

void ParticleGraphicsRecorder::addFilledRect(const Rect& dest, const Color& color)
{
    // Takes the empty texture name as the mark of a filled rectangle; source and composition mode
    // get fixed values so that draws compare equal.
    m_draws.push_back({dest, color, {}, Rect(), CompositionMode::Normal});
}

void ParticleGraphicsRecorder::addTexturedRect(
    const Rect& dest, const TexturePtr& texture, const Rect& src, const Color& color, CompositionMode compositionMode)
{
    m_draws.push_back({dest, color, fileOf(texture), src, compositionMode});
}

void ParticleGraphicsRecorder::repaintForeground()
{
    ++m_repaints;
}

TexturePtr ParticleGraphicsRecorder::handleOf(const std::shared_ptr<FakeTexture>& texture)
{
    // Ownership stays with the record's own control block, so the last handle to go deletes a
    // FakeTexture, not a Texture.
    return TexturePtr(texture, reinterpret_cast<Texture*>(texture.get()));
}

ParticleGraphicsRecorder::FakeTexture* ParticleGraphicsRecorder::recordOf(const TexturePtr& texture)
{
    return reinterpret_cast<FakeTexture*>(texture.get());
}

ParticleGraphicsRecorder::FakeTexture* ParticleGraphicsRecorder::recordOf(const AnimatedTexturePtr& texture)
{
    return reinterpret_cast<FakeTexture*>(texture.get());
}

const ParticleGraphicsRecorder::FakeTexture& ParticleGraphicsRecorder::recordOf(const std::string& file) const
{
    const auto found = m_textures.find(file);
    if (found == m_textures.end())
        throw std::out_of_range("no texture of the file " + file);
    return *found->second;
}
