#include <framework/core/logger.h>

#include <support/logcapture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(LogCapture, SeesOnlyWhatIsLoggedWhileItLives)
{
    g_logger.info("before");
    const LogCapture outer;
    g_logger.warning("first");
    const LogCapture inner;
    g_logger.error("second\nwith a traceback");
    EXPECT_EQ(outer.lines(), (Lines{"WARNING: first", "ERROR: second\nwith a traceback"}));
    EXPECT_EQ(inner.lines(), Lines{"ERROR: second\nwith a traceback"});
    EXPECT_EQ(inner.text(), "ERROR: second\nwith a traceback\n");
    EXPECT_TRUE(outer.saw("first"));
    EXPECT_FALSE(outer.saw("before"));
}

TEST(LogCapture, NothingLoggedIsNoLine)
{
    g_logger.info("earlier");
    const LogCapture capture;
    EXPECT_EQ(capture.lines(), Lines());
    EXPECT_EQ(capture.text(), "");
}

// Once the history has dropped the line the capture started at, each line
// still there is newer than the start and is seen, however the memory of
// the dropped lines was reused.
TEST(LogCapture, KeepsTheNewestLinesOfAScopeLongerThanTheHistory)
{
    g_logger.info("start");
    const LogCapture capture;
    const size_t written = Logger::kMaxHistory + Logger::kMaxHistory / 2;
    for (size_t i = 0; i < written; ++i)
        g_logger.info("line {}", i);
    const Lines lines = capture.lines();
    ASSERT_EQ(lines.size(), Logger::kMaxHistory);
    EXPECT_EQ(lines.front(), "line " + std::to_string(written - Logger::kMaxHistory));
    EXPECT_EQ(lines.back(), "line " + std::to_string(written - 1));
}

} // namespace
