// Recording into the draw pools, without GL: what a scripted sequence of
// draws turns into, the hashes batches and frames are told apart by, the
// frame-buffer passes, and when a frame is published.

#include <framework/core/clock.h>
#include <framework/graphics/drawpool/drawmethod.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpooldrawtarget.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/texture.h>

#include <support/colors.h>
#include <support/logcapture.h>
#include <support/poolframe.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The hashes as the format describes them, written apart from the code under test.
uint64_t referenceFnv(const void* data, size_t size)
{
    // FNV-1a over 64 bits: each byte is xored in before the multiplication, and the product wraps
    // modulo 2^64. An empty input gives back the start value unchanged.
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<const unsigned char*>(data)[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// The result depends on the order of the values, so nested calls must follow the order in which
// the pool folds its fields. A start of 0 does not pass the value through: referenceCombine(0, v)
// is v + 2654435769, since both shifts give 0.
uint64_t referenceCombine(uint64_t h, uint64_t v)
{
    return h ^ (v + 2654435769ull + (h << 6) + (h >> 2));
}

uint64_t referencePoint(int x, int y)
{
    // The product is cut to its low 32 bits and then sign-extended to 64. For x = 100000 the
    // product 7696300000 does not fit; it becomes 3401332704 modulo 2^32 and, read as signed,
    // -893634592. The clip rect case of the state hash test uses this x to reach the wrapping.
    const auto wrap = [](int64_t product) { return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(product))); };
    const int64_t left = wrap(static_cast<int64_t>(x) * 76963) ^ 0x1E8537;
    // The second multiplication is done unsigned, so it wraps modulo 2^64 even when left is
    // negative. Only x goes through the constant and this extra factor, which keeps (1, 2) and (2,
    // 1) apart.
    return (static_cast<uint64_t>(left) * 54059u) ^ static_cast<uint64_t>(wrap(static_cast<int64_t>(y) * 76963));
}

// Each test gets freshly initialised pools and a clock it moves by hand. A test records a frame
// with record() or preDraw(), then takes it over with takeFrame(), batchSizes() or batches() and
// looks at its commands.
class DrawPoolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_drawPool.init();
        // The refresh tests state their times in absolute milliseconds counted from this start,
        // for example 10'100 for 100 ms later. Changing it breaks their expectations.
        setNow(10'000);
    }
    void TearDown() override { g_drawPool.terminate(); }

    // The clock counts in microseconds, the tests in milliseconds: setNow(10'050) sets 10050000.
    static void setNow(int64_t millis) { g_clock.setCurrentMicros(millis * 1000); }
    static DrawPool& pool(DrawPoolType type) { return *g_drawPool.get(type); }

    // The draw function has run by the time this returns. The tests rely on that: their lambdas
    // capture locals by reference, and the results are read right afterwards.
    static void record(DrawPoolType type, const std::function<void()>& draw) { g_drawPool.preDraw(type, draw); }
    // The frame the main thread takes over; empty when none was published.
    static std::vector<const DrawCommand*> takeFrame(DrawPoolType type) { return takePoolFrameCommands(type); }
    // The batches of a frame, by their vertex counts; actions are left out.
    static std::vector<int> batchSizes(DrawPoolType type)
    {
        std::vector<int> sizes;
        for (const DrawCommand* command : takeFrame(type)) {
            // A command without a coords buffer is an action or a frame-buffer step and has no
            // vertices to count.
            if (command->coords)
                sizes.push_back(command->coords->getVertexCount());
        }
        return sizes;
    }
    // Like batchSizes(), this takes the frame over, so a test calls one of the two once for each
    // recording. The pointers do not own the commands; the tests are done with them before they
    // record into the same pool again.
    static std::vector<const DrawCommand*> batches(DrawPoolType type)
    {
        std::vector<const DrawCommand*> found;
        for (const DrawCommand* command : takeFrame(type)) {
            if (command->coords)
                found.push_back(command);
        }
        return found;
    }
};

TEST_F(DrawPoolTest, aScriptedSequenceOfDrawsIsBatchedByState)
{
    struct Draw
    {
        Color color;
        Rect dest;
        DrawOrder order = DrawOrder::First;
    };
    struct Case
    {
        const char* name;
        DrawPoolType pool;
        std::vector<Draw> draws;
        // One entry for each batch in replay order. A filled rect is two triangles, so 6 vertices,
        // and 18 stands for three rects in one batch.
        std::vector<int> expectedBatches;
    };
    const Rect a(0, 0, 8, 8);
    const Rect b(8, 0, 8, 8);
    const Rect c(16, 0, 8, 8);
    // Red, blue, red gives {6, 6, 6} in the map pool, where a draw is compared with the last
    // batch. The always-group pool sends the third rect back to the first red batch, giving {12,
    // 6}. In the Light row the rect of the first order is replayed before the one recorded earlier
    // in the second order; both have the same state, so they merge into 12 where the two lists
    // meet.
    const Case cases[] = {
        {"equal states share the last batch", DrawPoolType::Map, {{kRed, a}, {kRed, b}, {kRed, c}}, {18}},
        {"another state between them splits the list", DrawPoolType::Map, {{kRed, a}, {kBlue, b}, {kRed, c}}, {6, 6, 6}},
        {"always-group pools join the first batch of the state", DrawPoolType::CreatureInformation, {{kRed, a}, {kBlue, b}, {kRed, c}},
            {12, 6}},
        {"a draw order keeps its own batches", DrawPoolType::ForegroundMap,
            {{kRed, a}, {kBlue, b, DrawOrder::Second}, {kRed, c, DrawOrder::Third}}, {6, 6, 6}},
        {"orders are replayed in order and meet at their ends", DrawPoolType::Light, {{kRed, a, DrawOrder::Second}, {kRed, b}}, {12}},
        {"a repeated draw in a frame-buffer pool is dropped", DrawPoolType::ForegroundUI, {{kRed, a}, {kRed, a}}, {6}},
        {"a draw that only grows is no repeat", DrawPoolType::ForegroundUI, {{kRed, a}, {kRed, Rect(0, 0, 16, 16)}}, {12}},
        {"pools without a frame buffer keep repeats", DrawPoolType::CreatureInformation, {{kRed, a}, {kRed, a}}, {12}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        record(row.pool, [&] {
            DrawPool& recording = *g_drawPool.getCurrentPool();
            for (const Draw& draw : row.draws) {
                // The order belongs to the pool and not to the draw, so it is set before each rect
                // and put back to First after it, which leaves the pool at First when the
                // recording ends.
                recording.setDrawOrder(draw.order);
                g_drawPool.addFilledRect(draw.dest, draw.color);
                recording.setDrawOrder(DrawOrder::First);
            }
        });
        EXPECT_EQ(batchSizes(row.pool), row.expectedBatches);
    }
}

// Two identical textured rects count as a repeat in a frame-buffer pool, and 6 vertices remain.
// The same geometry handed over as a coords buffer is not checked for repeats, so both copies stay
// and give 12.
TEST_F(DrawPoolTest, identicalTexturedDrawsWithACoordsBufferAreBothKept)
{
    const auto texture = std::make_shared<Texture>(Size(8, 8));
    const Rect dest(0, 0, 8, 8);
    const Rect src(0, 0, 8, 8);
    record(DrawPoolType::ForegroundUI, [&] {
        g_drawPool.addTexturedRect(dest, texture, src);
        g_drawPool.addTexturedRect(dest, texture, src);
    });
    EXPECT_EQ(batchSizes(DrawPoolType::ForegroundUI), std::vector<int>{6});

    const CoordsBufferPtr coords = CoordsBuffer::create();
    coords->addRect(dest, src);
    // The clock does not move between the two recordings. Asking for a repaint makes sure the
    // second frame is published instead of waiting for the refresh delay.
    g_drawPool.repaint(DrawPoolType::ForegroundUI);
    record(DrawPoolType::ForegroundUI, [&] {
        g_drawPool.addTexturedCoordsBuffer(texture, coords);
        g_drawPool.addTexturedCoordsBuffer(texture, coords);
    });
    EXPECT_EQ(batchSizes(DrawPoolType::ForegroundUI), std::vector<int>{12});
}

// Each setter is called with true, which limits the value to the next add. The two rects then
// differ in state and form two batches. A value that stayed on would put both into one batch and
// fail the size check.
TEST_F(DrawPoolTest, aValueSetForOneDrawHoldsForTheNextAddOnly)
{
    struct Case
    {
        const char* name;
        std::function<void(DrawPool&)> setOnce;
        std::function<bool(const PoolState&)> isSet;
    };
    const Rect clip(1, 1, 4, 4);
    const Case cases[] = {
        {"opacity", [](DrawPool& p) { p.setOpacity(0.5f, true); }, [](const PoolState& s) { return s.opacity == 0.5f; }},
        {"clip rect", [&](DrawPool& p) { p.setClipRect(clip, true); }, [&](const PoolState& s) { return s.clipRect == clip; }},
        {"composition mode", [](DrawPool& p) { p.setCompositionMode(CompositionMode::Multiply, true); },
            [](const PoolState& s) { return s.compositionMode == CompositionMode::Multiply; }},
        {"blend equation", [](DrawPool& p) { p.setBlendEquation(BlendEquation::Subtract, true); },
            [](const PoolState& s) { return s.blendEquation == BlendEquation::Subtract; }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        record(DrawPoolType::Light, [&] {
            row.setOnce(*g_drawPool.getCurrentPool());
            g_drawPool.addFilledRect(Rect(0, 0, 8, 8));
            g_drawPool.addFilledRect(Rect(8, 0, 8, 8));
        });
        const auto recorded = batches(DrawPoolType::Light);
        // An ASSERT and not an EXPECT, because the lines below index into the list and would read
        // past its end if a batch were missing.
        ASSERT_EQ(recorded.size(), 2u);
        EXPECT_TRUE(row.isSet(recorded[0]->state));
        EXPECT_FALSE(row.isSet(recorded[1]->state));
    }
}

// The one-draw program is laid over a lasting one that carries an action. The first rect uses it
// without any action, the second gets the lasting program back together with its action, and after
// the reset the third has no program.
TEST_F(DrawPoolTest, aShaderForOneDrawComesBackWithItsActionAfterIt)
{
    PainterShaderProgram outer;
    PainterShaderProgram once;
    int outerActions = 0;
    record(DrawPoolType::Light, [&] {
        DrawPool& recording = *g_drawPool.getCurrentPool();
        recording.setShaderProgram(&outer, false, [&] { ++outerActions; });
        // No action is passed here, and the action of the outer program must not leak into this
        // draw.
        recording.setShaderProgram(&once, true);
        // Programs without GL storage hash alike: colours keep the batches apart.
        g_drawPool.addFilledRect(Rect(0, 0, 8, 8), kRed);
        g_drawPool.addFilledRect(Rect(8, 0, 8, 8), kBlue);
        recording.resetShaderProgram();
        g_drawPool.addFilledRect(Rect(16, 0, 8, 8));
    });
    const auto recorded = batches(DrawPoolType::Light);
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0]->state.shaderProgram, &once);
    EXPECT_FALSE(recorded[0]->state.action);
    EXPECT_EQ(recorded[1]->state.shaderProgram, &outer);
    ASSERT_TRUE(recorded[1]->state.action);
    recorded[1]->state.action();
    // A count of exactly 1 also shows that recording stores the action without running it: the one
    // run is the call just above.
    EXPECT_EQ(outerActions, 1);
    EXPECT_EQ(recorded[2]->state.shaderProgram, nullptr);
}

// A one-draw value is spent by the next add even when that add produces no geometry. If a method
// returned early without ending it, the opacity of 0.5 would pass on to the valid rect that
// follows.
TEST_F(DrawPoolTest, aDrawThatRecordsNothingStillEndsTheOneDrawValues)
{
    struct Case
    {
        const char* name;
        std::function<void()> draw;
    };
    const auto texture = std::make_shared<Texture>(Size(8, 8));
    const Case cases[] = {
        {"triangle with two equal points", [] { g_drawPool.addFilledTriangle(Point(0, 0), Point(0, 0), Point(4, 4)); }},
        {"bounding rect of width 0", [] { g_drawPool.addBoundingRect(Rect(0, 0, 8, 8), Color::white, 0); }},
        {"invalid filled rect", [] { g_drawPool.addFilledRect(Rect()); }},
        {"textured rect with an invalid src", [&] { g_drawPool.addTexturedRect(Rect(0, 0, 8, 8), texture, Rect()); }},
        {"textured coords buffer without vertices", [&] { g_drawPool.addTexturedCoordsBuffer(texture, CoordsBuffer::create()); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        record(DrawPoolType::Light, [&] {
            g_drawPool.getCurrentPool()->setOpacity(0.5f, true);
            row.draw();
            g_drawPool.addFilledRect(Rect(0, 0, 8, 8));
        });
        const auto recorded = batches(DrawPoolType::Light);
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0]->state.opacity, 1.0f);
        // 6 vertices are the valid rect alone, so the draw before it added nothing to the batch.
        EXPECT_EQ(recorded[0]->coords->getVertexCount(), 6);
    }
}

TEST_F(DrawPoolTest, theGeometryOfEachMethodIsAppendedAsTriangles)
{
    record(DrawPoolType::Light, [] {
        g_drawPool.addFilledTriangle(Point(0, 0), Point(4, 0), Point(0, 4), kRed);
        g_drawPool.addBoundingRect(Rect(10, 10, 10, 10), kBlue, 2);
    });
    const auto recorded = batches(DrawPoolType::Light);
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0]->coords->getVertices(), (std::vector<float>{0, 0, 4, 0, 0, 4}));

    // Four quads that do not overlap, covering the 64 border pixels.
    const std::vector<float>& frame = recorded[1]->coords->getVertices();
    // A quad is 6 vertices of 2 floats each, so 12 floats.
    ASSERT_EQ(frame.size(), 4u * 12u);
    float area = 0;
    for (size_t quad = 0; quad < 4; ++quad) {
        const float* v = &frame[quad * 12];
        // v[0], v[1] is the first vertex, v[2] the x of the second and v[5] the y of the third, so
        // the product is width times height. The sum must be 10 * 10 - 6 * 6 = 64. Four full
        // strips of 10 by 2 that overlapped in the corners would add up to 80.
        area += (v[2] - v[0]) * (v[5] - v[1]);
    }
    EXPECT_EQ(area, 64.0f);
}

// The hash starts at 0 and takes in a field only when it differs from the default, so a white draw
// of the default state hashes to 0. The expected values come from the reference functions above
// and not from the pool, so a change of the format shows up here.
TEST_F(DrawPoolTest, theStateHashCombinesWhatDiffersFromTheDefaultState)
{
    // The hash covers the four raw bytes of the value. -0.0f and 0.0f compare equal but differ in
    // their bytes, which is why a row of its own expects -0.0f to hash as 0.0f.
    const auto floatHash = [](float value) { return referenceFnv(&value, 4); };
    const auto intHash = [](int32_t value) { return referenceFnv(&value, 4); };
    struct Case
    {
        const char* name;
        std::function<void(DrawPool&)> set;
        Color color;
        uint64_t expected;
    };
    // The offset sits in cells 6 and 7, the same layout that apply() reads in the transform test.
    const Matrix3 translation(Matrix3::Cells{1, 0, 0, 0, 1, 0, 3, 4, 1});
    const Case cases[] = {
        {"a white draw of the default state", [](DrawPool&) {}, Color::white, 0},
        {"the colour by its packed value", [](DrawPool&) {}, kRed, referenceCombine(0, kRed.rgba())},
        {"opacity", [](DrawPool& p) { p.setOpacity(0.5f); }, Color::white, referenceCombine(0, floatHash(0.5f))},
        {"opacity -0 is no opacity below 1 that differs from +0", [](DrawPool& p) { p.setOpacity(-0.0f); }, Color::white,
            referenceCombine(0, floatHash(0.0f))},
        {"composition mode", [](DrawPool& p) { p.setCompositionMode(CompositionMode::Multiply); }, Color::white,
            referenceCombine(0, intHash(1))},
        {"blend equation", [](DrawPool& p) { p.setBlendEquation(BlendEquation::Subtract); }, Color::white,
            referenceCombine(0, intHash(0x800A))},
        {"both corners of the clip rect", [](DrawPool& p) { p.setClipRect(Rect(Point(1, 2), Point(100000, 20))); }, Color::white,
            referenceCombine(referenceCombine(0, referencePoint(1, 2)), referencePoint(100000, 20))},
        {"the transform by its hash", [](DrawPool& p) { p.translate(3, 4); }, Color::white, referenceCombine(0, translation.hash())},
        {"blend equation before composition before opacity before colour",
            [](DrawPool& p) {
                // The setters run in the reverse of the order in which the hash combines the
                // fields, so the row also shows that the order of the calls has no influence.
                p.setOpacity(0.25f);
                p.setCompositionMode(CompositionMode::Add);
                p.setBlendEquation(BlendEquation::ReverseSubtract);
            },
            kBlue,
            referenceCombine(
                referenceCombine(referenceCombine(referenceCombine(0, intHash(0x800B)), intHash(2)), floatHash(0.25f)), kBlue.rgba())},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        record(DrawPoolType::Light, [&] {
            row.set(*g_drawPool.getCurrentPool());
            g_drawPool.addFilledRect(Rect(0, 0, 8, 8), row.color);
        });
        const auto recorded = batches(DrawPoolType::Light);
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0]->state.hash, row.expected);
    }
}

// Both clip rects start at (0, 0) and the filled rect is the same, so only the bottom right corner
// tells the two states apart. A hash over the first corner alone would merge them into one batch
// of 12.
TEST_F(DrawPoolTest, clipRectsThatShareACornerMakeSeparateBatches)
{
    record(DrawPoolType::Light, [] {
        DrawPool& recording = *g_drawPool.getCurrentPool();
        recording.setClipRect(Rect(0, 0, 10, 10));
        g_drawPool.addFilledRect(Rect(0, 0, 20, 20));
        recording.setClipRect(Rect(0, 0, 20, 20));
        g_drawPool.addFilledRect(Rect(0, 0, 20, 20));
    });
    EXPECT_EQ(batchSizes(DrawPoolType::Light), (std::vector<int>{6, 6}));
}

TEST_F(DrawPoolTest, transformsTranslateRotateScaleAndComeBackFromTheirStack)
{
    // Where the shader puts a vertex: GL reads each three cells as a column.
    const auto apply = [](const Matrix3& m, float x, float y) { return std::pair(m[0] * x + m[3] * y + m[6], m[1] * x + m[4] * y + m[7]); };
    record(DrawPoolType::Light, [&] {
        DrawPool& recording = *g_drawPool.getCurrentPool();
        recording.translate(5, 7);
        EXPECT_EQ(apply(recording.getTransformMatrix(), 1, 1), std::pair(6.0f, 8.0f));

        recording.pushTransformMatrix();
        // The rotation acts on points that have already been translated, so its centre (10, 10) is
        // given in translated coordinates.
        recording.rotate(Point(10, 10), 3.14159265f / 2);
        const auto [x, y] = apply(recording.getTransformMatrix(), 15, 3);
        // (15, 3) is moved to (20, 10), turned a quarter around (10, 10) to (10, 20).
        EXPECT_NEAR(x, 10.0f, 1e-4f);
        EXPECT_NEAR(y, 20.0f, 1e-4f);
        recording.popTransformMatrix();
        // An exact comparison works here because the pop brings back the saved matrix. Undoing the
        // rotation by calculation would leave rounding errors.
        EXPECT_EQ(apply(recording.getTransformMatrix(), 1, 1), std::pair(6.0f, 8.0f));

        recording.setScaleFactor(2.0f);
        // Setting the factor replaces the transform and does not multiply into it: (3, 4) becomes
        // (6, 8), with nothing left of the translation by (5, 7).
        EXPECT_EQ(apply(recording.getTransformMatrix(), 3, 4), std::pair(6.0f, 8.0f));
        EXPECT_EQ(recording.getScaleFactor(), 2.0f);
    });
    takeFrame(DrawPoolType::Light);

    // Every recording starts from the identity and a factor of 1.
    record(DrawPoolType::Light, [] {
        EXPECT_EQ(g_drawPool.getCurrentPool()->getTransformMatrix(), Matrix3::kIdentity);
        EXPECT_EQ(g_drawPool.getCurrentPool()->getScaleFactor(), 1.0f);
    });
}

// Two passes are recorded in one frame, the first released with an empty rect and the second with
// a valid one. The test checks the commands, the state inside and after a pass, and what a release
// adds to the frame hash.
TEST_F(DrawPoolTest, aFrameBufferPassIsRecordedAsBindDrawsAndRelease)
{
    uint64_t beforeRelease = 0;
    uint64_t afterEmptyRelease = 0;
    uint64_t afterRelease = 0;
    record(DrawPoolType::ForegroundUI, [&] {
        DrawPool& recording = *g_drawPool.getCurrentPool();
        recording.setOpacity(0.5f);
        g_drawPool.addFilledRect(Rect(0, 0, 8, 8), kRed);
        // Binding puts the current state aside and releasing brings it back, so the opacity of 0.5
        // set before the pass is in force again afterwards.
        recording.bindFrameBuffer(Size(16, 16));
        // A fresh state inside the pass.
        EXPECT_EQ(recording.getOpacity(), 1.0f);
        // The same rect and colour as before the bind, in a pool that drops repeats. It is kept
        // because the state differs inside the pass.
        g_drawPool.addFilledRect(Rect(0, 0, 8, 8), kRed);
        g_drawPool.addFilledRect(Rect(8, 0, 8, 8), kRed);
        beforeRelease = recording.getFrameHash().getCurrent();
        // With an empty rect the release leaves the frame hash as it was, while the release of the
        // second pass, which has a valid rect, changes it.
        recording.releaseFrameBuffer(Rect(), 2);
        afterEmptyRelease = recording.getFrameHash().getCurrent();
        EXPECT_EQ(recording.getOpacity(), 0.5f);

        recording.bindFrameBuffer(Size(16, 16));
        g_drawPool.addFilledRect(Rect(0, 0, 8, 8), kRed);
        const uint64_t beforeSecondRelease = recording.getFrameHash().getCurrent();
        recording.releaseFrameBuffer(Rect(20, 20, 16, 16), 1);
        afterRelease = recording.getFrameHash().getCurrent();
        EXPECT_NE(afterRelease, beforeSecondRelease);
    });
    EXPECT_EQ(afterEmptyRelease, beforeRelease);

    const auto frame = takeFrame(DrawPoolType::ForegroundUI);
    std::vector<DrawPassKind> kinds;
    for (const DrawCommand* command : frame)
        kinds.push_back(command->passKind);
    // The last action prepares the pool's own frame buffer.
    const std::vector<DrawPassKind> expected{DrawPassKind::Plain, DrawPassKind::FrameBufferBind, DrawPassKind::Plain,
        DrawPassKind::FrameBufferRelease, DrawPassKind::FrameBufferBind, DrawPassKind::Plain, DrawPassKind::FrameBufferRelease,
        DrawPassKind::Plain};
    ASSERT_EQ(kinds, expected);
    EXPECT_EQ(frame[1]->size, Size(16, 16));
    // Both rects of the first pass share one state, so they form one batch of 2 * 6 vertices.
    EXPECT_EQ(frame[2]->coords->getVertexCount(), 12);
    // Draws of two passes never share a batch: the pass counter is in their state.
    EXPECT_NE(frame[2]->state.hash, frame[5]->state.hash);
    EXPECT_NE(frame[0]->state.hash, frame[2]->state.hash);
    EXPECT_EQ(frame[3]->flip, 2);
    // The release carries the opacity that was set outside the pass, not the 1.0 that held inside
    // it.
    EXPECT_EQ(frame[3]->opacity, 0.5f);
    EXPECT_EQ(frame[6]->dest, Rect(20, 20, 16, 16));
    EXPECT_EQ(frame[6]->flip, 1);
}

// The refused release is logged and records nothing, and the pool stays usable: the rect drawn
// after it arrives as a normal batch.
TEST_F(DrawPoolTest, aReleaseWithoutABindIsRefused)
{
    LogCapture log;
    record(DrawPoolType::ForegroundUI, [] {
        g_drawPool.getCurrentPool()->releaseFrameBuffer(Rect(0, 0, 8, 8));
        g_drawPool.addFilledRect(Rect(0, 0, 8, 8));
    });
    EXPECT_TRUE(log.saw("a frame buffer was released that was never bound"));
    EXPECT_EQ(batchSizes(DrawPoolType::ForegroundUI), std::vector<int>{6});
}

// With the same content, the pool publishes again once 100 ms have passed since the last published
// frame. A changed hash or a requested repaint does not wait.
TEST_F(DrawPoolTest, anUnchangedFrameOfTheInterfacePoolWaitsForItsRefreshDelay)
{
    const auto drawSame = [] { g_drawPool.addFilledRect(Rect(0, 0, 8, 8), kRed); };
    record(DrawPoolType::ForegroundUI, drawSame);
    EXPECT_TRUE(g_drawPool.hasUnconsumedFrame(DrawPoolType::ForegroundUI));
    EXPECT_FALSE(pool(DrawPoolType::ForegroundUI).canRepaint());
    EXPECT_FALSE(takeFrame(DrawPoolType::ForegroundUI).empty());

    struct Step
    {
        int64_t now;
        bool published;
    };
    // The first frame went out at 10'000, so 10'099 is still too early and 10'100 is the first
    // time that is due. Publishing there starts the wait anew, which is why 10'150 is refused
    // again.
    for (const Step step : {Step{10'050, false}, Step{10'099, false}, Step{10'100, true}, Step{10'150, false}}) {
        SCOPED_TRACE(step.now);
        setNow(step.now);
        // This is asked before recording, because a frame published by the recording restarts the
        // wait and would change the answer.
        EXPECT_EQ(pool(DrawPoolType::ForegroundUI).canRepaint(), step.published);
        record(DrawPoolType::ForegroundUI, drawSame);
        EXPECT_EQ(!takeFrame(DrawPoolType::ForegroundUI).empty(), step.published);
    }

    // A changed frame goes out at once, and so does a repainted one.
    record(DrawPoolType::ForegroundUI, [] { g_drawPool.addFilledRect(Rect(0, 0, 8, 8), kBlue); });
    // The clock still stands at 10'150, inside the wait, so the frame goes out because of its new
    // colour and not because of the time.
    EXPECT_FALSE(takeFrame(DrawPoolType::ForegroundUI).empty());
    g_drawPool.repaint(DrawPoolType::ForegroundUI);
    EXPECT_TRUE(pool(DrawPoolType::ForegroundUI).canRepaint());
    record(DrawPoolType::ForegroundUI, [] { g_drawPool.addFilledRect(Rect(0, 0, 8, 8), kBlue); });
    EXPECT_FALSE(takeFrame(DrawPoolType::ForegroundUI).empty());
}

TEST_F(DrawPoolTest, anUnchangedMapFrameIsDroppedUnlessRepainted)
{
    const auto drawSame = [] { g_drawPool.addFilledRect(Rect(0, 0, 8, 8), kRed); };
    const Rect view(0, 0, 64, 64);
    g_drawPool.preDraw(DrawPoolType::Map, drawSame, nullptr, view, view);
    EXPECT_FALSE(takeFrame(DrawPoolType::Map).empty());

    // 50 seconds later the same frame is still dropped: unlike the interface pool, the map pool
    // has no delay after which unchanged content is due.
    setNow(60'000);
    EXPECT_FALSE(pool(DrawPoolType::Map).canRepaint());
    g_drawPool.preDraw(DrawPoolType::Map, drawSame, nullptr, view, view);
    EXPECT_TRUE(takeFrame(DrawPoolType::Map).empty());

    // The rects a dropped frame was recorded for still reach the main thread.
    const Rect moved(10, 10, 64, 64);
    // The draws and rects are those of the frame just dropped, so it is the repaint request that
    // lets this one through.
    g_drawPool.repaint(DrawPoolType::Map);
    g_drawPool.preDraw(DrawPoolType::Map, drawSame, nullptr, view, view);
    EXPECT_FALSE(takeFrame(DrawPoolType::Map).empty());

    // Drawn elsewhere, the same content is a new frame.
    g_drawPool.preDraw(DrawPoolType::Map, drawSame, nullptr, moved, view);
    EXPECT_FALSE(takeFrame(DrawPoolType::Map).empty());
    EXPECT_EQ(pool(DrawPoolType::Map).getPublishedRects().dest, moved);
}

// With a custom shader set, the wait for unchanged content is 50 ms instead of 100: 10'049 is
// refused and 10'050 is published.
TEST_F(DrawPoolTest, aCustomShaderRefreshesAnUnchangedFrameEveryFiftyMilliseconds)
{
    // The pool keeps a pointer to the program, so it has to outlive the recordings and the frames
    // taken from them.
    PainterShaderProgram animated;
    const auto drawWithShader = [&] {
        g_drawPool.getCurrentPool()->setShaderProgram(&animated);
        g_drawPool.addFilledRect(Rect(0, 0, 8, 8), kRed);
    };
    record(DrawPoolType::ForegroundUI, drawWithShader);
    EXPECT_FALSE(takeFrame(DrawPoolType::ForegroundUI).empty());
    setNow(10'049);
    record(DrawPoolType::ForegroundUI, drawWithShader);
    EXPECT_TRUE(takeFrame(DrawPoolType::ForegroundUI).empty());
    setNow(10'050);
    record(DrawPoolType::ForegroundUI, drawWithShader);
    EXPECT_FALSE(takeFrame(DrawPoolType::ForegroundUI).empty());
}

// This pool normally adds a draw to the first batch of its state, which would give {12, 6} here.
// After the flush the second red rect can no longer reach the first red batch, and its neighbour
// at the seam is blue, so three batches remain.
TEST_F(DrawPoolTest, aFlushClosesTheBatchesRecordedSoFar)
{
    record(DrawPoolType::CreatureInformation, [] {
        g_drawPool.addFilledRect(Rect(0, 0, 8, 8), kRed);
        g_drawPool.addFilledRect(Rect(8, 0, 8, 8), kBlue);
        g_drawPool.getCurrentPool()->flush();
        g_drawPool.addFilledRect(Rect(16, 0, 8, 8), kRed);
    });
    EXPECT_EQ(batchSizes(DrawPoolType::CreatureInformation), (std::vector<int>{6, 6, 6}));

    // Across a flush, the batches at the seam merge when their states match.
    record(DrawPoolType::Light, [] {
        g_drawPool.addFilledRect(Rect(0, 0, 8, 8), kRed);
        g_drawPool.getCurrentPool()->flush();
        g_drawPool.addFilledRect(Rect(8, 0, 8, 8), kRed);
    });
    EXPECT_EQ(batchSizes(DrawPoolType::Light), std::vector<int>{12});
}

TEST_F(DrawPoolTest, actionsGoToTheThirdListOfTheMapAndTheFirstOfOthers)
{
    std::vector<int> ran;
    record(DrawPoolType::Light, [&] {
        g_drawPool.getCurrentPool()->setDrawOrder(DrawOrder::Second);
        g_drawPool.addFilledRect(Rect(0, 0, 8, 8));
        g_drawPool.getCurrentPool()->addAction([&] { ran.push_back(1); });
    });
    const auto light = takeFrame(DrawPoolType::Light);
    ASSERT_EQ(light.size(), 2u);
    // The action was recorded after the rect and while the second order was set, yet it comes
    // first in the frame: it went to the first list.
    EXPECT_TRUE(light[0]->action);

    record(DrawPoolType::Map, [&] {
        g_drawPool.getCurrentPool()->addAction([&] { ran.push_back(2); });
        // The fourth order is recorded before the second, so the frame checked below shows the
        // order of the lists and not that of the calls.
        g_drawPool.getCurrentPool()->setDrawOrder(DrawOrder::Fourth);
        g_drawPool.addFilledRect(Rect(0, 0, 8, 8));
        g_drawPool.getCurrentPool()->setDrawOrder(DrawOrder::Second);
        g_drawPool.addFilledRect(Rect(8, 0, 8, 8));
    });
    const auto map = takeFrame(DrawPoolType::Map);
    // Second-order batch, the two actions of the third list (ours and the
    // frame buffer's), then the fourth-order batch.
    ASSERT_EQ(map.size(), 4u);
    EXPECT_TRUE(map[0]->coords);
    EXPECT_TRUE(map[1]->action);
    EXPECT_TRUE(map[2]->action);
    EXPECT_TRUE(map[3]->coords);
}

// Two threads record into different pools at the same time. If they shared the current pool, the
// type checks inside the loops would fail and the vertex counts would mix.
TEST_F(DrawPoolTest, eachThreadRecordsIntoItsOwnCurrentPool)
{
    EXPECT_EQ(g_drawPool.getCurrentType(), DrawPoolType::None);
    const auto recordOn = [](DrawPoolType type, int quads) {
        g_drawPool.preDraw(type, [&] {
            for (int i = 0; i < quads; ++i) {
                EXPECT_EQ(g_drawPool.getCurrentType(), type);
                // The rects differ in x, so no draw is a repeat of an earlier one, and having the
                // same state they end up in one batch: 200 * 6 = 1200 and 300 * 6 = 1800 vertices.
                g_drawPool.addFilledRect(Rect(i, 0, 1, 1));
                // Yielding after each draw makes it more likely that the two recordings really
                // interleave.
                std::this_thread::yield();
            }
        });
        EXPECT_EQ(g_drawPool.getCurrentType(), DrawPoolType::None);
    };
    std::thread light(recordOn, DrawPoolType::Light, 200);
    std::thread foreground(recordOn, DrawPoolType::ForegroundMap, 300);
    light.join();
    foreground.join();
    EXPECT_EQ(batchSizes(DrawPoolType::Light), std::vector<int>{1200});
    EXPECT_EQ(batchSizes(DrawPoolType::ForegroundMap), std::vector<int>{1800});
}

TEST_F(DrawPoolTest, aDrawOutsideARecordingIsDroppedWithOneErrorPerThread)
{
    LogCapture log;
    // The error is reported once per thread. A new thread has reported nothing yet, so two draws
    // must give exactly one line, whatever the main thread did before.
    std::thread drawer([] {
        g_drawPool.addFilledRect(Rect(0, 0, 8, 8));
        g_drawPool.addFilledRect(Rect(0, 0, 8, 8));
    });
    drawer.join();
    const auto lines = log.lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
            [](const std::string& line) { return line.find("a draw was made outside the recording of a draw pool") != std::string::npos; }),
        1);
    for (size_t type = 0; type < kDrawPoolCount; ++type)
        EXPECT_FALSE(g_drawPool.hasUnconsumedFrame(static_cast<DrawPoolType>(type)));
}

// The exception passes through preDraw() to the caller. On the way the current pool is reset to
// None, and the half-recorded frame is not published.
TEST_F(DrawPoolTest, aThrowingRecordingLeavesNothingBehind)
{
    EXPECT_THROW(record(DrawPoolType::Light,
                     [] {
                         g_drawPool.addFilledRect(Rect(0, 0, 8, 8));
                         throw std::runtime_error("draw failed");
                     }),
        std::runtime_error);
    EXPECT_EQ(g_drawPool.getCurrentType(), DrawPoolType::None);
    EXPECT_FALSE(g_drawPool.hasUnconsumedFrame(DrawPoolType::Light));

    record(DrawPoolType::Light, [] { g_drawPool.addFilledRect(Rect(8, 0, 8, 8)); });
    // The next rect has the same state as the one recorded before the throw, so a leftover would
    // merge with it and give 12 vertices instead of 6.
    EXPECT_EQ(batchSizes(DrawPoolType::Light), std::vector<int>{6});
}

// Disabling hides a waiting frame but does not discard it: once the pool is enabled again, the
// same frame is reported without a new recording.
TEST_F(DrawPoolTest, aDisabledPoolHoldsNoUnconsumedFrame)
{
    record(DrawPoolType::Light, [] { g_drawPool.addFilledRect(Rect(0, 0, 8, 8)); });
    pool(DrawPoolType::Light).setEnabled(false);
    EXPECT_FALSE(g_drawPool.hasUnconsumedFrame(DrawPoolType::Light));
    pool(DrawPoolType::Light).setEnabled(true);
    EXPECT_TRUE(g_drawPool.hasUnconsumedFrame(DrawPoolType::Light));
}

TEST_F(DrawPoolTest, withoutAtlasesTheStatsSayDisabled)
{
    EXPECT_EQ(g_drawPool.getStats(), "map=disabled | fg=disabled");
}

}

// What fonts, animated textures and particles draw through lands in the
// recording thread's pool.
TEST_F(DrawPoolTest, theSharedDrawTargetRecordsIntoTheCurrentPool)
{
    DrawPoolDrawTarget target;
    const auto texture = std::make_shared<Texture>(Size(8, 8));
    const Rect rect(0, 0, 8, 8);
    record(DrawPoolType::ForegroundUI, [&] {
        // The casts pick the interface to draw through. The rect and texture are the same both
        // times, but the composition mode differs, so the second draw is not dropped as a repeat.
        // It must also come out as Normal, which shows that Add held for one draw.
        static_cast<ParticleDrawTarget&>(target).addTexturedRect(rect, texture, rect, Color::white, CompositionMode::Add);
        static_cast<TextureDrawTarget&>(target).addTexturedRect(rect, texture, rect, Color::white);
        EXPECT_EQ(target.getAtlasRegion(*texture), nullptr);
    });
    const std::vector<const DrawCommand*> drawn = batches(DrawPoolType::ForegroundUI);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0]->state.compositionMode, CompositionMode::Add);
    EXPECT_EQ(drawn[1]->state.compositionMode, CompositionMode::Normal);

    // An animated texture's next frame is published even when it looks the same.
    const Rect view(0, 0, 64, 64);
    const auto drawSame = [] { g_drawPool.addFilledRect(Rect(0, 0, 8, 8), kRed); };
    g_drawPool.preDraw(DrawPoolType::Map, drawSame, nullptr, view, view);
    takeFrame(DrawPoolType::Map);
    // Time alone does not bring out an unchanged map frame, so the frame below is published
    // because of the repaint request made through the target.
    setNow(60'000);
    target.repaint(TextureDrawTarget::Pool::Map);
    g_drawPool.preDraw(DrawPoolType::Map, drawSame, nullptr, view, view);
    EXPECT_FALSE(takeFrame(DrawPoolType::Map).empty());
}
