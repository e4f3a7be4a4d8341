// g_minimap as scripts see it.

#include <client/map/minimap/minimap.h>
#include <framework/core/position.h>

#include <support/logcapture.h>
#include <support/luafixture.h>
#include <support/vfsfixture.h>

namespace {

// Calls g_minimap from Lua and checks the results against the C++ object and the log. run()
// executes a chunk, while text() also returns the value of an expression as a string, so booleans
// are compared with "true" and "false". The minimap is cleaned around every test.
class MinimapApiTest : public LuaFixture, public VfsFixture
{
protected:
    MinimapApiTest() : LuaFixture(LuaApi::Client) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        g_minimap.clean();
    }
    void TearDown() override
    {
        g_minimap.clean();
        LuaFixture::TearDown();
    }
};

TEST_F(MinimapApiTest, ASavedMinimapComesBackAfterClean)
{
    g_minimap.updateTile({100, 200, 7}, {1, 119, 15});
    EXPECT_EQ(text("g_minimap.saveZbmm('minimap.zbmm')"), "true");
    run("g_minimap.clean()");
    EXPECT_FALSE(g_minimap.hasBlock({100, 200, 7}));
    // The save takes a name inside the write directory and the load a path from the root of the
    // virtual file system, where the written file shows up.
    EXPECT_EQ(text("g_minimap.loadZbmm('/minimap.zbmm')"), "true");
    EXPECT_EQ(g_minimap.getTile({100, 200, 7}), (MinimapTile{1, 119, 15}));
}

TEST_F(MinimapApiTest, FailuresAnswerFalseWithTheirErrorLine)
{
    writeReal("work/bad.zbmm", "XXXX");
    const LogCapture log;
    EXPECT_EQ(text("g_minimap.loadZbmm('/bad.zbmm')"), "false");
    EXPECT_TRUE(log.saw("ERROR: failed to load ZBMM minimap: invalid ZBMM file")) << log.text();
    EXPECT_EQ(text("g_minimap.loadImage('/none.png', {x = 0, y = 0, z = 7}, 1)"), "false");
    // The name leads out of the write directory; the script gets false rather than a Lua error.
    EXPECT_EQ(text("g_minimap.saveZbmm('../outside.zbmm')"), "false");
}

TEST_F(MinimapApiTest, SaveImageWritesNothingAndSaysSo)
{
    const LogCapture log;
    run("g_minimap.saveImage('minimap.png', {x = 0, y = 0, width = 10, height = 10})");
    EXPECT_TRUE(log.saw("WARNING: g_minimap.saveImage is not supported")) << log.text();
    EXPECT_FALSE(existsReal("write/minimap.png"));
}

} // namespace
