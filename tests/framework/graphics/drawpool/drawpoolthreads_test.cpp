// A recording thread and the main thread meeting only at the pools' spin
// locks, as the logic thread and the main loop do; meant to run clean under
// ThreadSanitizer as well.

#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/graphics.h>

#include <support/glcontextfixture.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class DrawPoolThreadsTest : public GlContextFixture
{
protected:
    void SetUp() override
    {
        GlContextFixture::SetUp();
        g_graphics.setViewportSize(kSurfaceSize);
        g_drawPool.init();
        g_drawPool.get(DrawPoolType::ForegroundUI)->resizeFrameBuffer(kSurfaceSize);
        // The painter writes no alpha to the screen.
        clearSurface(Color(0, 0, 0, 255));
    }
    void TearDown() override
    {
        g_drawPool.terminate();
        GlContextFixture::TearDown();
    }
};

// The colour of frame n: its red and green bytes count the frames.
Color colorOf(int frame)
{
    return Color(frame % 256, frame / 256, 255);
}

TEST_F(DrawPoolThreadsTest, oneThreadRecordsWhileTheMainThreadReplays)
{
    constexpr int kFrames = 300;
    std::atomic<bool> recorded{false};
    std::thread recorder([&] {
        int frame = 1;
        while (frame <= kFrames) {
            // Like the logic thread: a pool is recorded again only once the
            // main thread consumed its last frame.
            if (g_drawPool.hasUnconsumedFrame(DrawPoolType::ForegroundUI) || g_drawPool.hasUnconsumedFrame(DrawPoolType::ForegroundMap)) {
                std::this_thread::yield();
                continue;
            }
            const Color color = colorOf(frame);
            g_drawPool.preDraw(
                DrawPoolType::ForegroundUI,
                [&] {
                    for (int quad = 0; quad < 16; ++quad)
                        g_drawPool.addFilledRect(Rect(quad * 4, 0, 4, 32), color);
                },
                nullptr, Rect(0, 0, 64, 64));
            g_drawPool.preDraw(DrawPoolType::ForegroundMap, [&] { g_drawPool.addFilledRect(Rect(0, 32, 64, 32), color); });
            ++frame;
        }
        recorded = true;
    });

    int shown = 0;
    while (!recorded || g_drawPool.hasUnconsumedFrame(DrawPoolType::ForegroundUI)) {
        g_drawPool.draw();
        ++shown;
    }
    recorder.join();
    g_drawPool.draw();

    EXPECT_GT(shown, 0);
    EXPECT_TRUE(pixelNear(10, 10, colorOf(kFrames)));
    EXPECT_TRUE(pixelNear(10, 50, colorOf(kFrames)));
}

}
