// The painter's state cache against sending the same state to the driver
// every time, and a call through the GL table against a direct call.

#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/glfunctions.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/painter.h>

#include <support/softwarecontext.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <type_traits>

namespace {

// Three pairs of benchmarks, a baseline beside the painter or the GL table, all on one shared
// context and skipped with an error when there is none. The state pair and the call pair run on
// the real driver. The draw pair puts counting stubs into g_gl for the length of the run, so it
// times only the work on the CPU and reports how many table calls a draw makes.
void BM_BaselineStateSentEveryTime(benchmark::State& state)
{
    if (!makeSoftwareGraphicsContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
        glEnable(GL_SCISSOR_TEST);
        glScissor(10, 10, 20, 20);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindTexture(GL_TEXTURE_2D, 1);
    }
}

void BM_PainterStateCacheHits(benchmark::State& state)
{
    if (!makeSoftwareGraphicsContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    Painter& painter = *g_painter;
    for (auto _ : state) {
        // The same values on every pass, so from the second one on each setter is asked for what
        // it was last given.
        painter.setCompositionMode(CompositionMode::Multiply);
        painter.setBlendEquation(BlendEquation::Add);
        painter.setClipRect(Rect(10, 34, 20, 20));
        painter.setAlphaWriting(true);
        painter.setTexture(1, nullptr);
    }
    // The painter is global and outlives this run; the multiply mode and the clip must not reach
    // the next benchmark.
    painter.resetState();
}

// A repeated draw of one state, as a replayed batch list has, with the GL
// table pointing at stubs that only count: what is measured is the work in
// front of the driver and the calls that reach it. The baseline sends the
// program and its uniforms before every draw.
int64_t stubCalls = 0;

template<typename Function>
struct CountingStub;

// Takes a function pointer type apart, so that call() has the very signature of the table entry it
// replaces. The general template has no body, so an entry of another kind would not compile.
template<typename Result, typename... Args>
struct CountingStub<Result (*)(Args...)>
{
    static Result call(Args...)
    {
        ++stubCalls;
        // A void function cannot return Result{}; the others give back zero or null.
        if constexpr (!std::is_void_v<Result>)
            return Result{};
    }
};

// Holds the stubs in g_gl for its own lifetime. The member initializer copies the real table
// before the body overwrites it, and the destructor puts it back on every way out of the scope.
class StubbedGl
{
public:
    StubbedGl() : m_driver(g_gl)
    {
#define ZB_GL_STUB(name, function) g_gl.name = &CountingStub<decltype(GlFunctions::name)>::call;
        ZB_GL_FUNCTIONS(ZB_GL_STUB)
#undef ZB_GL_STUB
        stubCalls = 0;
    }
    ~StubbedGl()
    {
        g_gl = m_driver;
    }

private:
    // A copy and not a reference, since g_gl itself is overwritten.
    GlFunctions m_driver;
};

void BM_BaselineDrawWithFullState(benchmark::State& state)
{
    if (!makeSoftwareGraphicsContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    CoordsBuffer coords;
    coords.addRect(Rect(0, 0, 2, 2));
    const Matrix3& projection = g_painter->getProjectionMatrix();
    StubbedGl stubs;
    for (auto _ : state) {
        // Seven table calls a pass, so glCallsPerDraw comes to 7 here. The program and the uniform
        // locations are mere numbers to the stubs; none of them has to exist.
        g_gl.useProgram(1);
        g_gl.uniformMatrix3fv(0, 1, GL_FALSE, Matrix3::kIdentity.data());
        g_gl.uniformMatrix3fv(1, 1, GL_FALSE, projection.data());
        g_gl.uniform4f(2, 1, 1, 1, 1);
        g_gl.uniform1f(3, 1);
        g_gl.vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, coords.getVertexArray());
        g_gl.drawArrays(GL_TRIANGLES, 0, coords.getVertexCount());
    }
    state.counters["glCallsPerDraw"] = static_cast<double>(stubCalls) / static_cast<double>(state.iterations());
}

void BM_PainterDrawWithCachedState(benchmark::State& state)
{
    if (!makeSoftwareGraphicsContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    CoordsBuffer coords;
    coords.addRect(Rect(0, 0, 2, 2));
    // One draw on the real driver, so that what a first draw sets up is neither timed nor counted.
    // After the stubs it would be counted, and would work with their zero results.
    g_painter->drawCoords(coords);
    StubbedGl stubs;
    for (auto _ : state)
        g_painter->drawCoords(coords);
    state.counters["glCallsPerDraw"] = static_cast<double>(stubCalls) / static_cast<double>(state.iterations());
}

void BM_BaselineDirectGlCall(benchmark::State& state)
{
    if (!makeSoftwareGraphicsContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state)
        glBlendEquation(GL_FUNC_ADD);
}

void BM_GlTableCall(benchmark::State& state)
{
    if (!makeSoftwareGraphicsContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    // The table holds the driver's functions here, as StubbedGl lives only inside the draw
    // benchmarks.
    for (auto _ : state)
        g_gl.blendEquation(GL_FUNC_ADD);
}

BENCHMARK(BM_BaselineStateSentEveryTime);
BENCHMARK(BM_PainterStateCacheHits);
BENCHMARK(BM_BaselineDrawWithFullState);
BENCHMARK(BM_PainterDrawWithCachedState);
BENCHMARK(BM_BaselineDirectGlCall);
BENCHMARK(BM_GlTableCall);

} // namespace
