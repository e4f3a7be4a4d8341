// One map frame (support/mapframe.h) recorded into the map pool and
// replayed, against a plain batched GLES2 loop that draws the same
// alpha-blended quads into a frame buffer that is then drawn to the screen.
// Quads of 32 x 32 pixels, and of 8 x 8, where the cost per quad dominates.
// Timed in real time: the software driver rasterises on threads of its own
// while this one waits in glFinish.

#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>

#include <support/mapframe.h>
#include <support/softwarecontext.h>

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using MapFrame::kViewSize;
using MapFrame::Quad;

// Draws the same list of quads by two routes and times each frame until GL has finished it. This
// benchmark records the quads into the map pool, whose frame buffer has the size of the view, and
// lets the pool manager replay them; BM_PlainGlesMapFrame builds vertex arrays itself and calls GL
// directly, first into its own frame buffer and then to the screen. Both take their quads and
// sprite sheet from MapFrame, with the benchmark's argument choosing the quad size. They share the
// software graphics context, so the plain loop has to put the painter's state right when it is
// done.
void BM_DrawPoolMapFrame(benchmark::State& state)
{
    if (!makeSoftwareGraphicsContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    const std::vector<Quad> quads = MapFrame::quads(static_cast<int>(state.range(0)));
    const auto texture = std::make_shared<Texture>(MapFrame::spriteSheet(), MipmapChain::None);
    g_graphics.setViewportSize(kViewSize);
    g_drawPool.init();
    g_drawPool.get(DrawPoolType::Map)->resizeFrameBuffer(kViewSize);
    // Used as both destination and source, so the frame buffer is copied to the screen at its own
    // size.
    const Rect view(Point(0, 0), kViewSize);
    const auto drawMap = [&] {
        for (const Quad& quad : quads)
            g_drawPool.addTexturedRect(quad.dest, texture, quad.src);
    };

    for (auto _ : state) {
        // Every frame is a new one, as when creatures walk.
        g_drawPool.repaint(DrawPoolType::Map);
        // No second callback is needed, and the opaque black matches the clear colour of the plain
        // loop.
        g_drawPool.preDraw(DrawPoolType::Map, drawMap, nullptr, view, view, Color(0, 0, 0, 255));
        g_drawPool.draw();
        // Waits for the drawing inside the timed loop; without it GL could still be working when
        // the iteration ends.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(quads.size()));
    g_drawPool.terminate();
}

// Compiles both shaders, then fixes the attribute places before linking, because a binding takes
// effect only at the link. The caller relies on positions being attribute 0 and texture
// coordinates attribute 1, and never asks for their places. Needs a current GL context.
GLuint compileProgram(const char* vertexSource, const char* fragmentSource)
{
    const auto compile = [](GLenum type, const char* source) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertexSource));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentSource));
    glBindAttribLocation(program, 0, "a_Vertex");
    glBindAttribLocation(program, 1, "a_TexCoord");
    glLinkProgram(program);
    return program;
}

// The same frame the way a hand-written GLES2 renderer draws it: one vertex
// array built per frame, one texture, one draw call, then the frame buffer
// copied to the screen with blending off.
void BM_PlainGlesMapFrame(benchmark::State& state)
{
    if (!makeSoftwareGraphicsContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    const std::vector<Quad> quads = MapFrame::quads(static_cast<int>(state.range(0)));
    // The scale brings positions to 0..1, and the rest maps them to clip space. With u_Flip.x at
    // 1, y becomes 1 - 2y, so y = 0 is the top edge; at -1 it becomes 2y - 1, so y = 0 is the
    // bottom edge.
    const GLuint program = compileProgram(
        "attribute vec2 a_Vertex; attribute vec2 a_TexCoord; uniform vec2 u_Scale; uniform vec2 u_Flip; varying vec2 v_TexCoord;\n"
        "void main() { gl_Position = vec4(a_Vertex * u_Scale * vec2(2.0, -2.0 * u_Flip.x) + vec2(-1.0, u_Flip.x), 0.0, 1.0); "
        "v_TexCoord = a_TexCoord; }\n",
        "precision mediump float; uniform sampler2D u_Tex0; varying vec2 v_TexCoord;\n"
        "void main() { gl_FragColor = texture2D(u_Tex0, v_TexCoord); }\n");
    const GLint scale = glGetUniformLocation(program, "u_Scale");
    const GLint flip = glGetUniformLocation(program, "u_Flip");

    const ImagePtr sheet = MapFrame::spriteSheet();
    GLuint sprites = 0;
    glGenTextures(1, &sprites);
    glBindTexture(GL_TEXTURE_2D, sprites);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, MapFrame::kAtlasSide, MapFrame::kAtlasSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, sheet->getPixelData());
    // The default minifying filter reads mipmaps, and a texture with only level 0 would then be
    // incomplete; the target below needs the same setting.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    GLuint target = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    // A null pointer reserves the storage without filling it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kViewSize.width, kViewSize.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GLint screen = 0;
    // The screen's frame buffer is asked for, not taken to be 0, and must be read before another
    // is bound.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
    GLuint frameBuffer = 0;
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen));

    std::vector<float> vertices;
    std::vector<float> texCoords;
    const float texel = 1.0f / MapFrame::kAtlasSide;
    // Two triangles over the unit square; the same numbers serve as positions and as texture
    // coordinates.
    const float screenQuad[] = {0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1};
    glUseProgram(program);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // Clears and draws both obey the scissor, so one left on by earlier drawing would cut the
    // frame.
    glDisable(GL_SCISSOR_TEST);

    for (auto _ : state) {
        // Clearing keeps the capacity, so frames after the first fill the arrays without
        // allocating.
        vertices.clear();
        texCoords.clear();
        for (const Quad& quad : quads) {
            const auto x1 = static_cast<float>(quad.dest.x1);
            const auto y1 = static_cast<float>(quad.dest.y1);
            // The right and bottom of a Rect are its last pixels, not its edges: a quad of 32
            // pixels from x = 0 has x2 = 31 and needs its edge at 32.
            const auto x2 = static_cast<float>(quad.dest.x2 + 1);
            const auto y2 = static_cast<float>(quad.dest.y2 + 1);
            vertices.insert(vertices.end(), {x1, y1, x2, y1, x1, y2, x1, y2, x2, y1, x2, y2});
            const float u1 = quad.src.x1 * texel;
            const float v1 = quad.src.y1 * texel;
            const float u2 = (quad.src.x2 + 1) * texel;
            const float v2 = (quad.src.y2 + 1) * texel;
            texCoords.insert(texCoords.end(), {u1, v1, u2, v1, u1, v2, u1, v2, u2, v1, u2, v2});
        }

        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glViewport(0, 0, kViewSize.width, kViewSize.height);
        // Set ahead of the clear, which obeys the mask too, so neither the clear nor the quads
        // write alpha to the target.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        // The screen pass of the frame before left the target bound, and sampling a texture while
        // drawing into it is undefined.
        glBindTexture(GL_TEXTURE_2D, sprites);
        glUniform2f(scale, 1.0f / kViewSize.width, 1.0f / kViewSize.height);
        glUniform2f(flip, 1.0f, 0.0f);
        // These point into the vectors' own memory, so they are set after the filling, which may
        // move it, and again each frame, since the screen pass points them elsewhere.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices.data());
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, texCoords.data());
        // Two floats make a vertex: 100 quads give 1200 floats and 600 vertices.
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 2));

        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen));
        glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, target);
        glUniform2f(scale, 1.0f, 1.0f);
        // The first pass put the view's top row at the top of the target, which is v = 1; with the
        // flip at -1, v = 1 lands at the top of the screen, so the picture stays upright.
        glUniform2f(flip, -1.0f, 0.0f);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, screenQuad);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, screenQuad);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glFinish();
    }
    // Counts quads, as the pool benchmark does, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(quads.size()));

    // A program still in use is only marked for deletion, so it is released first.
    glUseProgram(0);
    glDeleteFramebuffers(1, &frameBuffer);
    glDeleteTextures(1, &target);
    glDeleteTextures(1, &sprites);
    glDeleteProgram(program);
    // A new painter sends its whole state, which this loop changed behind its back.
    g_graphics.init(Size(64, 64));
}

}

BENCHMARK(BM_PlainGlesMapFrame)->Arg(32)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DrawPoolMapFrame)->Arg(32)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
