// The painter keeps the GL state it sent and sends only what changes: these
// tests watch the GL calls it makes.

#include <framework/core/clock.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/paintershadersources.h>
#include <framework/graphics/gl/texture.h>

#include <support/glcallrecorder.h>
#include <support/glcontextfixture.h>
#include <support/logcapture.h>

#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
// Formats an expected call through the recorder's own function, so that expected and recorded
// calls can be compared as plain strings.
const auto call = [](auto... parts) { return GlCallRecorder::call(parts...); };

// A texture that shows a GL name it does not own, as an animation shows its
// frames' names; it can be told to show another.
class NamedTexture : public Texture
{
public:
    explicit NamedTexture(uint32_t name) { show(name); }
    // Sets the name back to 0 before the base destructor runs, since the name is not this object's
    // to delete.
    ~NamedTexture() override { show(0); }
    void show(uint32_t name) { mirrorGlName(name); }
};

// Pairs the fixture's painter with a call recorder. A test brings the painter into a known state,
// clears the recorder, does one step and compares the calls that step made.
class PainterStateTest : public GlContextFixture
{
protected:
    Painter& painter() { return *g_painter; }

    static CoordsBuffer solidRect()
    {
        CoordsBuffer coords;
        coords.addRect(Rect(0, 0, 4, 4));
        return coords;
    }

    // Differs from solidRect in having texture coordinates, which sends the batch down the
    // textured path, with its own program and vertex array 1.
    static CoordsBuffer texturedRect()
    {
        CoordsBuffer coords;
        coords.addRect(Rect(0, 0, 4, 4), Rect(0, 0, 4, 4));
        return coords;
    }

    // Built with the fixture object, before SetUp, so it may already hold setup calls; hence the
    // clear before a measured step.
    GlCallRecorder m_gl;
};

TEST_F(PainterStateTest, aNewPainterSendsItsWholeStateAfterBuildingItsPrograms)
{
    m_gl.clear();
    Painter fresh(Size(32, 16), Painter::GlContext::Current);

    // Order matters here. The scissor box is set to the full target even though the test is then
    // disabled, and the colour mask leaves alpha unwritten.
    const Calls expectedTail = {
        call("viewport", 0, 0, 32, 16),
        call("blendFuncSeparate", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE),
        call("blendEquation", GL_FUNC_ADD),
        call("scissor", 0, 0, 32, 16),
        call("disable", GL_SCISSOR_TEST),
        call("colorMask", 1, 1, 1, 0),
        call("enableVertexAttribArray", 0),
        call("enableVertexAttribArray", 1),
    };
    const Calls& calls = m_gl.calls();
    // Guards the iterator arithmetic below, which would step before the start of a shorter list.
    ASSERT_GE(calls.size(), expectedTail.size());
    // Only the tail is compared, because the calls that build the programs come first.
    EXPECT_EQ(Calls(calls.end() - static_cast<long>(expectedTail.size()), calls.end()), expectedTail);
    EXPECT_EQ(m_gl.count("linkProgram"), 4u);
    EXPECT_EQ(fresh.getProjectionMatrix(), Painter::orthographicProjection(Size(32, 16)));
}

TEST_F(PainterStateTest, eachCompositionModeIsOneBlendCallAndARepeatSendsNothing)
{
    struct Case
    {
        CompositionMode mode;
        std::string blendCall;
    };
    // Normal comes last because the painter starts in it: as the first row it would send nothing
    // and the test would fail.
    const Case cases[] = {
        {CompositionMode::Multiply, call("blendFunc", GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA)},
        {CompositionMode::Add, call("blendFunc", GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR)},
        {CompositionMode::Replace, call("blendFunc", GL_ONE, GL_ZERO)},
        {CompositionMode::DestinationBlending, call("blendFunc", GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA)},
        {CompositionMode::Light, call("blendFunc", GL_ZERO, GL_SRC_COLOR)},
        {CompositionMode::Normal, call("blendFuncSeparate", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.blendCall);
        m_gl.clear();
        painter().setCompositionMode(row.mode);
        // The repeat has to add no call, so the list below holds a single entry.
        painter().setCompositionMode(row.mode);
        EXPECT_EQ(m_gl.calls(), Calls{row.blendCall});
    }
}

TEST_F(PainterStateTest, aModeOutsideTheTableLeavesTheBlendFunctionAsItIs)
{
    m_gl.clear();
    // The value 9 matches no known mode. The painter still stores it, as the getter shows, but
    // sends no blend call.
    painter().setCompositionMode(static_cast<CompositionMode>(9));
    EXPECT_TRUE(m_gl.calls().empty());
    EXPECT_EQ(painter().getCompositionMode(), static_cast<CompositionMode>(9));
}

TEST_F(PainterStateTest, theScissorCountsRowsFromTheBottomOfTheTarget)
{
    // Done before the clear so that the viewport call stays out of the lists below.
    painter().setResolution(Size(800, 600));
    m_gl.clear();

    painter().setClipRect(Rect(Point(10, 20), Point(109, 69)));
    painter().setClipRect(Rect(Point(10, 20), Point(109, 69)));
    // Both corners are inclusive, so the size is 109 - 10 + 1 = 100 by 69 - 20 + 1 = 50. GL counts
    // from the bottom, so the lower edge is 600 - 69 - 1 = 530. The second, equal clip sends
    // nothing.
    EXPECT_EQ(m_gl.calls(), (Calls{call("enable", GL_SCISSOR_TEST), call("scissor", 10, 530, 100, 50)}));

    m_gl.clear();
    painter().setClipRect(Rect());
    // Removing the clip first widens the box to the whole target and then disables the test.
    EXPECT_EQ(m_gl.calls(), (Calls{call("scissor", 0, 0, 800, 600), call("disable", GL_SCISSOR_TEST)}));
}

TEST_F(PainterStateTest, theViewportFollowsOnlyANewResolution)
{
    m_gl.clear();
    // The painter already has this resolution, so nothing is sent.
    painter().setResolution(kSurfaceSize);
    EXPECT_TRUE(m_gl.calls().empty());

    painter().setResolution(Size(128, 32));
    EXPECT_EQ(m_gl.calls(), Calls{call("viewport", 0, 0, 128, 32)});
    EXPECT_EQ(painter().getProjectionMatrix(), Painter::orthographicProjection(Size(128, 32)));

    // A positive y scale with offset -1 puts row 0 at the bottom, where y = 0 gives -1 and y = 16
    // gives 1. A matrix passed in replaces the orthographic one the painter would derive from the
    // size.
    const Matrix3 flipped(Matrix3::Cells{2.0f / 16, 0, 0, 0, 2.0f / 16, 0, -1, -1, 1});
    painter().setResolution(Size(16, 16), flipped);
    EXPECT_EQ(painter().getProjectionMatrix(), flipped);
}

TEST_F(PainterStateTest, aSecondIdenticalDrawSendsOnlyItsVertices)
{
    const CoordsBuffer coords = solidRect();
    // The first draw binds the program and sends its uniforms, leaving the vertices as the only
    // thing the second has to send.
    painter().drawCoords(coords);
    m_gl.clear();
    painter().drawCoords(coords);
    // Two triangles make 6 vertices of 2 floats each. The vertex address is recorded as "ptr", so
    // the comparison does not depend on where the buffer lies.
    EXPECT_EQ(m_gl.calls(), (Calls{call("vertexAttribPointer", 0, 2, GL_FLOAT, 0, 0, "ptr"), call("drawArrays", GL_TRIANGLES, 0, 6)}));

    m_gl.clear();
    painter().setColor(Color(255, 0, 0));
    painter().drawCoords(coords);
    painter().drawCoords(coords);
    // The colour goes out with the first of the two draws, and the second finds it unchanged.
    EXPECT_EQ(m_gl.count("uniform4f"), 1u);
    EXPECT_EQ(m_gl.count("uniformMatrix3fv"), 0u);
    EXPECT_EQ(m_gl.count("useProgram"), 0u);
    EXPECT_EQ(m_gl.count("drawArrays"), 2u);
}

TEST_F(PainterStateTest, eachProgramKeepsItsOwnUniformCache)
{
    GLuint texture = 0;
    // Needed for a nonzero name, since a textured batch is skipped while no texture is set.
    glGenTextures(1, &texture);
    painter().setTexture(texture, nullptr);
    const CoordsBuffer solid = solidRect();
    const CoordsBuffer textured = texturedRect();
    // Drawing once with both programs fills both uniform caches, so that only the new transform is
    // left to send. The textured one is last, so the first solid draw in the loop counts as a
    // switch.
    painter().drawCoords(solid);
    painter().drawCoords(textured);
    painter().setTransformMatrix(Matrix3(Matrix3::Cells{1, 0, 0, 0, 1, 0, 5, 5, 1}));
    m_gl.clear();

    // The new transform reaches each program once; switching between them
    // binds each one again but sends nothing else twice.
    for (int round = 0; round < 2; ++round) {
        painter().drawCoords(solid);
        painter().drawCoords(textured);
    }
    EXPECT_EQ(m_gl.count("uniformMatrix3fv"), 2u);
    EXPECT_EQ(m_gl.count("useProgram"), 4u);
    // Array 1 goes off for the untextured batch and on again for the textured one.
    EXPECT_EQ(m_gl.count("disableVertexAttribArray"), 2u);
    EXPECT_EQ(m_gl.count("enableVertexAttribArray"), 2u);
    glDeleteTextures(1, &texture);
}

TEST_F(PainterStateTest, aTextureIsBoundOnlyWhenItsNameChanges)
{
    const Matrix3 matrix(Matrix3::Cells{0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 1});
    m_gl.clear();
    // The second call repeats both name and matrix and must add nothing to the recorder.
    painter().setTexture(7, &matrix);
    painter().setTexture(7, &matrix);
    EXPECT_EQ(m_gl.calls(), Calls{call("bindTexture", GL_TEXTURE_2D, 7)});
    // The painter hands back the very pointer it was given, so the caller has to keep the matrix
    // alive while it is set.
    EXPECT_EQ(painter().getTextureMatrix(), &matrix);

    // Name 0 forgets the binding without a call; the next texture binds anew.
    m_gl.clear();
    painter().setTexture(0, nullptr);
    EXPECT_TRUE(m_gl.calls().empty());
    EXPECT_EQ(painter().getTexture(), 0u);
    painter().setTexture(7, &matrix);
    EXPECT_EQ(m_gl.count("bindTexture"), 1u);
}

TEST_F(PainterStateTest, aTexturedBatchWithoutABoundTextureDrawsNothing)
{
    m_gl.clear();
    // No texture is set at this point, so the textured batch is dropped before it sends anything;
    // the empty batch is dropped as well.
    painter().drawCoords(texturedRect());
    painter().drawCoords(CoordsBuffer());
    EXPECT_TRUE(m_gl.calls().empty());
}

TEST_F(PainterStateTest, resetStateSendsOnlyWhatItReverts)
{
    m_gl.clear();
    // The painter is already in its default state, so a reset has nothing to send.
    painter().resetState();
    EXPECT_TRUE(m_gl.calls().empty());

    painter().setCompositionMode(CompositionMode::Multiply);
    painter().setBlendEquation(BlendEquation::Subtract);
    painter().setClipRect(Rect(1, 1, 8, 8));
    painter().setAlphaWriting(true);
    painter().setOpacity(0.5f);
    painter().setColor(Color(1, 2, 3));
    m_gl.clear();
    painter().resetState();
    // Five of the changed settings live in GL and are reverted by one call each, or two for the
    // clip. Opacity and colour are not sent by the reset, so they are checked through their
    // getters instead.
    EXPECT_EQ(m_gl.calls(),
        (Calls{
            call("blendFuncSeparate", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE),
            call("blendEquation", GL_FUNC_ADD),
            call("scissor", 0, 0, 64, 64),
            call("disable", GL_SCISSOR_TEST),
            call("colorMask", 1, 1, 1, 0),
        }));
    EXPECT_EQ(painter().getOpacity(), 1.0f);
    EXPECT_EQ(painter().getColor(), Color::white);
}

TEST_F(PainterStateTest, aProgramThatDoesNotLinkIsNeverMadeCurrent)
{
    // Has no shaders attached, so linking it must fail.
    PainterShaderProgram empty;
    painter().setShaderProgram(&empty);
    m_gl.clear();
    LogCapture log;
    // The recorder was cleared after setShaderProgram, so the one link attempt counted below comes
    // from this draw. When it fails, the draw gives up without making the program current and logs
    // a warning.
    painter().drawCoords(solidRect());

    EXPECT_EQ(m_gl.count("linkProgram"), 1u);
    EXPECT_EQ(m_gl.count("useProgram"), 0u);
    EXPECT_EQ(m_gl.count("drawArrays"), 0u);
    EXPECT_FALSE(empty.isLinked());
    EXPECT_TRUE(log.saw("WARNING")) << ::testing::PrintToString(log.lines());
    // The painter was given a raw pointer to a local, so it has to be unset before the local goes
    // out of scope.
    painter().setShaderProgram(nullptr);
}

TEST_F(PainterStateTest, timeIsTheClockSecondsSinceTheProgramWasLinked)
{
    // The clock is shared by the whole process, so its value is kept here and put back at the end.
    const ticks_t before = g_clock.micros();
    // Must come before link, which takes the program's starting time from the clock.
    g_clock.setCurrentMicros(10'000'000);
    auto program = std::make_shared<PainterShaderProgram>();
    ASSERT_TRUE(program->addShaderFromSourceCode(ShaderType::Vertex,
        "attribute highp vec2 a_Vertex;\n"
        "void main() { gl_Position = vec4(a_Vertex, 0.0, 1.0); }\n"));
    ASSERT_TRUE(program->addShaderFromSourceCode(ShaderType::Fragment,
        "uniform float u_Time;\n"
        "void main() { gl_FragColor = vec4(u_Time); }\n"));
    ASSERT_TRUE(program->link());

    g_clock.setCurrentMicros(12'500'000);
    painter().setShaderProgram(program.get());
    m_gl.clear();
    painter().drawCoords(solidRect());
    // Linked at 10,000,000 and drawn at 12,500,000 microseconds, so the shader gets 2.5 seconds.
    EXPECT_EQ(m_gl.callsOf("uniform1f"), Calls{call("uniform1f", program->getUniformLocation(ShaderUniform::Time), 2.5f)});

    painter().setShaderProgram(nullptr);
    g_clock.setCurrentMicros(before);
}

TEST_F(PainterStateTest, multiTexturesBindToUnitsOneToThreeAndAFourthIsRefused)
{
    GLuint names = 40;
    std::vector<std::shared_ptr<NamedTexture>> textures;
    // The loader is static, shared by all programs, so the old one is kept to be restored.
    const PainterShaderProgram::MultiTextureLoader programLoader = PainterShaderProgram::getMultiTextureLoader();
    // The loader captures locals by reference and gives out names from 40 up, so it must not stay
    // installed after the test body ends.
    PainterShaderProgram::setMultiTextureLoader([&](const std::string&) {
        textures.push_back(std::make_shared<NamedTexture>(names++));
        return textures.back();
    });
    auto program = std::make_shared<PainterShaderProgram>();
    {
        LogCapture log;
        for (const char* file : {"/a.png", "/b.png", "/c.png", "/d.png"})
            program->addMultiTexture(file);
        EXPECT_TRUE(log.saw("ERROR: cannot add more multi textures to shader, the max is 3"));
    }
    // Restored before the first ASSERT that could leave the test early, which would leave a loader
    // with dangling references.
    PainterShaderProgram::setMultiTextureLoader(programLoader);
    ASSERT_EQ(program->getMultiTextures().size(), 3u);

    std::string vertexSource(PainterShaderSources::kTexturedVertexMain);
    vertexSource += PainterShaderSources::kPosition;
    ASSERT_TRUE(program->addShaderFromSourceCode(ShaderType::Vertex, vertexSource));
    ASSERT_TRUE(program->addShaderFromSourceCode(ShaderType::Fragment,
        "varying vec2 v_TexCoord;\n"
        "void main() { gl_FragColor = vec4(v_TexCoord, 0.0, 1.0); }\n"));
    painter().setShaderProgram(program.get());
    // Name 3 is bound to unit 0 before the recorder is cleared, so it is missing from the expected
    // list.
    painter().setTexture(3, nullptr);
    m_gl.clear();
    painter().drawCoords(texturedRect());

    // The three textures take units 1 to 3 in the order they were added. Unit 0 is made active
    // again at the end, because the painter's ordinary texture is bound there.
    const Calls units = {
        call("activeTexture", GL_TEXTURE1),
        call("bindTexture", GL_TEXTURE_2D, 40),
        call("activeTexture", GL_TEXTURE2),
        call("bindTexture", GL_TEXTURE_2D, 41),
        call("activeTexture", GL_TEXTURE3),
        call("bindTexture", GL_TEXTURE_2D, 42),
        call("activeTexture", GL_TEXTURE0),
    };
    // Keeps only the texture calls, so program, uniform and vertex calls do not disturb the
    // comparison.
    const auto bindings = [this] {
        Calls found;
        for (const std::string& text : m_gl.calls()) {
            if (text.starts_with("activeTexture(") || text.starts_with("bindTexture("))
                found.push_back(text);
        }
        return found;
    };
    EXPECT_EQ(bindings(), units);

    // A texture that shows another name since (an animation's next frame)
    // is bound by that name.
    textures[1]->show(51);
    m_gl.clear();
    painter().drawCoords(texturedRect());
    const Calls again = bindings();
    // Looks only for the new name 51; whether the other units are bound again is left open.
    EXPECT_NE(std::find(again.begin(), again.end(), call("bindTexture", GL_TEXTURE_2D, 51)), again.end());
    painter().setShaderProgram(nullptr);
}

TEST_F(PainterStateTest, aLineNeverReadsPastItsVertices)
{
    const std::vector<float> vertices = {0, 10, 60, 10};
    m_gl.clear();
    // Asks for 100 vertices from 4 floats, which hold only 2, so the draw count has to be cut to
    // 2. The last argument is the line width.
    painter().drawLine(vertices, 100, 2);
    EXPECT_EQ(m_gl.callsOf("drawArrays"), Calls{call("drawArrays", GL_LINE_STRIP, 0, 2)});
    EXPECT_EQ(m_gl.callsOf("lineWidth"), Calls{call("lineWidth", 2.0f)});
}

} // namespace
