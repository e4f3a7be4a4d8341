/*
 * Plays animations of 1 x 1 frames on a clock the tests set by hand, and reads the result from the
 * GL name the animation reports. A test builds an animation, uploads its frames with
 * uploadPending, then moves the clock and calls update for each step; until both the upload and an
 * update have happened the reported name is 0. Repaint requests are counted by a recorder in the
 * fixture, which GoogleTest builds anew for each test. Further tests cover positions kept by
 * callers, who owns the frames' GL names, and settings posted from another thread.
 */
#include <framework/core/clock.h>
#include <framework/core/timer.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/gl/animatedtexture.h>
#include <framework/graphics/image/image.h>

#include <support/glcallrecorder.h>
#include <support/glcontextfixture.h>
#include <support/logcapture.h>
#include <support/texturedrawrecorder.h>
#include <support/texturepixels.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using Pool = TextureDrawTarget::Pool;

// Makes as many frames as the larger of images and durations.size(), so images matters only when
// it asks for more frames than there are durations. The red byte is 40 times the frame's index,
// which fits a byte for up to seven frames.
std::shared_ptr<AnimatedTexture> animationOf(const std::vector<uint16_t>& durations, uint32_t loopCount, size_t images = 0)
{
    std::vector<ImagePtr> frames;
    for (size_t frame = 0; frame < std::max(images, durations.size()); ++frame)
        frames.push_back(imageOf(Size(1, 1), {Color(static_cast<int>(frame * 40), 0, 0)}));
    return std::make_shared<AnimatedTexture>(Size(1, 1), frames, durations, loopCount);
}

// Animated textures on a GL context (so that their frames get GL names) and
// on a clock the test moves itself.
class AnimatedTextureTest : public GlContextFixture
{
protected:
    void SetUp() override
    {
        GlContextFixture::SetUp();
        // g_clock is shared by the whole process, so its time is saved here and put back in
        // TearDown, or later tests would start from this fixture's time.
        m_savedMicros = g_clock.micros();
        setClockMillis(0);
    }

    void TearDown() override
    {
        g_clock.setCurrentMicros(m_savedMicros);
        GlContextFixture::TearDown();
    }

    static void setClockMillis(int64_t millis) { g_clock.setCurrentMicros(millis * 1000); }

    // The frame whose GL name the animation shows; -1 for none.
    static int shownFrame(const AnimatedTexture& animation)
    {
        for (size_t frame = 0; frame < animation.getFrameCount(); ++frame) {
            // Frames are told apart by GL name alone, so the tests call uploadPending before they
            // use this: names are 0 until then.
            if (animation.getFrame(frame)->getGlName() == animation.getGlName())
                return static_cast<int>(frame);
        }
        return -1;
    }

    TextureDrawRecorder m_recorder;

private:
    int64_t m_savedMicros = 0;
};

TEST_F(AnimatedTextureTest, updatesShowTheFramesForTheirDurationsAndLoopCount)
{
    // updateTimes and shown go together index by index, one update each. plays and finished are
    // the state after the last update.
    struct Case
    {
        const char* name;
        std::vector<uint16_t> durations;
        uint32_t loopCount;
        std::vector<int64_t> updateTimes;
        std::vector<int> shown;
        int plays;
        bool finished;
    };
    // In the first row two rounds of 300 ms end at 600, where the animation finishes and goes back
    // to frame 0 for good. Without a loop count the plays stay 0 however often it wraps. In the
    // third row frame 0 still shows at 99 and gives way at 100, and frame 1 lasts until 150. With
    // durations of 0 the first update shows frame 0 and each later one advances.
    const std::vector<Case> cases = {
        {"three frames twice, then frame 0 stays", {100, 100, 100}, 2, {0, 100, 200, 300, 400, 500, 600, 700, 800},
            {0, 1, 2, 0, 1, 2, 0, 0, 0}, 2, true},
        {"no loop count loops for ever", {100, 100, 100}, 0, {0, 100, 200, 300, 400, 500, 600, 700}, {0, 1, 2, 0, 1, 2, 0, 1}, 0, false},
        {"a frame waits for its whole duration", {100, 50}, 0, {0, 99, 100, 149, 150}, {0, 0, 1, 1, 0}, 0, false},
        {"a duration of 0 advances at every update", {0, 0}, 0, {0, 16, 32, 48}, {0, 1, 0, 1}, 0, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Goes back to 0 before the animation is built, since the previous row left the clock at
        // its own last time.
        setClockMillis(0);
        const auto animation = animationOf(row.durations, row.loopCount);
        animation->uploadPending();
        std::vector<int> shown;
        for (const int64_t time : row.updateTimes) {
            setClockMillis(time);
            animation->update();
            shown.push_back(shownFrame(*animation));
        }
        EXPECT_EQ(shown, row.shown);
        EXPECT_EQ(animation->getPlays(), row.plays);
        EXPECT_EQ(animation->isFinished(), row.finished);
    }
}

TEST_F(AnimatedTextureTest, restartPlaysAFinishedAnimationAgain)
{
    const auto animation = animationOf({100, 100}, 1);
    animation->uploadPending();
    // One round of two 100 ms frames ends at 200, which with a loop count of 1 finishes the
    // animation.
    for (const int64_t time : {0, 100, 200}) {
        setClockMillis(time);
        animation->update();
    }
    ASSERT_TRUE(animation->isFinished());

    // The clock jumps well past the old end. Frame 0 must get its full 100 ms counted from the
    // restart, so frame 1 is due at 1100.
    setClockMillis(1000);
    animation->restart();
    EXPECT_FALSE(animation->isFinished());
    EXPECT_EQ(animation->getPlays(), 0);
    animation->update();
    EXPECT_EQ(shownFrame(*animation), 0);
    setClockMillis(1100);
    animation->update();
    EXPECT_EQ(shownFrame(*animation), 1);
}

TEST_F(AnimatedTextureTest, theGlNameStaysZeroUntilAFrameWasUploadedAndShown)
{
    const auto animation = animationOf({100, 100}, 0);
    animation->update();
    animation->update();
    EXPECT_EQ(animation->getGlName(), 0u);
    // Until a frame shows, every update asks for the pool to record again.
    EXPECT_EQ(m_recorder.repaintsOf(Pool::ForegroundUI), 2);

    // The upload gives every frame a name, but the animation takes one over only in its next
    // update. That change asks for the third repaint.
    animation->uploadPending();
    EXPECT_NE(animation->getFrame(1)->getGlName(), 0u) << "all frames are uploaded together";
    EXPECT_EQ(animation->getGlName(), 0u);
    animation->update();
    EXPECT_EQ(animation->getGlName(), animation->getFrame(0)->getGlName());
    EXPECT_EQ(animation->getHash(), Texture::hashOf(animation->getGlName()));

    // Nothing changed: no repaint.
    animation->update();
    EXPECT_EQ(m_recorder.repaintsOf(Pool::ForegroundUI), 3);
    // Moves later repaint requests to the map's pool. The frame change at 100 therefore adds one
    // there and leaves the interface's count at 3.
    animation->setOnMap(true);
    setClockMillis(100);
    animation->update();
    EXPECT_EQ(m_recorder.repaintsOf(Pool::Map), 1);
    EXPECT_EQ(m_recorder.repaintsOf(Pool::ForegroundUI), 3);
}

TEST_F(AnimatedTextureTest, callersKeepTheirOwnPositionWithGetTextureAt)
{
    // The index and the timer belong to the caller and are advanced by getTextureAt. At 150 frame
    // 1 has run for only 50 ms and stays; at 300 the third frame is over and the index wraps to 0
    // although the loop count is 1.
    const auto animation = animationOf({100, 100, 100}, 1);
    uint32_t frame = 0;
    Timer timer;
    std::vector<uint32_t> frames;
    for (const int64_t time : {0, 100, 150, 200, 300, 400, 500}) {
        setClockMillis(time);
        const TexturePtr texture = animation->getTextureAt(frame, timer);
        EXPECT_EQ(texture, animation->getFrame(frame));
        frames.push_back(frame);
    }
    // It loops past the loop count, and the shared animation stays put.
    EXPECT_EQ(frames, (std::vector<uint32_t>{0, 1, 1, 2, 0, 1, 2}));
    EXPECT_EQ(animation->getCurrentFrame(), 0u);

    frame = 7;
    EXPECT_EQ(animation->getTextureAt(frame, timer), animation->getFrame(0)) << "an index past the frames starts over";
}

TEST_F(AnimatedTextureTest, theAnimationDoesNotDeleteTheFrameNameItShows)
{
    auto animation = animationOf({100, 100}, 0);
    animation->uploadPending();
    animation->update();
    // Keeps frame 0 alive beyond the animation. The animation reports that frame's GL name without
    // owning it, so destroying the animation may delete only frame 1's name. A second delete would
    // leave this frame with a dead name.
    const TexturePtr frame = animation->getFrame(0);
    GlCallRecorder calls;
    animation.reset();
    EXPECT_EQ(calls.count("deleteTextures"), 1u) << "only the second frame, which nobody else holds";
    EXPECT_NE(frame->getGlName(), 0u);
}

TEST_F(AnimatedTextureTest, frameSettingsFromOtherThreadsReachTheFramesOnTheMainThread)
{
    const auto animation = animationOf({100, 100}, 0);
    animation->uploadPending();
    // The setters change the animation's own flags at once and post the work on the frames to the
    // main thread. Joining before the poll makes sure that all of it is queued.
    std::thread([&] {
        animation->setSmooth(true);
        animation->setRepeat(true);
        animation->buildHardwareMipmaps();
        animation->buildHardwareMipmaps();
    }).join();
    EXPECT_TRUE(animation->isSmooth());
    EXPECT_TRUE(animation->hasHardwareMipmaps());
    EXPECT_FALSE(animation->getFrame(0)->isSmooth()) << "not before the main thread ran the posted work";

    GlCallRecorder calls;
    g_mainThreadDispatcher.poll();
    for (size_t frame = 0; frame < animation->getFrameCount(); ++frame) {
        EXPECT_TRUE(animation->getFrame(frame)->isSmooth());
        EXPECT_TRUE(animation->getFrame(frame)->isRepeat());
        EXPECT_TRUE(animation->getFrame(frame)->hasHardwareMipmaps());
    }
    // buildHardwareMipmaps was called twice, yet each of the two frames builds its mipmaps once.
    EXPECT_EQ(calls.count("generateMipmap"), 2u) << "once per frame";
}

TEST_F(AnimatedTextureTest, anAnimationBeyondTheCardsLimitHasNoFrames)
{
    const LogCapture log;
    // A refused size leaves an animation without frames instead of failing the construction.
    // Uploading, updating and asking for a texture must all cope with that, the last by returning
    // null.
    const auto animation =
        std::make_shared<AnimatedTexture>(Size(100000, 1), std::vector<ImagePtr>{imageOf(Size(1, 1), {})}, std::vector<uint16_t>{100}, 0);
    EXPECT_TRUE(log.saw("loading texture with size 100000x1 failed"));
    EXPECT_EQ(animation->getFrameCount(), 0u);
    animation->uploadPending();
    animation->update();
    uint32_t frame = 0;
    Timer timer;
    EXPECT_FALSE(animation->getTextureAt(frame, timer));
    EXPECT_EQ(animation->getGlName(), 0u);
}

TEST_F(AnimatedTextureTest, framesNeedADurationEach)
{
    // Three images with two durations: the image without a duration is dropped.
    EXPECT_EQ(animationOf({100, 100}, 0, 3)->getFrameCount(), 2u);
}

}
