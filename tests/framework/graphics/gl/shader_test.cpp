/*
 * Compiles shaders and links, binds and hashes programs on the fixture's GL context. Each test
 * builds its own Shader or ShaderProgram and reads failures back from the object's log and from
 * the captured log lines. Call recorders start after the setup whose calls must not count, so
 * their counts cover just the step being checked. The program in use is state shared by all
 * programs, which is why the binding test releases it at the end.
 */
#include <framework/graphics/gl/glfunctions.h>
#include <framework/graphics/gl/paintershadersources.h>
#include <framework/graphics/gl/shader.h>
#include <framework/graphics/gl/shaderprogram.h>

#include <support/glcallrecorder.h>
#include <support/glcontextfixture.h>
#include <support/logcapture.h>

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kVertexSource = "attribute vec2 a_Vertex;\nvoid main() { gl_Position = vec4(a_Vertex, 0.0, 1.0); }\n";
const std::string kFragmentSource = "void main() { gl_FragColor = vec4(1.0); }\n";

using ShaderTest = GlContextFixture;

TEST_F(ShaderTest, theDriverCompilesThePrecisionHeaderFollowedByTheSource)
{
    Shader shader(ShaderType::Fragment);
    ASSERT_NE(shader.getShaderId(), 0u);
    ASSERT_TRUE(shader.compileSourceCode(kFragmentSource));
    EXPECT_EQ(shader.log(), "");

    // The length GL reports here includes the terminating null. The second query writes back the
    // length without it, and the resize then cuts the null off so that the strings can compare
    // equal.
    GLint length = 0;
    glGetShaderiv(shader.getShaderId(), GL_SHADER_SOURCE_LENGTH, &length);
    std::string source(static_cast<size_t>(length), '\0');
    glGetShaderSource(shader.getShaderId(), length, &length, source.data());
    source.resize(static_cast<size_t>(length));
    // Where the driver lacks high precision in fragment shaders, the header turns highp into
    // mediump, so the precision line after it still compiles.
    EXPECT_EQ(source, "#ifndef GL_FRAGMENT_PRECISION_HIGH\n#define highp mediump\n#endif\nprecision highp float;\n" + kFragmentSource);
}

TEST_F(ShaderTest, badSourceFailsWithTheCompilerMessage)
{
    Shader shader(ShaderType::Vertex);
    EXPECT_FALSE(shader.compileSourceCode("void main() { gl_Position = undeclared; }\n"));
    EXPECT_NE(shader.log().find("undeclared"), std::string::npos) << shader.log();
}

TEST_F(ShaderTest, aLogOfOneCharacterIsEmpty)
{
    Shader shader(ShaderType::Vertex);
    // g_gl is global, so the driver's function has to be put back before anything else asks for a
    // shader value. The reported length counts the null, so 1 means an empty text.
    const auto driverGetShaderiv = g_gl.getShaderiv;
    g_gl.getShaderiv = [](GLuint, GLenum, GLint* value) { *value = 1; };
    EXPECT_EQ(shader.log(), "");
    g_gl.getShaderiv = driverGetShaderiv;
}

TEST_F(ShaderTest, anUncompilableShaderIsNotAttached)
{
    ShaderProgram program;
    LogCapture log;
    EXPECT_FALSE(program.addShaderFromSourceCode(ShaderType::Fragment, "this is not GLSL"));
    EXPECT_TRUE(log.saw("ERROR: failed to compile shader: "));
    EXPECT_TRUE(program.getShaders().empty());
    EXPECT_EQ(program.getProgramHash(), 0u);
}

TEST_F(ShaderTest, theProgramHashFollowsItsGlNameAndALinkedProgramLinksOnce)
{
    ShaderProgram program;
    ASSERT_TRUE(program.addShaderFromSourceCode(ShaderType::Vertex, kVertexSource));
    // The same mixing done by hand. For a name of 1 the first shift gives 0, the product is the
    // constant itself, and the last step folds its high bits into the low ones.
    uint64_t expected = program.getProgramId();
    expected ^= expected >> 33;
    expected *= 0xff51afd7ed558ccdull;
    expected ^= expected >> 33;
    // The hash is already there after the first attached shader, before any link.
    EXPECT_EQ(program.getProgramHash(), expected);
    EXPECT_FALSE(program.isLinked());

    ASSERT_TRUE(program.addShaderFromSourceCode(ShaderType::Fragment, kFragmentSource));
    ASSERT_TRUE(program.link());
    EXPECT_EQ(program.getShaders().size(), 2u);

    GlCallRecorder gl;
    EXPECT_TRUE(program.link());
    EXPECT_EQ(gl.count("linkProgram"), 0u);
}

TEST_F(ShaderTest, aFailedLinkIsReportedWithTheDriverLog)
{
    ShaderProgram program;
    // Each source compiles alone. The vec3 and vec4 declarations of v_Value clash when the two are
    // linked.
    ASSERT_TRUE(program.addShaderFromSourceCode(ShaderType::Vertex, "varying vec3 v_Value;\n" + kVertexSource));
    ASSERT_TRUE(program.addShaderFromSourceCode(ShaderType::Fragment, "varying vec4 v_Value;\nvoid main() { gl_FragColor = v_Value; }\n"));
    LogCapture log;
    EXPECT_FALSE(program.link());
    EXPECT_FALSE(program.log().empty());
    EXPECT_TRUE(log.saw("WARNING: " + program.log()));

    GlCallRecorder gl;
    EXPECT_FALSE(program.bind());
    EXPECT_EQ(gl.count("useProgram"), 0u);
}

TEST_F(ShaderTest, bindingTheProgramInUseSendsNothing)
{
    ShaderProgram program;
    ASSERT_TRUE(program.addShaderFromSourceCode(ShaderType::Vertex, kVertexSource));
    ASSERT_TRUE(program.addShaderFromSourceCode(ShaderType::Fragment, kFragmentSource));
    GlCallRecorder gl;
    ASSERT_TRUE(program.bind());
    ASSERT_TRUE(program.bind());
    // Two binds give one call, since the second finds the program already in use.
    EXPECT_EQ(gl.callsOf("useProgram"), std::vector<std::string>{GlCallRecorder::call("useProgram", program.getProgramId())});
    EXPECT_EQ(ShaderProgram::getProgramInUse(), program.getProgramId());
    ShaderProgram::release();
    ShaderProgram::release();
    // One call from the binds and one from the first release; the second release finds nothing
    // bound.
    EXPECT_EQ(gl.count("useProgram"), 2u);
    EXPECT_EQ(ShaderProgram::getProgramInUse(), 0u);
}

// The first part merely declares calculatePosition and the second defines it, so the two are
// compared joined, as one complete shader.
TEST_F(ShaderTest, theBuiltInSourcesAreTheDocumentedTexts)
{
    // Scripts' fragment shaders are written against this vertex source.
    EXPECT_EQ(std::string(PainterShaderSources::kTexturedVertexMain) + std::string(PainterShaderSources::kPosition),
        "\n    attribute highp vec2 a_TexCoord;\n    uniform highp mat3 u_TextureMatrix;\n    varying highp vec2 v_TexCoord;\n"
        "    highp vec4 calculatePosition();\n    void main()\n    {\n        gl_Position = calculatePosition();\n"
        "        v_TexCoord = (u_TextureMatrix * vec3(a_TexCoord,1.0)).xy;\n    }\n"
        "\n    attribute highp vec2 a_Vertex;\n    uniform highp mat3 u_TransformMatrix;\n"
        "    uniform highp mat3 u_ProjectionMatrix;\n    highp vec4 calculatePosition() {\n"
        "        return vec4(u_ProjectionMatrix * u_TransformMatrix * vec3(a_Vertex.xy, 1.0), 1.0);\n    }\n");
}

} // namespace
