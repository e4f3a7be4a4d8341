// g_graphics and g_shaders as scripts use them, on a real GL context.

#include <framework/graphics/graphics.h>
#include <framework/graphics/paintershaderprogram.h>
#include <framework/graphics/shadermanager.h>

#include <support/glcontextfixture.h>
#include <support/luafixture.h>

#include <memory>

namespace {

class GraphicsApiTest : public LuaFixture
{
protected:
    // Only the framework's part of the API is asked for, which is what holds g_graphics and
    // g_shaders.
    GraphicsApiTest() : LuaFixture(LuaApi::Framework) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        m_graphics = std::make_unique<ScopedGlGraphics>(Size(16, 16));
        // A fatal failure in SetUp keeps the test body from running, so no test calls into GL
        // without a valid context.
        ASSERT_TRUE(m_graphics->context().isValid()) << m_graphics->context().error();
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the graphics go while the Lua state still exists.
        m_graphics.reset();
        LuaFixture::TearDown();
    }

    std::unique_ptr<ScopedGlGraphics> m_graphics;
};

TEST_F(GraphicsApiTest, scriptsReadTheDriverAndTheViewport)
{
    // A size other than the fixture's 16x16 shows that the script reads the current value.
    g_graphics.setViewportSize(Size(800, 600));
    EXPECT_EQ(text("g_graphics.getRenderer()"), g_graphics.getRenderer());
    EXPECT_EQ(text("g_graphics.getVendor()"), g_graphics.getVendor());
    EXPECT_EQ(text("g_graphics.getVersion()"), g_graphics.getVersion());
    EXPECT_EQ(text("g_graphics.getViewportSize().width .. 'x' .. g_graphics.getViewportSize().height"), "800x600");
    // g_graphics is global and outlasts the test, so the size set above is taken back.
    g_graphics.setViewportSize(Size());
}

TEST_F(GraphicsApiTest, aScriptMakesFindsAndClearsItsShaders)
{
    // The doubled backslash reaches Lua as an escape inside its quoted string, where a real line
    // break would be a syntax error. The final true is what isUseFramebuffer reports below.
    run("g_shaders.createFragmentShaderFromCode('wave', 'varying vec2 v_TexCoord;\\n"
        "void main() { gl_FragColor = vec4(v_TexCoord, 0.0, 1.0); }', true)");
    EXPECT_EQ(text("g_shaders.getShader('wave'):getClassName()"), "PainterShaderProgram");
    EXPECT_EQ(text("type(g_shaders.getShader('wave').addMultiTexture)"), "function");
    EXPECT_EQ(text("g_shaders.getShader('missing')"), "nil");
    // Stops here if the shader is missing, because the next line dereferences it.
    ASSERT_TRUE(g_shaders.getShader("wave"));
    EXPECT_TRUE(g_shaders.getShader("wave")->isUseFramebuffer());

    run("g_shaders.clear()");
    EXPECT_EQ(text("g_shaders.getShader('wave')"), "nil");
}

} // namespace
