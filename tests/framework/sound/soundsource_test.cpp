/*
 * Checks single sound sources on a loopback device, which produces samples only when a test asks
 * for them, so what is heard can be measured exactly. Fades read their time through a hook that
 * the fixture points at a global set by the tests. Gains, positions and velocities are read back
 * from OpenAL itself, not from the source object.
 */
#include "soundtest.h"

#include <support/logcapture.h>
#include <support/loopbackaudio.h>

#include <framework/sound/fadeclock.h>
#include <framework/sound/soundbuffer.h>
#include <framework/sound/soundfile.h>
#include <framework/sound/soundsource.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <AL/al.h>

namespace {

int64_t g_fadeMillis = 0;

int64_t handDrivenMillis()
{
    return g_fadeMillis;
}

// The largest distance from zero in either direction, or 0 for no samples at all.
float peakOf(const std::vector<float>& samples)
{
    float peak = 0;
    for (const float sample : samples)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

class SoundSourceTest : public SoundFilesTest
{
protected:
    SoundSourceTest() { fadeclock::setSource(handDrivenMillis); }
    // The hook is global, so it is cleared here; otherwise later tests would go on reading the
    // hand-set time.
    ~SoundSourceTest() override { fadeclock::setSource(nullptr); }

    // A cached buffer of a second of a tone, as the manager's preload makes it.
    SoundBufferPtr toneBuffer()
    {
        auto buffer = std::make_shared<SoundBuffer>();
        // A failed fill is reported without ending the test, and the buffer is returned all the
        // same.
        EXPECT_TRUE(buffer->fillBuffer(SoundFile::loadSoundFile(writeTone("tone.ogg", {.frames = 44100}))));
        return buffer;
    }

    // Float samples: 16-bit ones carry dither noise.
    LoopbackAudio m_audio{44100, true};
};

TEST_F(SoundSourceTest, ANewSourcePlaysItsBufferOnceAndDropsItOnStop)
{
    ASSERT_TRUE(m_audio.isOpen());
    SoundSource source;
    float gain = 0, pitch = 0, distance = 0;
    alGetSourcef(source.getSourceId(), AL_GAIN, &gain);
    alGetSourcef(source.getSourceId(), AL_PITCH, &pitch);
    alGetSourcef(source.getSourceId(), AL_REFERENCE_DISTANCE, &distance);
    EXPECT_EQ(gain, 1.0f);
    EXPECT_EQ(pitch, 1.0f);
    EXPECT_EQ(distance, 128.0f);

    source.setBuffer(toneBuffer());
    EXPECT_TRUE(source.isPlaying()) << "an initial source counts as playing";
    source.play();
    // 4,410 frames are a tenth of a second at the device's 44,100 Hz.
    EXPECT_GT(peakOf(m_audio.render(4410)), 0.1f);
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    // A stopped voice fades out over the next mix.
    m_audio.advance(1024);
    source.play();
    // Playing again is silent because stop let go of the buffer, not because the tone had run out:
    // only a small part of its second was rendered.
    EXPECT_EQ(peakOf(m_audio.render(4410)), 0.0f);
}

TEST_F(SoundSourceTest, PositionsAndVelocitiesLieInTheMapPlane)
{
    SoundSource source;
    source.setPosition({3, -4});
    source.setVelocity({1, 2});
    // z starts at 1, so the expected 0 must have been written by the query.
    float x = 0, y = 0, z = 1;
    alGetSource3f(source.getSourceId(), AL_POSITION, &x, &y, &z);
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({3, -4, 0}));
    alGetSource3f(source.getSourceId(), AL_VELOCITY, &x, &y, &z);
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({1, 2, 0}));
}

// Each step sets the hand-driven clock, then runs the update (or a new fade);
// the gain is read back from OpenAL.
TEST_F(SoundSourceTest, FadesFollowTheLiveClock)
{
    // With FadeNone the step runs update; with another state it starts that fade instead. Times in
    // "at" are milliseconds, while newFadeTime is in seconds.
    struct Step
    {
        int64_t at;
        SoundSource::FadeState newFade;
        float newFadeTime;
        float gain;
        bool playing;
    };
    struct Case
    {
        const char* name;
        float startGain;
        std::vector<Step> steps;
    };
    // In the third case the fade in has reached 1000/4000 = 0.25 when the fade out of 2 s begins.
    // That one counts as 1.5 s old at once, so the next update gives 0.25 * (1 - 1.5/2) = 0.0625.
    // Half a second later it is complete: the source stops and its gain returns to 0.25, where the
    // fade out began.
    const Case cases[] = {
        {"two seconds in: silent at once, half at one second, the last step kept",
            1.0f,
            {{0, SoundSource::FadeIn, 2, 0, true}, {1000, SoundSource::FadeNone, 0, 0.5f, true},
                {1900, SoundSource::FadeNone, 0, 0.95f, true}, {2000, SoundSource::FadeNone, 0, 0.95f, true},
                {3000, SoundSource::FadeNone, 0, 0.95f, true}}},
        {"one second out from 0.8: the gain comes back as the source stops",
            0.8f,
            {{0, SoundSource::FadeOut, 1, 0.8f, true}, {500, SoundSource::FadeNone, 0, 0.4f, true},
                {1000, SoundSource::FadeNone, 0, 0.8f, false}}},
        {"out at a quarter of a fade in: its clock moved back by three quarters",
            1.0f,
            {{0, SoundSource::FadeIn, 4, 0, true}, {1000, SoundSource::FadeNone, 0, 0.25f, true},
                {1000, SoundSource::FadeOut, 2, 0.25f, true}, {1000, SoundSource::FadeNone, 0, 0.0625f, true},
                {1500, SoundSource::FadeNone, 0, 0.25f, false}}},
    };
    const SoundBufferPtr buffer = toneBuffer();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        SoundSource source;
        source.setBuffer(buffer);
        // A looping tone has no end of its own, so only a finished fade out can turn isPlaying
        // false.
        source.setLooping(true);
        source.setGain(row.startGain);
        source.play();
        for (const Step& step : row.steps) {
            SCOPED_TRACE(testing::Message() << "at " << step.at << " ms");
            // Each case begins again at 50,000 ms with a new source. The base is not zero, so a
            // fade has to measure from its own start to give the expected gains.
            g_fadeMillis = 50000 + step.at;
            if (step.newFade != SoundSource::FadeNone)
                source.setFading(step.newFade, step.newFadeTime);
            else
                source.update();
            float gain = -1;
            alGetSourcef(source.getSourceId(), AL_GAIN, &gain);
            EXPECT_NEAR(gain, step.gain, 1e-4f);
            EXPECT_EQ(source.isPlaying(), step.playing);
        }
        EXPECT_EQ(source.getFadeState(), SoundSource::FadeNone);
    }
}

}
