/*
 * Records draws as commands in one list per draw order and merges those with equal state hashes
 * into shared vertex batches. A draw goes through add(), which hashes the current state, picks or
 * opens a batch by that hash and appends its geometry. The setters change only the state on top of
 * a small stack, and binding a frame buffer pushes a fresh state that the release pops. Values set
 * for one draw are backed up at the setter and put back once that draw is recorded or dropped.
 * Commands own their vertex buffers, which come from a free list and go back to it.
 */
#include "drawpool.h"

#include "drawhash.h"
#include "drawmethod.h"
#include <framework/graphics/gl/atlasregion.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/framebuffer.h>
#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/textureatlas.h>

#include <framework/core/logger.h>

#include <cmath>

DrawPool::DrawPool(DrawPoolType type) : m_type(type) {}

// The pool is disabled first because clearing the lists runs the buffers' deleters, which call
// recycleCoordsBuffer(). Left enabled, it would push each buffer onto the free list instead of
// deleting it.
DrawPool::~DrawPool()
{
    // Buffers still held by commands are deleted from now on, not recycled.
    m_enabled.store(false, std::memory_order_relaxed);
    m_beforeDraw = nullptr;
    m_afterDraw = nullptr;
    m_frameBuffers.clear();
    m_frameBuffer.reset();
    for (CommandList& list : m_orders)
        list.clear();
    m_flushed.clear();
    m_backCommands.clear();
    m_frontCommands.clear();
    clearBatchMaps();
    // The free list holds raw pointers that no command owns any more, so they are deleted by hand.
    for (CoordsBuffer* buffer : m_freeCoordsBuffers)
        delete buffer;
}

void DrawPool::setAtlas(const TextureAtlasPtr& atlas)
{
    m_atlas = atlas;
}

// Having a frame buffer is what turns on the frame hash in add() and the comparison in
// shouldPublish(), so this belongs before the first recording.
FrameBuffer& DrawPool::createFrameBuffer()
{
    m_frameBuffer = std::make_shared<FrameBuffer>();
    m_frameBuffer->setResetPainterOnBind(true);
    return *m_frameBuffer;
}

// True only for the first call with this flag since the last reset, so the backup keeps the oldest
// value. With opacity 1, setting 0.5 and then 0.2 for one draw still brings back 1 afterwards.
bool DrawPool::beginOnce(uint32_t flag)
{
    if ((m_onceFlags & flag) != 0)
        return false;
    m_onceFlags |= flag;
    return true;
}

void DrawPool::setOpacity(float opacity, bool onlyOnce)
{
    if (onlyOnce && beginOnce(kOnceOpacity))
        m_once.opacity = currentState().opacity;
    currentState().opacity = opacity;
}

void DrawPool::setCompositionMode(CompositionMode mode, bool onlyOnce)
{
    if (onlyOnce && beginOnce(kOnceCompositionMode))
        m_once.compositionMode = currentState().compositionMode;
    currentState().compositionMode = mode;
}

void DrawPool::setBlendEquation(BlendEquation equation, bool onlyOnce)
{
    if (onlyOnce && beginOnce(kOnceBlendEquation))
        m_once.blendEquation = currentState().blendEquation;
    currentState().blendEquation = equation;
}

void DrawPool::setClipRect(const Rect& clipRect, bool onlyOnce)
{
    if (onlyOnce && beginOnce(kOnceClipRect))
        m_once.clipRect = currentState().clipRect;
    currentState().clipRect = clipRect;
}

void DrawPool::setShaderProgram(PainterShaderProgram* program, bool onlyOnce, std::function<void()> action)
{
    PoolState& state = currentState();
    // The painter's replace-colour program is drawing a silhouette: what it
    // covers keeps it.
    PainterShaderProgram* replaceColor = g_painter ? g_painter->getReplaceColorShader() : nullptr;
    // Returning before the backup leaves the once flags alone, so an ignored call has nothing to
    // restore. A null program is ignored here too; resetShaderProgram() does not make this check.
    if (replaceColor && state.shaderProgram == replaceColor)
        return;
    if (onlyOnce && beginOnce(kOnceShader)) {
        m_once.shaderProgram = state.shaderProgram;
        m_once.action = state.action;
    }
    // getEffectiveDelay() takes this delay when the pool has none or a longer one, so an unchanged
    // frame with such a shader is still published again.
    if (program && program != replaceColor)
        m_temporaryDelay = kShaderRefreshDelay;
    state.shaderProgram = program;
    state.action = program ? std::move(action) : nullptr;
}

void DrawPool::resetShaderProgram()
{
    currentState().shaderProgram = nullptr;
    currentState().action = nullptr;
}

// Writes the backups into the state that is current now, so it has to run before a pass's state is
// popped.
void DrawPool::resetOnceState()
{
    if (m_onceFlags == 0)
        return;
    PoolState& state = currentState();
    if ((m_onceFlags & kOnceOpacity) != 0)
        state.opacity = m_once.opacity;
    if ((m_onceFlags & kOnceBlendEquation) != 0)
        state.blendEquation = m_once.blendEquation;
    if ((m_onceFlags & kOnceClipRect) != 0)
        state.clipRect = m_once.clipRect;
    if ((m_onceFlags & kOnceCompositionMode) != 0)
        state.compositionMode = m_once.compositionMode;
    if ((m_onceFlags & kOnceShader) != 0) {
        state.shaderProgram = m_once.shaderProgram;
        state.action = std::move(m_once.action);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        m_once.action = nullptr;
    }
    m_onceFlags = 0;
}

void DrawPool::translate(float x, float y)
{
    const Matrix3 translation(Matrix3::Cells{1, 0, 0, 0, 1, 0, x, y, 1});
    currentState().transform = currentState().transform.multiply(translation);
}

// Moves the centre to the origin, turns, and moves it back. Around (10, 10), a quarter turn takes
// (12, 10) to (2, 0), then to (0, 2) and finally to (10, 12).
void DrawPool::rotate(const Point& center, float radians)
{
    const float sine = std::sin(radians);
    const float cosine = std::cos(radians);
    translate(static_cast<float>(-center.x), static_cast<float>(-center.y));
    const Matrix3 rotation(Matrix3::Cells{cosine, sine, 0, -sine, cosine, 0, 0, 0, 1});
    currentState().transform = currentState().transform.multiply(rotation);
    translate(static_cast<float>(center.x), static_cast<float>(center.y));
}

// A new factor discards earlier translations and rotations, so it has to be set before them.
// Repeating the current factor leaves the transform as it is.
void DrawPool::setScaleFactor(float scale)
{
    if (scale == m_scaleFactor)
        return;
    m_scaleFactor = scale;
    currentState().transform = Matrix3(Matrix3::Cells{scale, 0, 0, 0, scale, 0, 0, 0, 1});
}

// One stack serves all nested passes, so a push and its pop belong inside the same pass.
void DrawPool::pushTransformMatrix()
{
    m_transformStack.push_back(currentState().transform);
}

void DrawPool::popTransformMatrix()
{
    if (m_transformStack.empty()) {
        g_logger.error("draw pool {}: a transform was popped that was never pushed", static_cast<int>(m_type));
        return;
    }
    currentState().transform = m_transformStack.back();
    m_transformStack.pop_back();
}

// Values at their defaults are skipped, so a plain white draw without a texture outside any pass
// hashes to 0. Draws that differ only in something left out here share a batch, which is painted
// with the state of its first draw.
uint64_t DrawPool::computeStateHash(const Texture* boundTexture, const Color& color) const
{
    using namespace DrawHash;
    const PoolState& state = currentState();
    uint64_t hash = 0;
    // The counter keeps passes apart: equal draws in the first and second pass mix in 1 and 2, so
    // they cannot join one batch and end up in the wrong frame buffer.
    if (m_frameBufferDepth >= 0)
        hash = combine(hash, fnv(m_passCounter));
    if (state.blendEquation != BlendEquation::Add)
        hash = combine(hash, fnv(static_cast<uint32_t>(state.blendEquation)));
    if (state.compositionMode != CompositionMode::Normal)
        hash = combine(hash, fnv(static_cast<int32_t>(state.compositionMode)));
    if (state.opacity < 1.0f)
        hash = combine(hash, ofFloat(state.opacity));
    // The whole rect: batches of clips that share a corner must stay apart.
    if (state.clipRect.isValid())
        hash = combine(combine(hash, ofPoint(state.clipRect.x1, state.clipRect.y1)), ofPoint(state.clipRect.x2, state.clipRect.y2));
    if (state.shaderProgram)
        hash = combine(hash, state.shaderProgram->getProgramHash());
    if (state.transform.hash() != Matrix3::kIdentity.hash())
        hash = combine(hash, state.transform.hash());
    if (color.rgba() != Color::white.rgba())
        hash = combine(hash, color.rgba());
    if (boundTexture)
        hash = combine(hash, boundTexture->getHash());
    return hash;
}

uint64_t DrawPool::computeMethodHash(uint64_t stateHash, const DrawMethod& method)
{
    using namespace DrawHash;
    uint64_t hash = stateHash;
    const auto addCorners = [&hash](const Rect& rect) {
        // Both corners: a draw that only grows or shrinks is another draw.
        hash = combine(combine(hash, ofPoint(rect.x1, rect.y1)), ofPoint(rect.x2, rect.y2));
    };
    switch (method.type) {
    case DrawMethodType::Triangle:
        for (const Point& corner : {method.a, method.b, method.c}) {
            if (!corner.isNull())
                hash = combine(hash, static_cast<uint64_t>(static_cast<int64_t>(corner.x * 15 + corner.y + 1575)));
        }
        break;
    case DrawMethodType::BoundingRect:
        if (method.intValue != 0)
            hash = combine(hash, fnv(method.intValue));
        break;
    default:
        if (method.dest.isValid())
            addCorners(method.dest);
        if (method.src.isValid())
            addCorners(method.src);
        break;
    }
    return hash;
}

// Each way out restores the once values, even when nothing is recorded; otherwise they would leak
// into the next draw.
void DrawPool::add(const Color& color, const TexturePtr& texture, DrawMethod& method, const CoordsBufferPtr& coords)
{
    if (texture && !method.src.isValid() && (!coords || (coords->getVertices().empty() && coords->getTextureCoords().empty()))) {
        resetOnceState();
        return;
    }

    const Texture* boundTexture = texture.get();
    const AtlasRegion* region = nullptr;
    if (m_atlas && texture) {
        // Textures in one atlas layer share the layer's hash and can therefore share a batch.
        // Moving src by the region's origin, say from (0, 0)-(31, 31) to (64, 32)-(95, 63),
        // selects the right image and keeps the method hashes of two images in that layer apart.
        region = texture->getAtlasRegion(m_atlas->getType());
        if (region) {
            boundTexture = region->layerTexture;
            if (method.src.isValid())
                method.src.translate(region->x, region->y);
        }
    }

    const uint64_t stateHash = computeStateHash(boundTexture, color);
    // Has to be stored before pickBatch(): a new command copies the current state, and later draws
    // compare their hash with that copy.
    currentState().hash = stateHash;

    if (m_frameBuffer) {
        const uint64_t methodHash = computeMethodHash(stateHash, method);
        if (!coords && methodHash == m_frameHash.getLastAdded()) {
            // The same draw again on the same spot: it would change nothing.
            resetOnceState();
            return;
        }
        m_frameHash.add(methodHash);
    }

    appendGeometry(pickBatch(stateHash, texture, region, color), method, coords);
    resetOnceState();
}

void DrawPool::addTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src, const Color& color)
{
    if (!dest.isValid() || !src.isValid()) {
        resetOnceState();
        return;
    }
    DrawMethod method{.type = DrawMethodType::Rect, .dest = dest, .src = src};
    add(color, texture, method);
}

// The last command is tried first. Actions and pass commands have no coords, so they are never
// joined, and in ListEnd mode they force a new batch after them.
CoordsBuffer& DrawPool::pickBatch(uint64_t stateHash, const TexturePtr& texture, const AtlasRegion* region, const Color& color)
{
    const auto order = static_cast<size_t>(m_drawOrder);
    CommandList& list = m_orders[order];
    if (!list.empty() && list.back().coords && list.back().state.hash == stateHash)
        return *list.back().coords;
    if (m_grouping == Grouping::ListEnd)
        return addBatch(list, texture, region, color);

    // The reference into the map stays valid because addBatch() does not touch the map. The map
    // may keep bare pointers because the buffers live on the heap and do not move when the command
    // list grows; it must be cleared once the commands leave the list.
    CoordsBuffer*& batch = m_batches[order][stateHash];
    if (!batch)
        batch = &addBatch(list, texture, region, color);
    return *batch;
}

CoordsBuffer& DrawPool::addBatch(CommandList& list, const TexturePtr& texture, const AtlasRegion* region, const Color& color)
{
    DrawCommand& command = list.emplace_back();
    command.state = getState(texture, region, color);
    command.coords = getCoordsBuffer();
    return *command.coords;
}

void DrawPool::appendGeometry(CoordsBuffer& buffer, const DrawMethod& method, const CoordsBufferPtr& coords)
{
    // A given buffer replaces the method's geometry altogether.
    if (coords) {
        buffer.append(*coords);
        return;
    }
    switch (method.type) {
    case DrawMethodType::Rect: buffer.addRect(method.dest, method.src); break;
    case DrawMethodType::Triangle: buffer.addTriangle(method.a, method.b, method.c); break;
    case DrawMethodType::RepeatedRect: buffer.addRepeatedRects(method.dest, method.src); break;
    case DrawMethodType::BoundingRect: buffer.addBoundingRect(method.dest, method.intValue); break;
    case DrawMethodType::UpsideDownRect: buffer.addUpsideDownRect(method.dest, method.src); break;
    }
}

PoolState DrawPool::getState(const TexturePtr& texture, const AtlasRegion* region, const Color& color) const
{
    // Works on a copy, so the draw's colour and texture do not stick to the current state.
    PoolState state = currentState();
    if (state.color.rgba() != color.rgba())
        state.color = color;
    if (region) {
        state.textureId = region->layerTexture->getGlName();
        state.textureMatrixIndex = region->layerTexture->getMatrixIndex();
    } else if (texture) {
        // A texture the atlas will never take is drawn by its GL name; every
        // other one is kept, so that the replay uploads it or places it.
        const bool ownTexture = texture->getGlName() != 0 && texture->isAtlasEligible() && (!m_atlas || !m_atlas->canAdd(*texture));
        if (ownTexture) {
            state.textureId = texture->getGlName();
            state.textureMatrixIndex = texture->getMatrixIndex();
        } else {
            state.texture = texture;
        }
    }
    return state;
}

CoordsBufferPtr DrawPool::getCoordsBuffer()
{
    CoordsBuffer* buffer = nullptr;
    if (m_freeCoordsBuffers.empty()) {
        buffer = new CoordsBuffer;
    } else {
        buffer = m_freeCoordsBuffers.back();
        m_freeCoordsBuffers.pop_back();
    }
    // The deleter captures the pool and hands the buffer back when its last owner drops it.
    return CoordsBufferPtr(buffer, [this](CoordsBuffer* dropped) { recycleCoordsBuffer(dropped); });
}

// The free list has no lock. takeFrame() only swaps lists, and publish() clears the replayed
// commands on the recording thread, so their buffers come back there.
void DrawPool::recycleCoordsBuffer(CoordsBuffer* buffer)
{
    if (!isEnabled()) {
        delete buffer;
        return;
    }
    // Cleared before it is stored, so getCoordsBuffer() hands out empty buffers.
    buffer->clear();
    m_freeCoordsBuffers.push_back(buffer);
}

// The list is fixed by the pool's type and ignores the current draw order.
void DrawPool::addAction(std::function<void()> action)
{
    const DrawOrder order = m_type == DrawPoolType::Map ? DrawOrder::Third : DrawOrder::First;
    m_orders[static_cast<size_t>(order)].emplace_back().action = std::move(action);
}

// A pass has to be recorded at one draw order. The lists are later laid end to end, so a draw put
// into another list would be replayed outside the bind and release.
void DrawPool::bindFrameBuffer(const Size& size, const Color&)
{
    // The bottom state belongs to no pass, so with ten states nine passes can be open and the
    // tenth is refused.
    if (m_currentState + 1u >= kStateCount) {
        g_logger.error("draw pool {}: more than {} frame-buffer passes are open; the pass is drawn without one", static_cast<int>(m_type),
            kStateCount - 1);
        // Refusals happen only when the stack is full, so the refused passes are the innermost
        // ones and the next releases belong to them.
        ++m_refusedPasses;
        return;
    }
    ++m_frameBufferDepth;
    ++m_passCounter;
    // The pass starts from defaults and inherits no transform, clip or opacity from outside.
    m_states[++m_currentState] = PoolState{};

    // The replay binds the pass by its kind: an action would be one heap
    // block a pass, and the interface draws a pass for every thing widget.
    DrawCommand& command = m_orders[static_cast<size_t>(m_drawOrder)].emplace_back();
    command.passKind = DrawPassKind::FrameBufferBind;
    // The first level has depth 0 and a pass inside it depth 1. Passes that follow one another at
    // the same depth reuse one frame buffer at replay.
    command.depth = static_cast<uint8_t>(m_frameBufferDepth);
    command.size = size;
}

void DrawPool::releaseFrameBuffer(const Rect& dest, uint8_t flip)
{
    if (m_refusedPasses > 0) {
        --m_refusedPasses;
        return;
    }
    // Without this check m_currentState would wrap from 0 to 255 and index far outside m_states.
    if (m_frameBufferDepth < 0) {
        g_logger.error("draw pool {}: a frame buffer was released that was never bound", static_cast<int>(m_type));
        return;
    }
    // Must precede the pop, or values backed up inside the pass would be written into the outer
    // state.
    resetOnceState();
    --m_currentState;

    DrawCommand& command = m_orders[static_cast<size_t>(m_drawOrder)].emplace_back();
    // Taken after the pop: the finished picture is drawn with the clip, transform and opacity of
    // the surroundings.
    command.state = currentState();
    command.passKind = DrawPassKind::FrameBufferRelease;
    command.depth = static_cast<uint8_t>(m_frameBufferDepth);
    command.flip = flip;
    command.dest = dest;
    command.opacity = command.state.opacity;

    if (m_frameBuffer && !dest.isEmpty())
        m_frameHash.add(DrawHash::ofPoint(dest.x1, dest.y1));
    --m_frameBufferDepth;
}
