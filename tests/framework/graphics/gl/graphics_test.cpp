/*
 * Takes the global graphics object through init and terminate, first with no GL context and then
 * with one, and checks the texture limit, the painter global, the driver strings and the GL calls
 * that follow. Whether init takes the GL path depends on a GlContext that the test creates
 * beforehand, so that object has to come first. The graphics object, its limit and g_painter
 * outlive a single test, so the fixture puts them back between tests. The context is a local of
 * the test body and is gone before TearDown runs.
 */
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/paintershaderprogram.h>

#include <support/glcallrecorder.h>
#include <support/glcontextfixture.h>
#include <support/logcapture.h>

#include <GLES2/gl2.h>

#include <gtest/gtest.h>

namespace {

class GraphicsInitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        prepareMainThreadDispatcher();
        g_graphics.setMaxTextureSize(-1);
    }

    void TearDown() override
    {
        // Also runs after tests that did not call init or have already terminated, so a repeated
        // terminate has to be harmless.
        g_graphics.terminate();
        g_graphics.setMaxTextureSize(-1);
    }
};

TEST_F(GraphicsInitTest, startsIdle)
{
    EXPECT_FALSE(g_graphics.isInitialized());
    EXPECT_FALSE(g_graphics.hasGlContext());
    EXPECT_EQ(g_graphics.getMaxTextureSize(), -1);
    EXPECT_EQ(g_graphics.getViewportSize(), Size());
    EXPECT_EQ(g_painter, nullptr);
}

TEST_F(GraphicsInitTest, withoutAContextItMakesNoGlCallAndAllowsLargeTextures)
{
    // Has to exist before init, or the calls init makes would go unrecorded.
    GlCallRecorder gl;
    g_graphics.init(Size(640, 480));

    EXPECT_TRUE(gl.calls().empty()) << testing::PrintToString(gl.calls());
    EXPECT_TRUE(g_graphics.isInitialized());
    EXPECT_FALSE(g_graphics.hasGlContext());
    EXPECT_EQ(g_graphics.getMaxTextureSize(), Graphics::kMaxTextureSizeWithoutGl);
    ASSERT_NE(g_painter, nullptr);
    EXPECT_EQ(g_painter->getResolution(), Size(640, 480));
    EXPECT_EQ(g_painter->getReplaceColorShader(), nullptr);

    g_graphics.terminate();
    EXPECT_FALSE(g_graphics.isInitialized());
    EXPECT_EQ(g_painter, nullptr);
}

TEST_F(GraphicsInitTest, withoutAContextALimitSetBeforeIsKept)
{
    g_graphics.setMaxTextureSize(2048);
    g_graphics.init();
    EXPECT_EQ(g_graphics.getMaxTextureSize(), 2048);
}

TEST_F(GraphicsInitTest, withAContextItDescribesTheDriverAndEnablesBlending)
{
    GlContext context(Size(8, 8));
    ASSERT_TRUE(context.isValid()) << context.error();
    GLint driverLimit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &driverLimit);

    LogCapture log;
    g_graphics.init(Size(8, 8));
    EXPECT_TRUE(g_graphics.hasGlContext());
    EXPECT_NE(g_graphics.getRenderer().find("llvmpipe"), std::string::npos) << g_graphics.getRenderer();
    EXPECT_FALSE(g_graphics.getVendor().empty());
    EXPECT_NE(g_graphics.getVersion().find("OpenGL ES"), std::string::npos);
    EXPECT_FALSE(g_graphics.getExtensions().empty());
    EXPECT_TRUE(log.saw("GPU " + g_graphics.getRenderer()));
    EXPECT_TRUE(log.saw("OpenGL " + g_graphics.getVersion()));
    EXPECT_EQ(g_graphics.getMaxTextureSize(), driverLimit);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    ASSERT_NE(g_painter, nullptr);
    EXPECT_NE(g_painter->getReplaceColorShader(), nullptr);
    EXPECT_TRUE(g_painter->getReplaceColorShader()->isLinked());
    g_graphics.terminate();
}

TEST_F(GraphicsInitTest, withAContextTheSmallerOfThePresetAndTheDriverLimitWins)
{
    GlContext context(Size(8, 8));
    ASSERT_TRUE(context.isValid()) << context.error();
    GLint driverLimit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &driverLimit);

    g_graphics.setMaxTextureSize(256);
    g_graphics.init();
    EXPECT_EQ(g_graphics.getMaxTextureSize(), 256);

    // The preset is now above the driver's limit, and init runs again with no terminate in
    // between, so the limit is worked out afresh: 256 before, the driver's value now.
    g_graphics.setMaxTextureSize(driverLimit * 2);
    g_graphics.init();
    EXPECT_EQ(g_graphics.getMaxTextureSize(), driverLimit);
    g_graphics.terminate();
}

TEST_F(GraphicsInitTest, programsDroppedAfterTerminateForgetTheirNames)
{
    GlContext context(Size(8, 8));
    ASSERT_TRUE(context.isValid()) << context.error();
    g_graphics.init();
    auto program = std::make_shared<PainterShaderProgram>();
    ASSERT_NE(program->getProgramId(), 0u);

    {
        // Counterpart to the check after terminate: while graphics is up, dropping the last
        // reference does delete the GL program.
        GlCallRecorder gl;
        auto live = std::make_shared<PainterShaderProgram>();
        live.reset();
        EXPECT_EQ(gl.count("deleteProgram"), 1u);
    }

    g_graphics.terminate();
    // The context still exists here, so a delete call would show up in the recorder. An empty list
    // means the program had let go of its name by then.
    GlCallRecorder gl;
    program.reset();
    EXPECT_TRUE(gl.calls().empty());
}

} // namespace
