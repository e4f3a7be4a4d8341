/*
 * Builds the draw pools, routes the draws of a recording thread to its pool and puts the published
 * frames on the screen. The link between recording and pool is one thread-local type: preDraw()
 * sets it, the add functions look the pool up through it, and it goes back to None at the end. On
 * the other side, draw() brings the projection up to date, opens a screen pass if a shader is set,
 * sends each pool through drawPool() and closes the pass. Until init() has run, get() finds no
 * pool, so recordings and draws do nothing.
 */
#include "drawpoolmanager.h"

#include "drawhash.h"
#include "drawmethod.h"
#include "drawpool.h"
#include <framework/graphics/gl/framebuffer.h>
#include <framework/graphics/gl/glfunctions.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/shadermanager.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/textureatlas.h>
#include <framework/graphics/gl/textureatlasmanager.h>

#include <framework/core/logger.h>

// None has the value 5, equal to kDrawPoolCount, so get() takes it as out of range and returns
// null: a thread that records nothing has no current pool.
constinit thread_local DrawPoolType DrawPoolManager::s_currentType = DrawPoolType::None;

// Scopes do not nest: the destructor sets None, not the type that was current before, so after an
// inner scope ends, the rest of the outer one would have no pool.
class DrawPoolManager::CurrentPoolScope
{
public:
    explicit CurrentPoolScope(DrawPoolType type) { s_currentType = type; }
    ~CurrentPoolScope() { s_currentType = DrawPoolType::None; }
    CurrentPoolScope(const CurrentPoolScope&) = delete;
    CurrentPoolScope& operator=(const CurrentPoolScope&) = delete;
};

namespace {

thread_local bool t_reportedDrawOutsideRecording = false;

std::string atlasStatsOf(const DrawPool* pool)
{
    return pool && pool->getAtlas() ? pool->getAtlas()->getStats() : "disabled";
}

// Only the map and the foreground UI get a frame buffer here. drawPool() depends on this: those
// two can show their last picture again, while the other pools have to be replayed for every
// screen frame.
std::unique_ptr<DrawPool> makePool(DrawPoolType type)
{
    auto pool = std::make_unique<DrawPool>(type);
    const TextureAtlasPtr& foregroundAtlas = g_atlas.getForegroundAtlas();
    switch (type) {
    case DrawPoolType::Map: {
        FrameBuffer& frameBuffer = pool->createFrameBuffer();
        frameBuffer.setAlphaWriting(false);
        frameBuffer.setBlendingOnDraw(false);
        pool->setAtlas(g_atlas.getMapAtlas());
        break;
    }
    case DrawPoolType::CreatureInformation:
    case DrawPoolType::ForegroundMap:
        pool->setRefreshDelay(2);
        pool->setGrouping(DrawPool::Grouping::Always);
        pool->setAtlas(foregroundAtlas);
        break;
    // The light pool's hash keeps every value added, not just the running result, so that
    // contains() can answer for single values of the frame.
    case DrawPoolType::Light: pool->getFrameHash().setKeepValues(true); break;
    case DrawPoolType::ForegroundUI:
        pool->createFrameBuffer();
        // The target of the first nested pass, made ahead.
        pool->getFrameBuffer(0);
        pool->setRefreshDelay(100);
        pool->setAtlas(foregroundAtlas);
        break;
    case DrawPoolType::None: break;
    }
    return pool;
}

}

DrawPoolManager::DrawPoolManager() = default;

DrawPoolManager::~DrawPoolManager() = default;

void DrawPoolManager::init()
{
    for (size_t type = 0; type < kDrawPoolCount; ++type)
        m_pools[type] = makePool(static_cast<DrawPoolType>(type));
}

void DrawPoolManager::terminate()
{
    // With the size forgotten, the first draw() after another init() sees a changed viewport and
    // gives the painter its projection again.
    m_screenFrameBuffer.reset();
    for (auto& pool : m_pools)
        pool.reset();
    m_size = Size();
}

// The flag is per thread and is not cleared again, so a thread that goes on drawing without a pool
// does not fill the log.
DrawPool* DrawPoolManager::recordingPool() const
{
    DrawPool* pool = getCurrentPool();
    if (!pool && !t_reportedDrawOutsideRecording) {
        t_reportedDrawOutsideRecording = true;
        g_logger.error("a draw was made outside the recording of a draw pool; draws of this thread are dropped until it records one");
    }
    return pool;
}

// The callbacks run at once on the calling thread, but what they draw reaches the screen only when
// the main thread replays the frame. Without a pool for the type, neither callback is called.
void DrawPoolManager::preDraw(DrawPoolType type, const std::function<void()>& f, const std::function<void()>& afterDraw, const Rect& dest,
    const Rect& src, const Color& clearColor)
{
    DrawPool* pool = get(type);
    if (!pool)
        return;
    CurrentPoolScope scope(type);
    pool->beginRecording(dest, src);
    try {
        if (f)
            f();
        if (afterDraw)
            afterDraw();
    } catch (...) {
        // The half-made frame is dropped before the exception goes on, so endRecording() is not
        // reached for it. The scope then resets the current type while the stack unwinds.
        pool->discardRecording();
        throw;
    }
    if (pool->hasFrameBuffer()) {
        // A frame buffer drawn elsewhere is a changed frame, even when its
        // content is not.
        for (const Rect& rect : {dest, src})
            pool->getFrameHash().add(DrawHash::combine(DrawHash::ofPoint(rect.x1, rect.y1), DrawHash::ofPoint(rect.x2, rect.y2)));
        // Posted as an action because the frame buffer belongs to the main thread's replay, not to
        // the recording. The rectangles are captured by value and the pool by plain pointer, so
        // the pool must outlive its recorded frames.
        pool->addAction([pool, dest, src, clearColor] { pool->getOwnFrameBuffer()->prepare(dest, src, clearColor); });
    }
    pool->endRecording();
}

// Not for use inside a preDraw() callback, whose remaining draws would be dropped once this scope
// has set None. Unlike there, f is called unchecked, and an empty one throws
// std::bad_function_call.
void DrawPoolManager::runWithCurrentPool(DrawPoolType type, const std::function<void()>& f)
{
    const CurrentPoolScope scope(type);
    f();
}

void DrawPoolManager::add(const Color& color, const TexturePtr& texture, DrawMethod& method, const CoordsBufferPtr& coords)
{
    if (DrawPool* pool = recordingPool())
        pool->add(color, texture, method, coords);
}

void DrawPoolManager::resetOnceState() const
{
    if (DrawPool* pool = recordingPool())
        pool->resetOnceState();
}

void DrawPoolManager::addTexturedRect(const Rect& dest, const TexturePtr& texture, const Rect& src, const Color& color)
{
    if (DrawPool* pool = recordingPool())
        pool->addTexturedRect(dest, texture, src, color);
}

void DrawPoolManager::addTexturedPos(const TexturePtr& texture, int x, int y)
{
    // Checked here because the size is read from the texture. The early return still has to end
    // the one-draw values, or they would carry over to the next draw.
    if (!texture) {
        resetOnceState();
        return;
    }
    const Size size = texture->getSize();
    addTexturedRect(Rect(Point(x, y), size), texture, Rect(Point(0, 0), size));
}

void DrawPoolManager::addFilledRect(const Rect& dest, const Color& color)
{
    if (!dest.isValid()) {
        resetOnceState();
        return;
    }
    DrawMethod method{.type = DrawMethodType::Rect, .dest = dest};
    add(color, nullptr, method);
}

void DrawPoolManager::addFilledTriangle(const Point& a, const Point& b, const Point& c, const Color& color)
{
    // Two equal corners leave no area. Only that case is caught: three different points on one
    // line, such as (0,0), (1,1) and (2,2), are still passed on.
    if (a == b || a == c || b == c) {
        resetOnceState();
        return;
    }
    DrawMethod method{.type = DrawMethodType::Triangle, .a = a, .b = b, .c = c};
    add(color, nullptr, method);
}

void DrawPoolManager::addBoundingRect(const Rect& dest, const Color& color, uint16_t innerLineWidth)
{
    if (!dest.isValid() || innerLineWidth == 0) {
        resetOnceState();
        return;
    }
    DrawMethod method{.type = DrawMethodType::BoundingRect, .dest = dest, .intValue = innerLineWidth};
    add(color, nullptr, method);
}

// The method stays at its defaults, since the geometry comes from the coords buffer.
void DrawPoolManager::addTexturedCoordsBuffer(const TexturePtr& texture, const CoordsBufferPtr& coords, const Color& color)
{
    DrawMethod method;
    add(color, texture, method, coords);
}

void DrawPoolManager::rotate(const Point& center, float radians)
{
    if (DrawPool* pool = recordingPool())
        pool->rotate(center, radians);
}

void DrawPoolManager::repaint(DrawPoolType type)
{
    if (DrawPool* pool = get(type))
        pool->repaint();
}

bool DrawPoolManager::hasUnconsumedFrame(DrawPoolType type) const
{
    const DrawPool* pool = get(type);
    return pool && pool->hasUnconsumedFrame();
}

std::string DrawPoolManager::getStats() const
{
    return "map=" + atlasStatsOf(get(DrawPoolType::Map)) + " | fg=" + atlasStatsOf(get(DrawPoolType::ForegroundUI));
}

// Must run before beginScreenPass(), which sizes its frame buffer by m_size. An unchanged viewport
// leaves the painter's resolution alone.
void DrawPoolManager::updateProjection()
{
    const Size viewport = g_graphics.getViewportSize();
    if (viewport == m_size)
        return;
    m_size = viewport;
    m_projection = Painter::orthographicProjection(m_size);
    g_painter->setResolution(m_size, m_projection);
}

void DrawPoolManager::draw()
{
    if (!g_painter)
        return;
    updateProjection();
    // Held for the whole frame, so that the pass is closed with the same shader it was opened
    // with.
    const PainterShaderProgramPtr screenShader = g_shaders.getScreenShader();
    const bool screenPass = beginScreenPass(screenShader);
    for (size_t type = 0; type < kDrawPoolCount; ++type)
        drawPool(static_cast<DrawPoolType>(type));
    if (screenPass)
        endScreenPass(screenShader);
}

// Redirects the pools' output into the screen frame buffer. False means nothing was bound: the
// pools draw straight to the screen and endScreenPass() must not be called.
bool DrawPoolManager::beginScreenPass(const PainterShaderProgramPtr& shader)
{
    if (!shader || m_size.width <= 0 || m_size.height <= 0)
        return false;
    if (!m_screenFrameBuffer) {
        m_screenFrameBuffer = std::make_shared<FrameBuffer>();
        m_screenFrameBuffer->setSmooth(false);
        m_screenFrameBuffer->setClearOnBind(false);
        m_screenFrameBuffer->setBlendingOnDraw(false);
        m_screenFrameBuffer->setResetPainterOnBind(true);
    }
    // A new buffer has no texture yet, and a later one may still have the size of an earlier
    // viewport; both need storage before the bind.
    if (!m_screenFrameBuffer->getTexture() || m_screenFrameBuffer->getSize() != m_size)
        m_screenFrameBuffer->resize(m_size);
    m_screenFrameBuffer->bind();
    // The buffer does not clear itself on bind, so the last screen frame is wiped here, to opaque
    // black.
    g_gl.clearColor(0, 0, 0, 1);
    g_gl.clear(GL_COLOR_BUFFER_BIT);
    return true;
}

// The release comes first, so that the buffer's texture is drawn to the screen and not into
// itself.
void DrawPoolManager::endScreenPass(const PainterShaderProgramPtr& shader)
{
    m_screenFrameBuffer->release();
    g_painter->resetState();
    g_painter->setAlphaWriting(true);
    g_painter->setShaderProgram(shader.get());
    if (shader->bind())
        shader->setUniformValue(ShaderUniform::WalkOffset, 0.0f, 0.0f);
    m_screenFrameBuffer->prepare(Rect(Point(0, 0), m_size), {}, Color::transparent);
    m_screenFrameBuffer->draw();
    // The painter was given a plain pointer, which must not stay behind once the frame's reference
    // to the shader is gone.
    g_painter->setShaderProgram(nullptr);
}

// A new frame is replayed, into the frame buffer if the pool has one. Without a new frame, a pool
// with a frame buffer skips the replay and shows its kept picture, while a pool without one
// replays its last frame, as nothing else holds its output.
void DrawPoolManager::drawPool(DrawPoolType type)
{
    DrawPool* pool = get(type);
    if (!g_painter || !pool || !pool->isEnabled())
        return;

    const FrameBufferPtr& frameBuffer = pool->getOwnFrameBuffer();
    bool replayed = false;
    if (pool->takeFrame()) {
        // Binding clears the frame buffer to its clear colour.
        if (frameBuffer)
            frameBuffer->bind();
        pool->replay();
        if (frameBuffer)
            frameBuffer->release();
        replayed = true;
    } else if (!frameBuffer) {
        pool->replay();
        replayed = true;
    }
    // Replaying can place textures in the atlas (PoolState::execute), so the flush follows a
    // replay and is skipped when none ran.
    if (replayed && pool->getAtlas())
        pool->getAtlas()->flush();

    if (!frameBuffer)
        return;
    // The replay leaves the painter in the state of its last batch, which must not affect the
    // drawing of the frame buffer. The two hooks run on every screen frame, replayed or not, but
    // only for pools with a frame buffer.
    g_painter->resetState();
    if (pool->getBeforeDraw())
        pool->getBeforeDraw()();
    frameBuffer->draw();
    if (pool->getAfterDraw())
        pool->getAfterDraw()();
}
