// Thing types build their phase textures from sprites and draw their frames.

#include "lightview.h"
#include "spritemanager.h"
#include "texturegrid.h"
#include "thingtype.h"

#include <client/version/gameversion.h>
#include <framework/app/graphicalapplication.h>
#include <framework/core/clock.h>
#include <framework/core/color.h>
#include <framework/core/logger.h>
#include <framework/core/threadpool.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>

namespace {

// The mask colours of the four coloured bands of a layered creature.
const std::array<Color, 4> kBandMasks = {Color(255, 0, 0), Color(0, 255, 0), Color(0, 0, 255), Color(255, 255, 0)};
// The uncoloured base plus one band for each of the four masks.
constexpr int kBandCount = 5;
// The largest texture side, in pixels, that a grid may grow to.
constexpr int kMaxTextureSide = 16384;

// One shared empty result for "no texture yet", so callers of getTexture() test its texture member
// and never a null pointer.
const PhaseTexturePtr& emptyPhaseTexture()
{
    static const PhaseTexturePtr empty = std::make_shared<const PhaseTexture>();
    return empty;
}

const char* categoryWord(ThingCategory category)
{
    switch (category) {
    case ThingCategoryItem: return "item";
    case ThingCategoryCreature: return "creature";
    case ThingCategoryEffect: return "effect";
    case ThingCategoryMissile: return "missile";
    default: return "unknown";
    }
}

bool isVisible(const Image& image, int x, int y)
{
    // Pixels are four bytes with alpha last. In an image 64 wide, pixel (2, 1) has its alpha at
    // (64 + 2) * 4 + 3 = 267.
    return image.getPixelData()[(static_cast<size_t>(y) * image.getWidth() + x) * 4 + 3] != 0;
}

bool rowHasVisible(const Image& image, int y, int left, int right)
{
    for (int x = left; x <= right; ++x) {
        if (isVisible(image, x, y))
            return true;
    }
    return false;
}

bool columnHasVisible(const Image& image, int x, int top, int bottom)
{
    for (int y = top; y <= bottom; ++y) {
        if (isVisible(image, x, y))
            return true;
    }
    return false;
}

// The bounding box of the pixels of the cell whose alpha is not 0, clipped
// to the image; empty (right, bottom, left, top) when there are none. Each
// edge is found by scanning inwards from it, so a drawn cell costs little.
Rect visibleRectOf(const Image& image, const Rect& cell)
{
    Rect visible;
    // The edges start crossed over, which is the empty result; the two early returns below rely on
    // it.
    visible.setLeft(cell.right());
    visible.setTop(cell.bottom());
    visible.setRight(cell.left());
    visible.setBottom(cell.top());
    const Rect inside = cell.intersection(Rect(0, 0, image.getWidth(), image.getHeight()));
    if (!inside.isValid())
        return visible;

    int top = inside.top();
    while (top <= inside.bottom() && !rowHasVisible(image, top, inside.left(), inside.right()))
        ++top;
    if (top > inside.bottom())
        return visible;
    int bottom = inside.bottom();
    // The last two vertical and both horizontal scans need no bounds test: the first scan has
    // found a row with a visible pixel, so each of them has to stop inside the box.
    while (!rowHasVisible(image, bottom, inside.left(), inside.right()))
        --bottom;
    int left = inside.left();
    while (!columnHasVisible(image, left, top, bottom))
        ++left;
    int right = inside.right();
    while (!columnHasVisible(image, right, top, bottom))
        --right;
    visible.setLeft(left);
    visible.setTop(top);
    visible.setRight(right);
    visible.setBottom(bottom);
    return visible;
}

// Written only when the millisecond moved on: recording tasks that draw one
// type at once then share its line in their caches.
void markUse(std::atomic<int64_t>& lastUse)
{
    const int64_t now = g_clock.millis();
    // Relaxed order is enough: the time stands alone and no other data is published through it.
    if (lastUse.load(std::memory_order_relaxed) != now)
        lastUse.store(now, std::memory_order_relaxed);
}

// The light of a frame drawn on that rect sits at its centre.
void addLightAt(LightView* lightView, const Rect& screenRect, const Light& light)
{
    // Twice the centre is summed first and halved once. A rect from 10 with width 32 gives (20 - 1
    // + 32) / 2 = 25, rounded down from 25.5.
    const Point center((2 * screenRect.left() - 1 + screenRect.width()) / 2, (2 * screenRect.top() - 1 + screenRect.height()) / 2);
    lightView->addLightSource(center, light);
}

// Where a frame of a type of that size and displacement is drawn for dest
// at the pool's scale.
Rect screenRectOf(const FrameRect& frameRect, const Point& dest, float scale, const Size& size, const Point& displacement)
{
    const int spriteSize = g_gameConfig.getSpriteSize();
    const int spriteScale = g_gameConfig.getSpriteScale();
    // In sprite pixels from dest, then scaled; a scale of 1 changes no
    // whole number a texture can hold.
    const int left = frameRect.visibleOffset.x - displacement.x * spriteScale - (size.width - 1) * spriteSize;
    const int top = frameRect.visibleOffset.y - displacement.y * spriteScale - (size.height - 1) * spriteSize;
    const Rect& visible = frameRect.visibleRect;
    if (scale == 1.0f)
        return Rect(dest.x + left, dest.y + top, visible.width(), visible.height());
    // Each value is scaled and cut towards zero on its own: -35 at scale 0.5 gives -17.
    return Rect(dest.x + static_cast<int>(left * scale), dest.y + static_cast<int>(top * scale), static_cast<int>(visible.width() * scale),
        static_cast<int>(visible.height() * scale));
}

}

void ThingType::resetTextureSlots()
{
    // The slots past the first are made by the first texture stored for one
    // of them: most types of a load are never drawn, and a load makes tens
    // of thousands of them.
    const std::lock_guard lock(m_texturesLock);
    m_firstTexture.reset();
    if (m_textureExtras)
        m_textureExtras->laterSlots.clear();
}

ThingType::TextureExtras& ThingType::textureExtras()
{
    // Created on first need. Callers hold m_texturesLock, since this may change the pointer that
    // slotOf() reads.
    if (!m_textureExtras)
        m_textureExtras = std::make_unique<TextureExtras>();
    return *m_textureExtras;
}

// Phase 0 has a member of its own and phase n sits at index n - 1. The pointer leads into storage
// that m_texturesLock guards, so it may be used only while the caller holds that lock. Null means
// that no slot was made, which is different from a slot that is still empty.
const PhaseTexturePtr* ThingType::slotOf(size_t phase) const
{
    if (phase == 0)
        return &m_firstTexture;
    if (!m_textureExtras || phase > m_textureExtras->laterSlots.size())
        return nullptr;
    return &m_textureExtras->laterSlots[phase - 1];
}

PhaseTexturePtr ThingType::textureSlot(size_t phase) const
{
    const std::lock_guard lock(m_texturesLock);
    const PhaseTexturePtr* slot = slotOf(phase);
    // Copied under the lock, so the caller's reference keeps the texture alive even if the slot is
    // emptied right afterwards.
    return slot ? *slot : nullptr;
}

void ThingType::storeTexture(size_t phase, PhaseTexturePtr texture)
{
    // A texture built without being asked for (a preload) is new, not
    // unused since the type was made.
    markUse(m_lastUse);
    // The texture replaced, if any, goes outside the lock.
    {
        const std::lock_guard lock(m_texturesLock);
        // A phase out of range matches neither branch, and the texture is dropped.
        if (phase == 0 && m_animationPhases > 0) {
            m_firstTexture.swap(texture);
        } else if (phase > 0 && phase < m_animationPhases) {
            std::vector<PhaseTexturePtr>& slots = textureExtras().laterSlots;
            // Grown once to the full count, so later phases find their slot ready. With 4 phases
            // the first store for phase 2 makes 3 slots and fills index 1.
            if (slots.size() < phase)
                slots.resize(m_animationPhases - 1u);
            slots[phase - 1].swap(texture);
        }
    }
}

bool ThingType::hasTexture() const
{
    // Looks at phase 0 only; later phases may still be unbuilt when this answers true.
    const PhaseTexturePtr first = textureSlot(0);
    return first && first->texture;
}

void ThingType::releaseTextures()
{
    // Declared outside the locked block, so that the textures are destroyed after the lock is
    // released. Swapping in a vector of equal length leaves the later slots in place but empty.
    PhaseTexturePtr first;
    std::vector<PhaseTexturePtr> released;
    {
        const std::lock_guard lock(m_texturesLock);
        first.swap(m_firstTexture);
        if (m_textureExtras) {
            released.resize(m_textureExtras->laterSlots.size());
            m_textureExtras->laterSlots.swap(released);
        }
    }
}

PhaseTexturePtr ThingType::getTexture(int animationPhase)
{
    if (m_null || animationPhase < 0 || static_cast<size_t>(animationPhase) >= m_animationPhases)
        return emptyPhaseTexture();
    return phaseTexture(static_cast<size_t>(animationPhase));
}

// The phase has to be in range already. A built texture is returned from its slot; otherwise a
// build is started, and the answer may be the empty texture until it is done.
PhaseTexturePtr ThingType::phaseTexture(size_t phase)
{
    markUse(m_lastUse);
    {
        const std::lock_guard lock(m_texturesLock);
        if (const PhaseTexturePtr* slot = slotOf(phase); slot && *slot && (*slot)->texture)
            return *slot;
    }
    // Called with the lock released, because the build takes it again to read and store slots.
    return buildTexture(static_cast<int>(phase));
}

PhaseTexturePtr ThingType::buildTexture(int animationPhase)
{
    bool expected = false;
    // One flag covers all phases of the type: while one build runs, other requests get the empty
    // texture at once instead of waiting or building the same thing twice.
    if (!m_loading.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
        return emptyPhaseTexture();

    const bool sheets = g_gameVersion.isUsingProtobuf();
    const bool async = g_app.isLoadingAsyncTexture() || sheets;
    // With sheets, builds go to the thread pool, except for the foreground UI pool, which builds
    // on the spot. Without sheets the application's setting decides.
    if (!async || (sheets && g_drawPool.getCurrentType() == DrawPoolType::ForegroundUI)) {
        loadTexture(animationPhase);
        m_loading.store(false, std::memory_order_release);
        // A failed load leaves the slot empty, so the result is read back from it and replaced by
        // the shared empty one when null.
        const PhaseTexturePtr texture = textureSlot(static_cast<size_t>(animationPhase));
        return texture ? texture : emptyPhaseTexture();
    }
    buildTexturesLater();
    return emptyPhaseTexture();
}

void ThingType::buildTexturesLater()
{
    // The task holds the type: a reload meanwhile does not free it.
    g_threadPool.submit([self = share()] {
        // All phases are built, not just the one asked for. Each is stored as soon as it is ready,
        // so phaseTexture() can return the early ones while the flag still blocks a second build.
        for (int phase = 0; phase < self->m_animationPhases; ++phase)
            self->loadTexture(phase);
        self->m_loading.store(false, std::memory_order_release);
    });
}

bool ThingType::loadTexture(int animationPhase)
{
    if (animationPhase < 0 || static_cast<size_t>(animationPhase) >= m_animationPhases)
        return false;
    // Checked again because another build may have filled the slot since the caller looked; the
    // texture in use is then kept.
    if (const PhaseTexturePtr current = textureSlot(static_cast<size_t>(animationPhase)); current && current->texture)
        return true;

    auto built = std::make_shared<PhaseTexture>();
    bool transparent = false;
    // Composed without the lock, into an object nobody else sees yet. A failure stores nothing, so
    // a later request tries again.
    if (!composePhase(animationPhase, *built, transparent))
        return false;
    storeTexture(static_cast<size_t>(animationPhase), std::move(built));
    return true;
}

// Lays every pattern of one phase into a grid of equal cells on a single image, measures the
// visible part of each cell and makes the texture from the image. Returns false, with no texture
// set, when the grid does not fit or a sprite is not available.
bool ThingType::composePhase(int phase, PhaseTexture& texture, bool& transparent)
{
    const int spriteSize = g_gameConfig.getSpriteSize();
    const int width = std::max(1, m_size.width);
    const int height = std::max(1, m_size.height);
    // Only a creature with more than one layer keeps bands apart for colouring; other types merge
    // their layers into one cell.
    const bool banded = m_category == ThingCategoryCreature && m_layers > 1;
    const int bands = banded ? kBandCount : 1;
    // A banded creature with patterns 4 x 3 x 2 needs 24 * 5 = 120 cells; with one band it would
    // need 24.
    const int cells = m_numPatternZ * m_numPatternY * m_numPatternX * bands;
    // The grid is measured in sprites, not pixels, and so is the limit: 16384 / 32 = 512 sprites a
    // side for sprites of 32.
    const std::optional<Size> grid = phaseTextureGrid(Size(width, height), cells, spriteSize, kMaxTextureSide / spriteSize);
    if (!grid) {
        g_logger.error("the textures of thing {} ({}, {}) do not fit a texture", getName(), m_id, categoryWord(m_category));
        return false;
    }

    // A custom image that does not load (logged) leaves the sprites to it.
    ImagePtr image = phase == 0 && !getCustomImage().empty() ? Image::load(getCustomImage()) : nullptr;
    const bool custom = image != nullptr;
    if (!image)
        image = std::make_shared<Image>(Size(grid->width * spriteSize, grid->height * spriteSize));

    const bool sheets = g_gameVersion.isUsingProtobuf();
    // Cells in one row of the grid; both cell positions below divide by it and have to agree.
    const int perRow = grid->width / width;
    const int layers = std::max<int>(1, m_layers);
    texture.frames.assign(static_cast<size_t>(cells), FrameRect{});
    for (int z = 0; z < m_numPatternZ; ++z) {
        for (int y = 0; y < m_numPatternY; ++y) {
            for (int x = 0; x < m_numPatternX; ++x) {
                const int passes = banded ? kBandCount : layers;
                int index = 0;
                for (int pass = 0; pass < passes; ++pass) {
                    const int band = banded ? pass : 0;
                    // Band 0 takes layer 0, and bands 1 to 4 all take layer 1, each with its own
                    // mask.
                    const int layer = banded ? (pass == 0 ? 0 : 1) : pass;
                    // The cell number, with the band as the outermost step. With patterns 4 x 1 x
                    // 1, band 2 and x 3 give (2 * 1 + 0) * 4 + 3 = 11. draw() computes the same
                    // number with its layer argument in place of the band, so the two have to
                    // change together.
                    index = ((z + band * m_numPatternZ) * m_numPatternY + y) * m_numPatternX + x;
                    const Point origin((index % perRow) * width * spriteSize, (index / perRow) * height * spriteSize);
                    // Tested after index is set: the measuring loop below needs the cell number
                    // for a custom image too.
                    if (custom)
                        continue;
                    // Position in the sprite list, where the layer is the innermost step, unlike
                    // in the cells. For phase 1, patterns 4 x 1 x 1, two layers, x 2 and layer 1
                    // it is (1 * 4 + 2) * 2 + 1 = 13.
                    const size_t frame =
                        ((((static_cast<size_t>(phase) % m_animationPhases) * m_numPatternZ + z) * m_numPatternY + y) * m_numPatternX + x) *
                            layers +
                        static_cast<size_t>(layer);
                    // A list shorter than the layout gives id 0 instead of a read past its end.
                    auto spriteAt = [sprites = getSprites()](size_t at) { return at < sprites.size() ? sprites[at] : 0u; };
                    // False means that the sprite source is busy; the phase is then given up as a
                    // whole rather than stored with holes. A null sprite with true means that
                    // there is none for this id.
                    auto fetch = [&](uint32_t id, ImagePtr& sprite) {
                        bool busy = false;
                        sprite = g_sprites.getSpriteImage(id, busy);
                        if (sprite && band > 0)
                            sprite->overwriteMask(kBandMasks[static_cast<size_t>(band - 1)]);
                        return !busy;
                    };
                    // With sheets one sprite covers the whole frame, so a missing one fails the
                    // phase. Without them a frame has width * height sprites, and a missing one
                    // just leaves its square empty.
                    if (sheets) {
                        const uint32_t id = spriteAt(frame);
                        ImagePtr sprite;
                        if (!fetch(id, sprite))
                            return false;
                        if (!sprite) {
                            logMissingSheetSprite(id, layer, x, y, z, phase);
                            return false;
                        }
                        // A sprite smaller than the frame goes to the lower right corner: one 32
                        // pixels wide in a frame of two sprites is moved by (2 - 1) * 32 = 32.
                        image->blit(origin +
                                Point((width - sprite->getWidth() / spriteSize) * spriteSize,
                                    (height - sprite->getHeight() / spriteSize) * spriteSize),
                            *sprite);
                        transparent |= sprite->hasTransparentPixel();
                        continue;
                    }
                    for (int h = 0; h < height; ++h) {
                        for (int w = 0; w < width; ++w) {
                            ImagePtr sprite;
                            if (!fetch(spriteAt((frame * height + h) * width + w), sprite))
                                return false;
                            if (!sprite)
                                continue;
                            // The list starts at the lower right: in a 2 x 2 frame of 32-pixel
                            // sprites, w 0 and h 0 land at (32, 32), and w 1 and h 1 at (0, 0).
                            image->blit(origin + Point((width - w - 1) * spriteSize, (height - h - 1) * spriteSize), *sprite);
                            if (w == 0 && h == 0)
                                transparent |= sprite->hasTransparentPixel();
                        }
                    }
                }
                // A one-band type draws all its layers into one cell; each
                // band of a banded one is a cell of its own.
                for (int pass = 0; pass < (banded ? kBandCount : 1); ++pass) {
                    const int cell = banded ? ((z + pass * m_numPatternZ) * m_numPatternY + y) * m_numPatternX + x : index;
                    const Rect cellRect((cell % perRow) * width * spriteSize, (cell / perRow) * height * spriteSize, width * spriteSize,
                        height * spriteSize);
                    FrameRect& frameRect = texture.frames[static_cast<size_t>(cell)];
                    frameRect.cellRect = cellRect;
                    // Measured after all layers of the cell are drawn, so the box covers their
                    // union. The offset is kept relative to the cell, which is what screenRectOf()
                    // needs to place the trimmed frame.
                    frameRect.visibleRect = visibleRectOf(*image, cellRect);
                    frameRect.visibleOffset = frameRect.visibleRect.topLeft() - cellRect.topLeft();
                }
            }
        }
    }

    if (m_opacity < 1.0f)
        transparent = true;
    image->setTransparentPixel(transparent || image->hasTransparentPixel());
    int8_t undecided = -1;
    // The value moves from undecided just once: the first phase finished settles it, and later
    // phases leave it alone.
    m_opaque.compare_exchange_strong(undecided, image->hasTransparentPixel() ? 0 : 1, std::memory_order_relaxed);
    texture.texture = std::make_shared<Texture>(image, MipmapChain::Build);
    texture.texture->setInAtlas();
    return true;
}

void ThingType::logMissingSheetSprite(uint32_t spriteId, int layer, int xPattern, int yPattern, int zPattern, int phase)
{
    // Once per phase: the build is tried again on every draw.
    std::vector<bool>* extrasLogged = nullptr;
    {
        const std::lock_guard lock(m_texturesLock);
        extrasLogged = &textureExtras().missingSpriteLogged;
    }
    std::vector<bool>& logged = *extrasLogged;
    // Sized to the phase count on the first miss, then one flag per phase; a second missing sprite
    // in the same phase is not logged.
    if (logged.size() < m_animationPhases)
        logged.resize(m_animationPhases);
    if (logged[static_cast<size_t>(phase)])
        return;
    logged[static_cast<size_t>(phase)] = true;
    g_logger.error("Failed to fetch sprite id {} for thing {} ({}, {}), layer {}, pattern {}x{}x{}, frame {}", spriteId, getName(), m_id,
        categoryWord(m_category), layer, xPattern, yPattern, zPattern, phase);
}

int ThingType::getVisibleHeight()
{
    const uint8_t cached = m_visibleHeight.load(std::memory_order_relaxed);
    // 0 doubles as "not measured yet", so a result of 0 is worked out again on the next call.
    if (cached != 0 || m_null || m_animationPhases == 0)
        return cached;
    const PhaseTexturePtr texture = getTexture(0);
    // While the texture is still being built the answer is 0 and is not cached, so a later call
    // can measure it.
    if (!texture->texture || texture->frames.empty())
        return 0;
    const FrameRect& frame = texture->frames.front();
    const auto height = static_cast<uint8_t>(frame.visibleRect.height() - frame.visibleOffset.y);
    m_visibleHeight.store(height, std::memory_order_relaxed);
    return height;
}

void ThingType::draw(const Point& dest, int layer, int xPattern, int yPattern, int zPattern, int animationPhase, const Color& color,
    bool drawSprite, LightView* lightView)
{
    DrawPool* const pool = g_drawPool.getCurrentPool();
    if (m_null || m_animationPhases == 0 || !pool)
        return;
    // Most callers pass a phase in range; the division is for the others.
    const int phase = static_cast<unsigned>(animationPhase) < m_animationPhases ? animationPhase : animationPhase % m_animationPhases;
    // The layer selects a band. A one-band type has its layers merged and so only the frames of
    // layer 0; a higher layer falls outside the list and draws nothing.
    const size_t frame = static_cast<size_t>(((layer * m_numPatternZ + zPattern) * m_numPatternY + yPattern) * m_numPatternX + xPattern);
    // The short path for a plain, opaque sprite that is already built. It goes past
    // phaseTexture(), so the use has to be marked here.
    if (drawSprite && !(m_opacity < 1.0f) && !pool->getShaderProgram()) {
        markUse(m_lastUse);
        if (const std::optional<Rect> screenRect = addBuiltFrame(*pool, static_cast<size_t>(phase), frame, dest, color)) {
            // The light is added after addBuiltFrame() has returned and released the lock.
            if (lightView && hasLight())
                addLightAt(lightView, *screenRect, m_light);
            return;
        }
    }

    const PhaseTexturePtr texture = phaseTexture(static_cast<size_t>(phase));
    if (!texture->texture || frame >= texture->frames.size()) {
        // No draw follows that could use up the pool's once state, so it is reset here; the branch
        // for a hidden sprite does the same.
        pool->resetOnceState();
        return;
    }

    const FrameRect& frameRect = texture->frames[frame];
    const Rect screenRect = screenRectOf(frameRect, dest, pool->getScaleFactor(), m_size, m_displacement);
    if (!drawSprite)
        pool->resetOnceState();
    else if (m_opacity < 1.0f || pool->getShaderProgram())
        drawWithState(*pool, texture->texture, frameRect.visibleRect, screenRect, color);
    else
        pool->addTexturedRect(screenRect, texture->texture, frameRect.visibleRect, color);

    // Reached with drawSprite false as well: a pass that wants only lights gets them without the
    // sprite, once the texture exists to give the position.
    if (lightView && hasLight())
        addLightAt(lightView, screenRect, m_light);
}

std::optional<Rect> ThingType::addBuiltFrame(DrawPool& pool, size_t phase, size_t frame, const Point& dest, const Color& color)
{
    // The slot keeps its texture while the lock is held, so the draw takes
    // no reference of its own to it: two atomic operations less on the path
    // of nearly every sprite drawn. NOTE: the lock does not nest; the pool
    // must never call back into a thing type while it adds.
    const std::lock_guard lock(m_texturesLock);
    const PhaseTexturePtr* slot = slotOf(phase);
    // Anything not ready or out of range is left to the caller, whose longer path builds the
    // texture or gives up.
    if (!slot || !*slot || !(*slot)->texture || frame >= (*slot)->frames.size())
        return std::nullopt;
    const PhaseTexture& texture = **slot;
    const FrameRect& frameRect = texture.frames[frame];
    const Rect screenRect = screenRectOf(frameRect, dest, pool.getScaleFactor(), m_size, m_displacement);
    pool.addTexturedRect(screenRect, texture.texture, frameRect.visibleRect, color);
    return screenRect;
}

void ThingType::drawWithState(DrawPool& pool, const TexturePtr& texture, const Rect& src, const Rect& screenRect, const Color& color)
{
    Color drawColor = color;
    // The type's opacity replaces the alpha of the colour passed in; the two are not multiplied.
    if (m_opacity < 1.0f)
        drawColor.setAlphaF(m_opacity);
    const PainterShaderProgram* shader = pool.getShaderProgram();
    // Without a framebuffer shader the sprite goes straight to the pool, and the shader program
    // stays set.
    if (!shader || !shader->isUseFramebuffer()) {
        pool.addTexturedRect(screenRect, texture, src, drawColor);
        return;
    }
    const int width = screenRect.width();
    const int height = screenRect.height();
    // A square of at least two sprites a side: a 1 x 1 type with sprites of 32 at scale 1 gets 64
    // pixels, a 2 x 2 type 4 * 32 = 128.
    const int side = static_cast<int>(std::max(2, m_size.width * m_size.height) * g_gameConfig.getSpriteSize() * pool.getScaleFactor());
    // Half the space left over on each axis. A sprite 40 wide in a square of 64 starts at 12, and
    // the square is later placed 12 to the left of screenRect, so the sprite lands where it would
    // have been drawn directly.
    const Point centring(static_cast<int>((side - width) * 0.5), static_cast<int>((side - height) * 0.5));
    pool.bindFrameBuffer(Size(side, side));
    pool.addTexturedRect(Rect(centring, Size(width, height)), texture, src, drawColor);
    pool.releaseFrameBuffer(Rect(screenRect.left() - centring.x, screenRect.top() - centring.y, side, side));
    // Reset only after the buffer is released, so that the shader is still set while the buffer is
    // put on screen.
    pool.resetShaderProgram();
}

int ThingType::getExactSize(int layer, int xPattern, int yPattern, int zPattern, int animationPhase)
{
    if (m_null || m_animationPhases == 0)
        return 0;
    // Most callers pass a phase in range; the division is for the others.
    const int phase = static_cast<unsigned>(animationPhase) < m_animationPhases ? animationPhase : animationPhase % m_animationPhases;
    const PhaseTexturePtr texture = getTexture(phase);
    // 0 also means "not built yet": the call above may just have started the build, so callers
    // cannot take it as a final size.
    if (!texture->texture || texture->frames.empty())
        return 0;
    const int frame = ((layer * m_numPatternZ + zPattern) * m_numPatternY + yPattern) * m_numPatternX + xPattern;
    // An index out of range takes the nearest frame, where draw() would show nothing.
    const FrameRect& rect = texture->frames[static_cast<size_t>(std::clamp(frame, 0, static_cast<int>(texture->frames.size()) - 1))];
    // Measured from the first visible pixel to the far edge of the cell. A cell of 64 x 64 with
    // offset (10, 20) gives max(54, 44) = 54.
    return std::max(rect.cellRect.width() - rect.visibleOffset.x, rect.cellRect.height() - rect.visibleOffset.y);
}
