/*
 * Keeps one GL texture in step with its CPU-side state: size, matrix index, flag bits and hash. An
 * image's pixels arrive through uploadPending, which makes a GL name and then has uploadImage set
 * the size, send the levels and finish with wrap and filters. The flag setters record their bit
 * first and touch GL only once a name exists, directly on the main thread or else by an event
 * posted to it. Atlas regions are held as atomic pointers, which a change of smoothing clears so
 * that the texture can be placed again.
 */
#include "texture.h"

#include "atlasregion.h"
#include "glfunctions.h"
#include "graphics.h"
#include "painter.h"
#include "textureatlasmanager.h"
#include "texturematrixtable.h"
#include <framework/graphics/image/image.h>

#include <framework/core/logger.h>
#include <framework/core/stats.h>
#include <framework/core/threadindex.h>
#include <framework/events/eventdispatcher.h>

#include <algorithm>

namespace {

// Constant initialisation gives the counter its value before any dynamic initialiser runs, so a
// texture made during static start-up still gets a proper id.
constinit std::atomic<uint32_t> nextUniqueId{Texture::kFirstId};

// The card's limit; before the graphics context knows it, the limit that
// holds without GL.
int maxTextureSize()
{
    const int limit = g_graphics.getMaxTextureSize();
    return limit < 0 ? Graphics::kMaxTextureSizeWithoutGl : limit;
}

bool onMainThread()
{
    return stdext::getThreadIndex() == g_mainThreadIndex;
}

}

void deleteGlTexture(uint32_t glName)
{
    // GL may hand a deleted name out again, so the state record must not still count it as bound
    // when a new texture gets the same number.
    g_graphics.getGlState().forgetTexture(glName);
    g_gl.deleteTextures(1, &glName);
}

uint64_t Texture::hashOf(uint64_t key)
{
    // Multiplying by an odd constant and folding the high bits down are both reversible in 64
    // bits, so two different keys never get the same hash.
    uint64_t hash = key * 0xff51afd7ed558ccdull;
    return hash ^ (hash >> 33);
}

// The other constructors delegate here, so each texture takes one id and is counted once.
// m_uniqueId must stay declared before m_hash, which is computed from it.
Texture::Texture() : m_uniqueId(nextUniqueId.fetch_add(1, std::memory_order_relaxed)), m_hash(hashOf(m_uniqueId))
{
    g_stats.count(StatsCounter::TexturesCreated);
}

Texture::Texture(const Size& size) : Texture()
{
    if (!setupSize(size) || !g_graphics.hasGlContext())
        return;
    if (!onMainThread()) {
        g_logger.error("a texture of {}x{} was made off the main thread and gets no GL storage", size.width, size.height);
        return;
    }
    createTexture();
    bind();
    // The null pixel pointer reserves storage without filling it: the contents are undefined until
    // something is drawn or uploaded.
    g_gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    setupWrap();
    setupFilters();
}

Texture::Texture(const ImagePtr& image, MipmapChain mipmaps) : Texture()
{
    if (mipmaps == MipmapChain::Build)
        setFlag(kMipmapChain, true);
    m_pendingImage = image;
    if (image)
        setupSize(image->getSize());
}

Texture::~Texture()
{
    g_stats.count(StatsCounter::TexturesDestroyed);
    const uint32_t glName = getGlName();
    if (glName == 0 || !g_graphics.isInitialized())
        return;
    // The event runs after the object is gone, so it captures the name and the flag by value.
    // Graphics may shut down in between, hence the second check.
    g_mainThreadDispatcher.addEvent([glName, atlasEligible = isAtlasEligible()] {
        if (!g_graphics.isInitialized())
            return;
        // Regions are keyed by GL name, so the atlas lets go before the name is deleted and can be
        // given to another texture.
        if (atlasEligible)
            g_atlas.removeTexture(glName);
        deleteGlTexture(glName);
    });
}

void Texture::setFlag(uint16_t flag, bool on)
{
    // Atomic updates keep the other bits when threads change different flags at once. Clearing
    // kSmooth in 0x0A computes 0x0A & 0xFFFD and leaves 0x08.
    if (on)
        m_flags.fetch_or(flag, std::memory_order_relaxed);
    else
        m_flags.fetch_and(static_cast<uint16_t>(~flag), std::memory_order_relaxed);
}

bool Texture::setupSize(const Size& size)
{
    if (size == m_size)
        return true;
    const int limit = maxTextureSize();
    // The longer side decides: with a limit of 4096, a 5000 x 16 texture is refused.
    if (std::max(size.width, size.height) > limit) {
        g_logger.error("loading texture with size {}x{} failed, the maximum size allowed by the graphics card is {}x{}, to prevent "
                       "crashes the texture will be displayed as a blank texture",
            size.width, size.height, limit, limit);
        return false;
    }
    m_size = size;
    updateMatrixIndex();
    return true;
}

void Texture::updateMatrixIndex()
{
    m_matrixIndex = g_textureMatrices.indexOf(
        m_size, isUpsideDown() ? TextureMatrixTable::Orientation::UpsideDown : TextureMatrixTable::Orientation::Normal);
}

const Matrix3* Texture::getTextureMatrix() const
{
    return g_textureMatrices.get(m_matrixIndex);
}

void Texture::bind() const
{
    if (g_painter)
        g_painter->setTexture(getGlName(), getTextureMatrix());
    else
        g_graphics.getGlState().bindTexture(getGlName());
}

void Texture::createTexture()
{
    const uint32_t previous = getGlName();
    if (previous != 0 && g_graphics.isInitialized())
        deleteGlTexture(previous);
    GLuint glName = 0;
    g_gl.genTextures(1, &glName);
    m_glName.store(glName, std::memory_order_release);
    // If GL gives no name, the hash goes back to the unique id, so nameless textures do not all
    // share the hash of 0.
    m_hash.store(hashOf(glName != 0 ? glName : m_uniqueId), std::memory_order_relaxed);
}

void Texture::mirrorGlName(uint32_t glName)
{
    // Unlike createTexture, this overwrites the earlier name without deleting it, since the
    // storage belongs to another texture.
    m_glName.store(glName, std::memory_order_release);
    m_hash.store(hashOf(glName != 0 ? glName : m_uniqueId), std::memory_order_relaxed);
}

void Texture::uploadImage(Image& image, MipmapChain mipmaps)
{
    // createTexture must have run before, as an upload without a name is dropped.
    if (!setupSize(image.getSize()) || getGlName() == 0)
        return;
    GLenum format = GL_RGBA;
    if (image.getBpp() == 3) {
        format = GL_RGB;
    } else if (image.getBpp() != 4) {
        g_logger.error("cannot upload an image of {} bytes per pixel into a texture", image.getBpp());
        return;
    }

    bind();
    // Rows of 3-byte pixels do not start on the 4-byte boundaries GL expects by default.
    if (format == GL_RGB)
        g_gl.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const auto uploadLevel = [&](int level) {
        g_gl.texImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(format), image.getWidth(), image.getHeight(), 0, format, GL_UNSIGNED_BYTE,
            image.getPixelData());
    };
    uploadLevel(0);
    if (mipmaps == MipmapChain::Build) {
        // Each step halves the image that uploadLevel reads by reference: a 4 x 4 image sends 2 x
        // 2 as level 1 and 1 x 1 as level 2, then the loop ends.
        for (int level = 1; image.nextMipmap(); ++level)
            uploadLevel(level);
        setFlag(kMipmapChain, true);
    }
    // Unpack alignment belongs to the context, not the texture, so the default is put back for
    // later uploads. With it, a 5-pixel RGB row of 15 bytes would be read as 16.
    if (format == GL_RGB)
        g_gl.pixelStorei(GL_UNPACK_ALIGNMENT, 4);

    setupWrap();
    setupFilters();
}

void Texture::setupFilters()
{
    if (getGlName() == 0)
        return;
    // Magnification has no mipmap variants in GL, so this flag changes only the minifying filter.
    const bool mipmaps = hasHardwareMipmaps();
    GLint minFilter = 0;
    GLint magFilter = 0;
    if (isSmooth()) {
        minFilter = mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        magFilter = GL_LINEAR;
    } else {
        minFilter = mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
        magFilter = GL_NEAREST;
    }
    bind();
    g_gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    g_gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
}

void Texture::setupWrap()
{
    if (getGlName() == 0)
        return;
    const GLint wrap = isRepeat() ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    bind();
    g_gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    g_gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void Texture::uploadPending()
{
    // Without a GL context the image stays pending, and a later call can still upload it.
    if (!m_pendingImage || !g_graphics.hasGlContext())
        return;
    createTexture();
    uploadImage(*m_pendingImage, hasMipmapChain() ? MipmapChain::Build : MipmapChain::None);
    m_pendingImage.reset();
}

void Texture::buildHardwareMipmaps()
{
    if (hasHardwareMipmaps())
        return;
    setFlag(kHardwareMipmaps, true);
    if (getGlName() == 0)
        return;
    // The flag is already set, so this picks a mipmap filter. It also leaves the texture bound,
    // which generateMipmap relies on.
    setupFilters();
    g_gl.generateMipmap(GL_TEXTURE_2D);
}

void Texture::setSmooth(bool smooth)
{
    if (smooth == isSmooth())
        return;
    setFlag(kSmooth, smooth);
    // Without GL storage the filters are sent with the upload.
    if (getGlName() == 0)
        return;
    // The posted event reads the flags when it runs, so after several quick switches the last one
    // wins. shared_from_this throws unless a shared pointer already owns the texture.
    if (onMainThread())
        applySmoothing();
    else
        g_mainThreadDispatcher.addEvent([self = shared_from_this()] { self->applySmoothing(); });
}

void Texture::applySmoothing()
{
    // An atlas copies the texture into a layer of the filter it was placed
    // for; with another filter it must be placed again.
    if (isAtlasEligible())
        releaseAtlasRegions();
    // Sent in the atlas case too: a texture the atlas does not take is drawn
    // from its own GL texture.
    setupFilters();
}

void Texture::releaseAtlasRegions()
{
    // The atlas marks the region not ready before the pointers are cleared, so a thread that loads
    // the old pointer in between gets null from getAtlasRegion.
    g_atlas.removeTexture(getGlName());
    for (auto& region : m_atlasRegions)
        region.store(nullptr, std::memory_order_release);
}

void Texture::setRepeat(bool repeat)
{
    if (repeat == isRepeat())
        return;
    setFlag(kRepeat, repeat);
    if (getGlName() == 0)
        return;
    if (onMainThread())
        setupWrap();
    else
        g_mainThreadDispatcher.addEvent([self = shared_from_this()] { self->setupWrap(); });
}

void Texture::setInAtlas()
{
    // A smooth texture is switched off and on again around the flag, so that
    // the second switch takes the atlas path.
    const bool smooth = isSmooth();
    if (smooth)
        setSmooth(false);
    setFlag(kAtlasEligible, true);
    if (smooth)
        setSmooth(true);
}

void Texture::setUpsideDown(bool upsideDown)
{
    if (upsideDown == isUpsideDown())
        return;
    setFlag(kUpsideDown, upsideDown);
    // The index is looked up by orientation, so the flag has to change first.
    updateMatrixIndex();
}

AtlasRegion* Texture::getAtlasRegion(AtlasType type) const
{
    // The pointer is published when the region is placed, ahead of its pixels, so readiness is
    // checked as well.
    AtlasRegion* region = m_atlasRegions[static_cast<size_t>(type)].load(std::memory_order_acquire);
    return region && region->isReady() ? region : nullptr;
}

void Texture::setAtlasRegion(AtlasType type, AtlasRegion* region)
{
    m_atlasRegions[static_cast<size_t>(type)].store(region, std::memory_order_release);
}
