// The map widget as scripts reach it: a widget of UIMap.create(), its zoom
// told to its script, the values a call without a widget gives, the text
// view of a shader name, the widths of the stored limits, its style key, and
// its frame drawn outside the interface pool's recording.

#include "uimaptest.h"

#include <support/logcapture.h>
#include <support/poolframe.h>

#include <gtest/gtest.h>

#include <string>

namespace uimaptest {
namespace {

TEST_F(UIMapTest, AScriptsWidgetZoomsInToTheLimitAndIsToldOfEachStep)
{
    run("map = UIMap.create()\n"
        "told = {}\n"
        "function map:onZoomChange(zoom, old) told[#told + 1] = zoom .. '<' .. old end");
    EXPECT_EQ(text("map:getZoom()"), "11");
    EXPECT_EQ(text("map:getVisibleDimension().width .. 'x' .. map:getVisibleDimension().height"), "15x11");
    EXPECT_EQ(text("map:getMaxZoomIn()"), "3");
    run("map:setZoom(4)");
    EXPECT_EQ(text("map:zoomIn()"), "true");
    EXPECT_EQ(text("map:getZoom()"), "3");
    EXPECT_EQ(text("map:zoomIn()"), "false");
    EXPECT_EQ(text("table.concat(told, ' ')"), "3<4");
    // The limits are 16-bit.
    run("map:setMaxZoomIn(70000)");
    EXPECT_EQ(text("map:getMaxZoomIn()"), "4464");
    run("map:destroy()");
}

TEST_F(UIMapTest, ACallWithoutAWidgetWarnsAndGivesTheNeutralValues)
{
    const struct Case
    {
        const char* call;
        const char* result;
    } cases[] = {
        {"UIMap.getZoom(nil)", "0"},
        {"UIMap.getCameraPosition(nil)", "nil"},
        {"(function() local s = UIMap.getVisibleDimension(nil) return s.width .. ' ' .. s.height end)()", "-1 -1"},
        {"(function() local r = UIMap.getTileRect(nil, {x = 100, y = 100, z = 7}) return r.x .. ' ' .. r.y .. ' ' .. r.width .. ' ' .. "
         "r.height end)()",
            "0 0 0 0"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.call);
        const LogCapture log;
        EXPECT_EQ(text(row.call), row.result);
        EXPECT_TRUE(log.saw("member function call skipped because the passed object is nil")) << log.text();
    }
}

TEST_F(UIMapTest, AShaderNameOfNilIsTheEmptyNameAndRaisesNoError)
{
    run("map = UIMap.create()");
    EXPECT_EQ(errorOf("map:setShader(nil, 1, 1)"), "");
    EXPECT_EQ(errorOf("map:setShader('none')"), "");
    EXPECT_EQ(text("map:getShader()"), "nil");
    EXPECT_NE(errorOf("map:setShader('none', {}, 1)"), "") << "a fade time must be a number";
    run("map:destroy()");
}

TEST_F(UIMapTest, TheDrawLightsStyleKeySwitchesTheLightsAndABadValueIsReported)
{
    run("map = UIMap.create()");
    run("map:mergeStyle({ ['draw-lights'] = 'true' })");
    EXPECT_EQ(text("map:isDrawingLights()"), "true");
    run("map:mergeStyle({ ['draw-lights'] = 'false' })");
    EXPECT_EQ(text("map:isDrawingLights()"), "false");
    const LogCapture log;
    // NOTE: in two statements: the operands of + may be read in either order.
    std::string reported = errorOf("map:mergeStyle({ ['draw-lights'] = 'maybe' })");
    reported += log.text();
    EXPECT_NE(reported.find("failed to cast node value 'maybe'"), std::string::npos) << reported;
    EXPECT_EQ(text("map:isDrawingLights()"), "false");
    run("map:destroy()");
}

TEST_F(UIMapTest, AScriptsDrawSelfOutsideTheInterfacePoolsRecordingRecordsNothing)
{
    run("map = UIMap.create()\n"
        "map:setRect({ x = 0, y = 0, width = 482, height = 354 })");
    // No pool records on this thread: there is nothing to draw into.
    EXPECT_EQ(errorOf("map:drawSelf(4)"), "");
    EXPECT_TRUE(takePoolFrameCommands(DrawPoolType::ForegroundUI).empty());
    // The map pool's recording takes no frame of the interface's.
    EXPECT_TRUE(recordPoolFrame([] { run("map:drawSelf(4)"); }, DrawPoolType::Map).empty());
    EXPECT_EQ(recordPoolFrame([] { run("map:drawSelf(4)"); }).size(), 5u) << "the frame's four sides and the hole";
    run("map:destroy()");
}

}
}
