/*
 * Reverb effects are tested on a loopback OpenAL device, whose mixed samples can be read back. One
 * test loads a preset by name and reads the parameters back from OpenAL; the other renders the
 * same tone with and without a send to the effect and compares the samples. The device belongs to
 * the fixture, so it exists before an effect, buffer or source is made and outlives them.
 */
#include "soundtest.h"

#include <support/logcapture.h>
#include <support/loopbackaudio.h>

#include <framework/sound/soundbuffer.h>
#include <framework/sound/soundeffect.h>
#include <framework/sound/soundfile.h>
#include <framework/sound/soundsource.h>

#include <memory>
#include <vector>

#include <AL/al.h>
#include <AL/efx.h>

namespace {

class SoundEffectTest : public SoundFilesTest
{
protected:
    template<typename Function>
    static Function efx(const char* name)
    {
        // EFX functions are an extension, so their addresses are asked for at run time. The cast
        // is unchecked: the type given has to match the name.
        return reinterpret_cast<Function>(alGetProcAddress(name));
    }

    // Float samples: 16-bit ones carry dither noise.
    LoopbackAudio m_audio{44100, true};
};

TEST_F(SoundEffectTest, APresetLoadsTheReverbByItsExactName)
{
    ASSERT_TRUE(m_audio.isOpen());
    SoundEffect effect(m_audio.device());
    ASSERT_NE(effect.getEffectId(), 0u);
    ASSERT_NE(effect.getSlotId(), 0u);

    // Loading a preset prints to standard output, not to the log, so it is captured there.
    testing::internal::CaptureStdout();
    effect.setPreset("generic");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Using EAX Reverb!\n");
    const auto getEffectf = efx<LPALGETEFFECTF>("alGetEffectf");
    float density = 0, gain = 0, decay = 0;
    getEffectf(effect.getEffectId(), AL_EAXREVERB_DENSITY, &density);
    getEffectf(effect.getEffectId(), AL_EAXREVERB_GAIN, &gain);
    getEffectf(effect.getEffectId(), AL_EAXREVERB_DECAY_TIME, &decay);
    EXPECT_FLOAT_EQ(density, 1.0f);
    EXPECT_FLOAT_EQ(gain, 0.3162f);
    EXPECT_FLOAT_EQ(decay, 1.49f);

    const LogCapture log;
    // The capital letter is enough for the name not to be found. The decay read back afterwards
    // shows that a failed lookup leaves the loaded preset in place.
    effect.setPreset("Generic");
    getEffectf(effect.getEffectId(), AL_EAXREVERB_DECAY_TIME, &decay);
    EXPECT_EQ(log.lines(), std::vector<std::string>({"ERROR: Failed to find preset: Generic"}));
    EXPECT_FLOAT_EQ(decay, 1.49f);
}

// The send reaches the mixer: a source that sends to the reverb renders
// otherwise than a dry one, and one whose send was removed like the dry one.
TEST_F(SoundEffectTest, SourcesSendToTheEffectsSlot)
{
    auto buffer = std::make_shared<SoundBuffer>();
    ASSERT_TRUE(buffer->fillBuffer(SoundFile::loadSoundFile(writeTone("tone.ogg", {.frames = 22050}))));
    const auto effect = std::make_shared<SoundEffect>(m_audio.device());
    testing::internal::CaptureStdout();
    effect->setPreset("cave");
    testing::internal::GetCapturedStdout();

    // Renders the tone from a new source. The send is set before it is removed, so (true, true)
    // covers a source that had the effect and lost it.
    const auto renderWith = [&](bool send, bool removed) {
        // The voice of the source before fades out in the next mix.
        m_audio.advance(1024);
        SoundSource source;
        source.setBuffer(buffer);
        const LogCapture log;
        if (send)
            source.setEffect(effect);
        if (removed)
            source.removeEffect();
        // OpenAL keeps an error until it is asked for, so this one check covers the calls made
        // before it.
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        EXPECT_TRUE(log.lines().empty()) << log.text();
        source.play();
        return m_audio.render(8820);
    };
    // The dry source also calls removeEffect without ever having had an effect; that must raise no
    // error and log nothing.
    const std::vector<float> dry = renderWith(false, true);
    EXPECT_EQ(renderWith(true, true), dry);
    EXPECT_NE(renderWith(true, false), dry);
}

}
