/*
 * Exercises the global shader manager: registering programs from code or files, finding them by
 * name or id, giving uniforms their slots, and choosing the screen shader. A fragment source is
 * compiled, linked with the built-in vertex shader and then registered, and a failure on that path
 * leaves a log line and no registration. The tests share g_shaders and count ids from 1, so each
 * needs to start with an empty registry. The file tests also bring up g_resources, and the last
 * test runs without a GL context.
 */
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/shadermanager.h>
#include <framework/graphics/gl/texture.h>
#include <framework/resources/resourcemanager.h>

#include <support/glcallrecorder.h>
#include <support/glcontextfixture.h>
#include <support/logcapture.h>
#include <support/temporarydirectory.h>

#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A fragment shader that reads every uniform the setups look for, so that
// none is optimised away.
const std::string kAllUniformsShader = R"(
    varying vec2 v_TexCoord;
    uniform sampler2D u_Tex0;
    uniform float u_ItemId;
    uniform float u_OutfitId;
    uniform float u_MountId;
    uniform vec2 u_MapCenterCoord;
    uniform vec2 u_MapGlobalCoord;
    uniform vec2 u_WalkOffset;
    uniform float u_MapZoom;
    uniform vec2 u_Offset;
    uniform vec2 u_Center;
    void main()
    {
        float sum = u_ItemId + u_OutfitId + u_MountId + u_MapZoom;
        vec2 offsets = u_MapCenterCoord + u_MapGlobalCoord + u_WalkOffset + u_Offset + u_Center;
        gl_FragColor = texture2D(u_Tex0, v_TexCoord + offsets) * sum;
    }
)";
// The varying has the type the built-in vertex shader gives it, vec2, so programs made from this
// source link.
const std::string kPlainShader = "varying vec2 v_TexCoord;\nvoid main() { gl_FragColor = vec4(v_TexCoord, 0.0, 1.0); }\n";

// Adds nothing to the context fixture but a suite name, and serves as the base of the file tests.
class ShaderManagerTest : public GlContextFixture
{};

TEST_F(ShaderManagerTest, aProgramFromCodeIsLinkedAndRegisteredUnderTheNextId)
{
    g_shaders.createFragmentShaderFromCode("first", kPlainShader, false);
    g_shaders.createFragmentShaderFromCode("second", kPlainShader, true);

    const PainterShaderProgramPtr first = g_shaders.getShader("first");
    const PainterShaderProgramPtr second = g_shaders.getShader("second");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isLinked());
    EXPECT_EQ(first->getShaderId(), 1);
    EXPECT_EQ(second->getShaderId(), 2);
    EXPECT_FALSE(first->isUseFramebuffer());
    EXPECT_TRUE(second->isUseFramebuffer());
    EXPECT_EQ(g_shaders.getShaderById(2), second);
    // Ids start at 1, so 0 names no program, and 3 is one past the last id given out.
    EXPECT_EQ(g_shaders.getShaderById(0), nullptr);
    EXPECT_EQ(g_shaders.getShaderById(3), nullptr);
}

TEST_F(ShaderManagerTest, badGlslIsLoggedWithTheCompilerMessageAndNotRegistered)
{
    LogCapture log;
    // The undeclared name doubles as the word looked for in the driver's message below.
    g_shaders.createFragmentShaderFromCode("broken", "void main() { gl_FragColor = missing; }", false);

    EXPECT_TRUE(log.saw("unable to load fragment shader 'broken'"));
    const std::vector<std::string> lines = log.lines();
    // The compiler's wording differs between drivers, so the line is found by its fixed prefix and
    // then searched for the bad identifier alone.
    const auto compileLine = std::find_if(
        lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("ERROR: failed to compile shader: "); });
    ASSERT_NE(compileLine, lines.end());
    EXPECT_NE(compileLine->find("missing"), std::string::npos) << *compileLine;
    EXPECT_EQ(g_shaders.getShader("broken"), nullptr);
    EXPECT_EQ(g_shaders.getShaderCount(), 0u);
}

TEST_F(ShaderManagerTest, aProgramThatDoesNotLinkIsNotRegistered)
{
    LogCapture log;
    // Compiles alone, but its varying does not match the vertex shader's.
    g_shaders.createFragmentShaderFromCode("mismatch", "varying vec4 v_TexCoord;\nvoid main() { gl_FragColor = v_TexCoord; }\n", false);
    // Two lines are expected: a warning about the link itself and an error that names the shader.
    EXPECT_TRUE(log.saw("WARNING: "));
    EXPECT_TRUE(log.saw("ERROR: unable to link shader 'mismatch'"));
    EXPECT_EQ(g_shaders.getShader("mismatch"), nullptr);
}

TEST_F(ShaderManagerTest, aSecondProgramUnderATakenNameIsDroppedWithItsGlObjects)
{
    g_shaders.createFragmentShaderFromCode("taken", kPlainShader, false);
    const PainterShaderProgramPtr first = g_shaders.getShader("taken");

    // Started after the first program exists, so the deletions counted below are those of the
    // second: its program, its vertex shader and its fragment shader.
    GlCallRecorder gl;
    g_shaders.createFragmentShaderFromCode("taken", kPlainShader, true);
    EXPECT_EQ(g_shaders.getShader("taken"), first);
    EXPECT_EQ(g_shaders.getShaderCount(), 1u);
    EXPECT_EQ(gl.count("deleteProgram"), 1u);
    EXPECT_EQ(gl.count("deleteShader"), 2u);
}

TEST_F(ShaderManagerTest, theTwoHundredFiftySixthProgramIsRefused)
{
    // Empty programs are enough to fill the registry and need no compiling. Ids are held in a
    // uint8_t and 0 names none, which leaves 1 to 255.
    for (int index = 1; index <= 255; ++index)
        g_shaders.createShader("shader" + std::to_string(index), false);
    EXPECT_EQ(g_shaders.getShader("shader255")->getShaderId(), 255);

    LogCapture log;
    g_shaders.createShader("shader256", false);
    EXPECT_TRUE(log.saw("ERROR: unable to register shader 'shader256': there are already 255 shader programs"));
    EXPECT_EQ(g_shaders.getShader("shader256"), nullptr);
    EXPECT_EQ(g_shaders.getShaderCount(), 255u);
    // The refused program must not have taken over the last id.
    EXPECT_EQ(g_shaders.getShaderById(255), g_shaders.getShader("shader255"));
}

TEST_F(ShaderManagerTest, anEmptyProgramWaitsUnlinkedForItsFirstUse)
{
    g_shaders.createShader("empty", true);
    const PainterShaderProgramPtr program = g_shaders.getShader("empty");
    ASSERT_TRUE(program);
    EXPECT_FALSE(program->isLinked());
    EXPECT_TRUE(program->getShaders().empty());
    EXPECT_TRUE(program->isUseFramebuffer());
}

TEST_F(ShaderManagerTest, eachSetupFindsItsUniformsInSlotsOfTheirOwn)
{
    // One row for each setup: the name to register under, the setup to run, and the uniform slots
    // it has to fill with their GLSL names.
    struct Case
    {
        const char* name;
        std::function<void(std::string_view)> setup;
        std::vector<std::pair<ShaderUniform, const char*>> uniforms;
    };
    const Case cases[] = {
        {"item", [](std::string_view name) { g_shaders.setupItemShader(name); }, {{ShaderUniform::ItemId, "u_ItemId"}}},
        {"outfit", [](std::string_view name) { g_shaders.setupOutfitShader(name); }, {{ShaderUniform::OutfitId, "u_OutfitId"}}},
        {"mount", [](std::string_view name) { g_shaders.setupMountShader(name); }, {{ShaderUniform::MountId, "u_MountId"}}},
        {"map", [](std::string_view name) { g_shaders.setupMapShader(name); },
            {{ShaderUniform::MapCenterCoord, "u_MapCenterCoord"}, {ShaderUniform::MapGlobalCoord, "u_MapGlobalCoord"},
                {ShaderUniform::WalkOffset, "u_WalkOffset"}, {ShaderUniform::MapZoom, "u_MapZoom"}}},
        {"text", [](std::string_view name) { g_shaders.setupTextShader(name); },
            {{ShaderUniform::TextOffset, "u_Offset"}, {ShaderUniform::TextCenter, "u_Center"}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // All rows compile the same source, so the setup called is the one thing that differs
        // between them.
        g_shaders.createFragmentShaderFromCode(row.name, kAllUniformsShader, false);
        const PainterShaderProgramPtr program = g_shaders.getShader(row.name);
        ASSERT_TRUE(program);
        // Read before the setup runs and required to exist. Otherwise a transform missing both
        // before and after would pass the last comparison.
        const int transformLocation = program->getUniformLocation(ShaderUniform::TransformMatrix);
        ASSERT_NE(transformLocation, ShaderProgram::kNoLocation);

        row.setup(row.name);
        for (const auto& [uniform, uniformName] : row.uniforms) {
            const int location = program->getUniformLocation(uniform);
            // GL answers -1 for a name it does not know, so the comparison with the driver alone
            // could pass with the uniform found by neither side.
            EXPECT_NE(location, ShaderProgram::kNoLocation) << uniformName;
            EXPECT_EQ(location, glGetUniformLocation(program->getProgramId(), uniformName)) << uniformName;
        }
        // The item id once shared the transform's slot, so item drawing
        // overwrote where the transform went.
        EXPECT_EQ(program->getUniformLocation(ShaderUniform::TransformMatrix), transformLocation);
    }
    // A setup for an unregistered name has to return quietly; nothing is checked beyond getting
    // past the call.
    g_shaders.setupItemShader("nobody");
}

TEST_F(ShaderManagerTest, theScreenShaderIsSetByNameAndClearedByAnEmptyOrUnknownOne)
{
    g_shaders.createFragmentShaderFromCode("screen", kPlainShader, false);
    g_shaders.setScreenShader("screen");
    EXPECT_EQ(g_shaders.getScreenShader(), g_shaders.getShader("screen"));
    g_shaders.setScreenShader("");
    EXPECT_EQ(g_shaders.getScreenShader(), nullptr);

    // Set again first, so that the null below comes from the unknown name and not from the empty
    // one above.
    g_shaders.setScreenShader("screen");
    g_shaders.setScreenShader("unknown");
    EXPECT_EQ(g_shaders.getScreenShader(), nullptr);
}

TEST_F(ShaderManagerTest, clearDropsEveryProgramAndTheIdsNameNoneAfterwards)
{
    g_shaders.createFragmentShaderFromCode("kept", kPlainShader, false);
    g_shaders.setScreenShader("kept");
    // Just the id is kept. A program pointer held here could keep the program alive past clear,
    // and its deletion would not be counted.
    const uint8_t id = g_shaders.getShader("kept")->getShaderId();

    GlCallRecorder gl;
    g_shaders.clear();
    EXPECT_EQ(g_shaders.getShader("kept"), nullptr);
    EXPECT_EQ(g_shaders.getShaderById(id), nullptr);
    EXPECT_EQ(g_shaders.getScreenShader(), nullptr);
    EXPECT_EQ(gl.count("deleteProgram"), 1u);
}

TEST_F(ShaderManagerTest, multiTexturesAreFoundLikeTheScriptsOtherFiles)
{
    std::vector<std::string> requested;
    // The loader is shared by all programs. The replacement refers to a local vector, so the old
    // loader must be back before this test returns.
    const PainterShaderProgram::MultiTextureLoader programLoader = PainterShaderProgram::getMultiTextureLoader();
    PainterShaderProgram::setMultiTextureLoader([&requested](const std::string& file) {
        requested.push_back(file);
        return std::make_shared<Texture>();
    });
    g_shaders.createFragmentShaderFromCode("textured", kPlainShader, false);
    g_shaders.addMultiTexture("textured", "images/noise");
    g_shaders.addMultiTexture("nobody", "images/ignored");
    PainterShaderProgram::setMultiTextureLoader(programLoader);

    // The relative path gains a leading slash and no extension. The path given for the
    // unregistered name was not requested at all.
    EXPECT_EQ(requested, std::vector<std::string>{"/images/noise"});
    EXPECT_EQ(g_shaders.getShader("textured")->getMultiTextures().size(), 1u);
}

TEST_F(ShaderManagerTest, lookupsFromAnotherThreadSeeWholeRegistrations)
{
    // The reader runs against the registrations below until this flag is set, so the flag must be
    // set before the join or the test would hang.
    std::atomic<bool> done{false};
    std::thread reader([&done] {
        while (!done.load()) {
            const size_t count = g_shaders.getShaderCount();
            if (count > 0) {
                // Ids follow the order of registration and nothing is removed here, so a count of
                // n promises that id n can be found. A count raised before its program was visible
                // would give null. A failed assertion leaves this lambda and so ends the reader
                // alone.
                const PainterShaderProgramPtr last = g_shaders.getShaderById(static_cast<uint8_t>(count));
                ASSERT_TRUE(last);
                EXPECT_EQ(last->getShaderId(), count);
            }
            // The result is dropped; the call is there to make lookups by name run alongside the
            // registrations too.
            g_shaders.getShader("shader1");
        }
    });
    // Programs are created on the test's own thread, the one that set up the GL context, while the
    // other thread does lookups.
    for (int index = 1; index <= 50; ++index)
        g_shaders.createShader("shader" + std::to_string(index), false);
    done = true;
    reader.join();
    EXPECT_EQ(g_shaders.getShaderCount(), 50u);
}

// Shader files are read through the program's file system.
class ShaderFileTest : public ShaderManagerTest
{
protected:
    // The context comes first, then the files, then the file system. init.lua has to be on disk
    // before discoverWorkDir looks for it, and paths such as /shaders/wave.frag are then resolved
    // inside the work directory.
    void SetUp() override
    {
        ShaderManagerTest::SetUp();
        m_directory.writeFile("work/init.lua", "-- entry");
        m_directory.writeFile("work/shaders/wave.frag", kPlainShader);
        m_directory.writeFile("work/shaders/broken.frag", "not glsl");
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.discoverWorkDir("init.lua", {(m_directory.path() / "work").string() + "/"}));
    }

    // Undoes SetUp in reverse, closing the file system before the base fixture goes.
    void TearDown() override
    {
        g_resources.terminate();
        ShaderManagerTest::TearDown();
    }

    // As a member it outlives TearDown, so the files are still there while g_resources shuts down.
    TemporaryDirectory m_directory;
};

TEST_F(ShaderFileTest, theExtensionIsAddedOnlyWhenMissing)
{
    // Between them the two calls cover both spellings: no extension with a leading slash, and an
    // extension without the slash. Both lead to the same file, wave.frag.
    g_shaders.createFragmentShader("withoutExtension", "/shaders/wave", false);
    g_shaders.createFragmentShader("withExtension", "shaders/wave.frag", true);
    EXPECT_TRUE(g_shaders.getShader("withoutExtension"));
    ASSERT_TRUE(g_shaders.getShader("withExtension"));
    EXPECT_TRUE(g_shaders.getShader("withExtension")->isUseFramebuffer());
}

TEST_F(ShaderFileTest, anUnreadableOrBadFileIsLoggedAndNotRegistered)
{
    {
        // Each case has a capture of its own, so lines from the missing file cannot upset the
        // check below that no read error was logged.
        LogCapture log;
        g_shaders.createFragmentShader("missing", "/shaders/missing", false);
        EXPECT_TRUE(log.saw("ERROR: unable to load shader source form file '/shaders/missing.frag': "));
        // A file that cannot be read still goes on to the compile step, which fails as well, so
        // three errors are expected for it.
        EXPECT_TRUE(log.saw("ERROR: failed to compile shader: "));
        EXPECT_TRUE(log.saw("ERROR: unable to load fragment shader 'missing' from source file '/shaders/missing.frag'"));
    }
    {
        LogCapture log;
        g_shaders.createFragmentShader("broken", "/shaders/broken", false);
        // This file is read without trouble and fails in the compiler, so the read error must be
        // absent.
        EXPECT_FALSE(log.saw("unable to load shader source"));
        EXPECT_TRUE(log.saw("ERROR: unable to load fragment shader 'broken' from source file '/shaders/broken.frag'"));
    }
    EXPECT_EQ(g_shaders.getShaderCount(), 0u);
}

// A plain TEST without the context fixture, so there is no GL context. The assertion on the first
// line stops the test if one has been left behind.
TEST(ShaderManagerWithoutGl, createsNothingAndMakesNoGlCall)
{
    ASSERT_FALSE(g_graphics.hasGlContext());
    GlCallRecorder gl;
    g_shaders.createShader("a", false);
    g_shaders.createFragmentShaderFromCode("b", kPlainShader, false);
    // The file need not exist, since nothing is created without a context.
    g_shaders.createFragmentShader("c", "/c.frag", false);
    EXPECT_EQ(g_shaders.getShaderCount(), 0u);
    EXPECT_TRUE(gl.calls().empty());
}

} // namespace
