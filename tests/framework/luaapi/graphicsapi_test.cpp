// g_graphics, g_shaders, g_textures and g_fonts as scripts use them, on a
// real GL context.

#include <framework/events/eventdispatcher.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/shadermanager.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/texturemanager.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/lua/luainterface.h>

#include <support/glcontextfixture.h>
#include <support/logcapture.h>
#include <support/luafixture.h>
#include <support/pngbuilder.h>
#include <support/truetypefont.h>
#include <support/vfsfixture.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each test gets its own GL context, made once the Lua side is up and dropped before it goes down.
// Scripts and C++ work on the same global managers, so a test can act through one and check
// through the other.
class GraphicsApiTest : public LuaFixture, public VfsFixture
{
protected:
    GraphicsApiTest() : LuaFixture(LuaApi::Framework) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        m_graphics = std::make_unique<ScopedGlGraphics>(Size(16, 16));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // context; TearDown still runs.
        ASSERT_TRUE(m_graphics->context().isValid()) << m_graphics->context().error();
    }

    void TearDown() override
    {
        // The font and texture managers are globals that outlive the test. They are emptied while
        // the context still exists, because GL objects can only be deleted in a living context.
        g_fonts.clearFonts();
        g_textures.clearCache();
        m_graphics.reset();
        LuaFixture::TearDown();
    }

    // Held by pointer so that it can be made after LuaFixture::SetUp and destroyed before
    // LuaFixture::TearDown; a plain member would live until the fixture's destructor.
    std::unique_ptr<ScopedGlGraphics> m_graphics;
};

TEST_F(GraphicsApiTest, scriptsReadTheDriverAndTheViewport)
{
    g_graphics.setViewportSize(Size(800, 600));
    // These strings differ from driver to driver, so the script's answer is compared with the C++
    // getter's and not with a literal.
    EXPECT_EQ(text("g_graphics.getRenderer()"), g_graphics.getRenderer());
    EXPECT_EQ(text("g_graphics.getVendor()"), g_graphics.getVendor());
    EXPECT_EQ(text("g_graphics.getVersion()"), g_graphics.getVersion());
    EXPECT_EQ(text("g_graphics.getViewportSize().width .. 'x' .. g_graphics.getViewportSize().height"), "800x600");
    g_graphics.setViewportSize(Size());
}

TEST_F(GraphicsApiTest, aScriptMakesFindsAndClearsItsShaders)
{
    // The doubled backslash leaves the newline escape for Lua to read; a raw line break would end
    // the quoted Lua string. The last argument is the flag that isUseFramebuffer gives back below.
    run("g_shaders.createFragmentShaderFromCode('wave', 'varying vec2 v_TexCoord;\\n"
        "void main() { gl_FragColor = vec4(v_TexCoord, 0.0, 1.0); }', true)");
    EXPECT_EQ(text("g_shaders.getShader('wave'):getClassName()"), "PainterShaderProgram");
    EXPECT_EQ(text("type(g_shaders.getShader('wave').addMultiTexture)"), "function");
    EXPECT_EQ(text("g_shaders.getShader('missing')"), "nil");
    ASSERT_TRUE(g_shaders.getShader("wave"));
    EXPECT_TRUE(g_shaders.getShader("wave")->isUseFramebuffer());

    run("g_shaders.clear()");
    // Called on the test's own thread, clear() has already taken effect here; the next test shows
    // the call from another thread.
    EXPECT_EQ(text("g_shaders.getShader('wave')"), "nil");
}

// Scripts run on the logic thread; the programs' GL objects are released on
// the main thread, when it next drains its dispatcher.
TEST_F(GraphicsApiTest, clearingTheShadersFromTheLogicThreadWaitsForTheMainThread)
{
    run("g_shaders.createShader('plain', false)");
    ASSERT_TRUE(g_shaders.getShader("plain"));
    std::string results;
    // The join comes before anything else touches g_lua or results, so the two threads never use
    // them at the same time.
    std::thread([&results] {
        // select('#', ...) counts the returned values: "0" means that clear() returns nothing at
        // all, where a returned nil would count as 1.
        run("return select('#', g_shaders.clear())", 1);
        results = g_lua.popString();
    }).join();
    EXPECT_EQ(results, "0");
    EXPECT_TRUE(g_shaders.getShader("plain")) << "still there until the main thread runs";
    // Runs what the other thread's clear() queued; only after this is the program gone from the
    // manager.
    g_mainThreadDispatcher.poll();
    EXPECT_FALSE(g_shaders.getShader("plain"));
}

// A program that does not compile, or whose file is missing, is logged and
// never registered.
TEST_F(GraphicsApiTest, shadersThatDoNotBuildAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* name;
        const char* call;
        const char* logged;
    };
    const Case cases[] = {
        {"badCode", "g_shaders.createFragmentShaderFromCode('broken', 'void main() { this is not glsl; }', false)",
            "unable to load fragment shader 'broken'"},
        {"missingFile", "g_shaders.createFragmentShader('absent', '/shaders/absent', false)",
            "unable to load fragment shader 'absent' from source file"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new capture for each row, so that a message of the first case cannot satisfy the
        // second.
        const LogCapture log;
        run(row.call);
        EXPECT_TRUE(log.saw(row.logged)) << log.text();
    }
    EXPECT_EQ(text("g_shaders.getShader('broken')"), "nil");
    EXPECT_EQ(text("g_shaders.getShader('absent')"), "nil");
    // The lookups above only try the two names; the count also catches a failed program kept under
    // another one.
    EXPECT_EQ(g_shaders.getShaderCount(), 0u);
}

TEST_F(GraphicsApiTest, aPreloadedTextureIsCachedWithItsSize)
{
    // Four bytes for each of the 3 * 2 pixels make 24 bytes, all 255. The sides differ so that a
    // swapped width and height would show.
    const Bytes image = PngBuilder::rgbaImage(3, 2, std::vector<uint8_t>(3 * 2 * 4, 255));
    writeReal("work/images/box.png", std::string(image.begin(), image.end()));
    run("g_textures.preload('/images/box.png', true)");
    ASSERT_EQ(g_textures.getCachedCount(), 1u);
    const TexturePtr texture = g_textures.getTexture("/images/box.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getSize(), Size(3, 2));
    EXPECT_EQ(g_textures.getCachedCount(), 1u) << "read from the cache, not loaded again";

    // Capturing starts after the good preload, so the text can only come from the missing file or
    // what follows it.
    const LogCapture log;
    run("g_textures.preload('/images/missing.png', false)");
    EXPECT_FALSE(log.text().empty()) << "the missing file is reported";
    run("g_textures.clearCache()");
    EXPECT_EQ(g_textures.getCachedCount(), 0u);
}

TEST_F(GraphicsApiTest, aScriptImportsATrueTypeFontAndFindsItByName)
{
    writeReal("work/fonts/DejaVuSans.ttf", readDejaVuSans());
    // A font is registered under its file's base name, an underscore and the size, here
    // DejaVuSans_14. The import without a size below uses kDefaultImportSize, and each size is a
    // font of its own.
    EXPECT_EQ(text("g_fonts.importFontWithSize('/fonts/DejaVuSans.ttf', 14)"), "true");
    EXPECT_EQ(text("g_fonts.importFont('/fonts/DejaVuSans.ttf')"), "true");
    EXPECT_EQ(text("g_fonts.fontExists('DejaVuSans_14')"), "true");
    EXPECT_EQ(text("g_fonts.fontExists('DejaVuSans_' .. " + std::to_string(FontManager::kDefaultImportSize) + ")"), "true");
    EXPECT_EQ(text("g_fonts.fontExists('DejaVuSans_15')"), "false");

    const LogCapture log;
    EXPECT_EQ(text("g_fonts.importFont('/fonts/missing')"), "false");
    EXPECT_FALSE(log.text().empty()) << "the missing descriptor is reported";

    run("g_fonts.clearFonts()");
    EXPECT_EQ(text("g_fonts.fontExists('DejaVuSans_14')"), "false");
}

} // namespace
