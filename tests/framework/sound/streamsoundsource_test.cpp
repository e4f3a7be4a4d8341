#include "soundtest.h"

#include <support/logcapture.h>
#include <support/loopbackaudio.h>

#include <framework/sound/soundbuffer.h>
#include <framework/sound/soundfile.h>
#include <framework/sound/streamsoundsource.h>

#include <cmath>
#include <vector>

#include <AL/al.h>
#include <AL/alext.h>

namespace {

constexpr int32_t kRefill = StreamSoundSource::kRefillBytes;

class StreamSoundSourceTest : public SoundFilesTest
{
protected:
    // A mono tone at 22,050 Hz of the given number of refills.
    SoundFilePtr monoFile(double refills)
    {
        const auto frames = static_cast<int64_t>(refills * kRefill / 2);
        return SoundFile::loadSoundFile(writeTone("mono.ogg", {.channels = 1, .rate = 22050, .frames = frames}));
    }

    static ALint sourceInt(const SoundSource& source, ALenum property)
    {
        ALint value = -1;
        alGetSourcei(source.getSourceId(), property, &value);
        return value;
    }

    static std::vector<ALint> bufferSizes(const StreamSoundSource& stream)
    {
        std::vector<ALint> sizes;
        for (const SoundBufferPtr& buffer : stream.getStreamBuffers()) {
            ALint size = -1;
            alGetBufferi(buffer->getBufferId(), AL_SIZE, &size);
            sizes.push_back(size);
        }
        return sizes;
    }
};

TEST_F(StreamSoundSourceTest, ANonLoopingStreamQueuesWhatItHoldsAndEnds)
{
    LoopbackAudio audio;
    StreamSoundSource stream;
    stream.setSoundFile(monoFile(2.5));
    stream.play();
    EXPECT_EQ(sourceInt(stream, AL_BUFFERS_QUEUED), 3);
    EXPECT_EQ(bufferSizes(stream), std::vector<ALint>({kRefill, kRefill, kRefill / 2, 0}));
    EXPECT_TRUE(stream.isEndOfFile());

    // 2.5 refills of 22,050 Hz mono are about 5.8 s at the device's rate.
    for (int step = 0; step < 80 && stream.isPlaying(); ++step) {
        audio.render(4410);
        stream.update();
    }
    EXPECT_FALSE(stream.isPlaying());
    EXPECT_EQ(sourceInt(stream, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(sourceInt(stream, AL_BUFFERS_QUEUED), 0);
}

TEST_F(StreamSoundSourceTest, APlayThatWaitsForItsFileStartsWhenItArrives)
{
    LoopbackAudio audio;
    StreamSoundSource waiting;
    waiting.play();
    EXPECT_TRUE(waiting.isPlaying());
    waiting.update();
    EXPECT_EQ(sourceInt(waiting, AL_SOURCE_STATE), AL_INITIAL);
    waiting.setSoundFile(monoFile(5));
    EXPECT_EQ(sourceInt(waiting, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(sourceInt(waiting, AL_BUFFERS_QUEUED), 4);

    StreamSoundSource stopped;
    stopped.play();
    stopped.stop();
    stopped.setSoundFile(monoFile(5));
    EXPECT_FALSE(stopped.isPlaying());
    EXPECT_EQ(sourceInt(stopped, AL_SOURCE_STATE), AL_INITIAL);
    EXPECT_EQ(sourceInt(stopped, AL_BUFFERS_QUEUED), 0);
}

// A stereo stream with direct channels at the device's own rate renders its
// samples unchanged, so what plays can be compared with the decoded file.
TEST_F(StreamSoundSourceTest, ALoopingStreamRewindsInsideARefill)
{
    LoopbackAudio audio(22050, true);
    ASSERT_TRUE(audio.isOpen());
    // A refill and a half: the second buffer holds the file's end, then its start.
    constexpr int32_t kFrames = kRefill / 4 * 3 / 2;
    const std::string path = writeTone("loop.ogg", {.channels = 2, .rate = 22050, .frames = kFrames, .amplitude = 0.8f});

    std::vector<int16_t> decoded(static_cast<size_t>(kFrames) * 2);
    const SoundFilePtr reference = SoundFile::loadSoundFile(path);
    ASSERT_EQ(reference->read(decoded.data(), kFrames * 4), kFrames * 4);
    std::vector<int16_t> expected = decoded;
    expected.insert(expected.end(), decoded.begin(), decoded.begin() + kFrames);

    StreamSoundSource stream;
    alSourcei(stream.getSourceId(), AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    stream.setRelative(true);
    stream.setLooping(true);
    EXPECT_EQ(sourceInt(stream, AL_LOOPING), AL_FALSE);
    stream.setSoundFile(SoundFile::loadSoundFile(path));
    stream.play();
    const std::vector<float> played = audio.render(static_cast<int>(expected.size() / 2));

    // OpenAL ramps the gain in over the first samples of a voice.
    size_t differing = 0;
    for (size_t i = 1024; i < expected.size(); ++i)
        differing += std::abs(played[i] - static_cast<float>(expected[i]) / 32768.0f) > 1e-6f;
    EXPECT_EQ(differing, 0u);
    EXPECT_TRUE(stream.isPlaying());
    EXPECT_FALSE(stream.isEndOfFile());
}

TEST_F(StreamSoundSourceTest, AStarvedStreamRestartsWithAnUnderrun)
{
    LoopbackAudio audio;
    StreamSoundSource stream;
    stream.setSoundFile(monoFile(9));
    stream.play();
    // Four refills of 22,050 Hz mono, and more, with no update between.
    audio.render(4 * kRefill + 4410);
    ASSERT_EQ(sourceInt(stream, AL_SOURCE_STATE), AL_STOPPED);

    const LogCapture log;
    stream.update();
    EXPECT_TRUE(log.saw("audio buffer underrun")) << log.text();
    EXPECT_EQ(sourceInt(stream, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(sourceInt(stream, AL_BUFFERS_QUEUED), 4);
    EXPECT_FALSE(stream.isEndOfFile());
}

// Neither rewinds for ever nor plays what a buffer held before: a looping
// stream of a file that yields nothing, and a layout OpenAL refuses.
TEST_F(StreamSoundSourceTest, AStreamThatCannotGoOnEnds)
{
    struct Case
    {
        const char* name;
        OggTone tone;
        const char* logged;
    };
    const Case cases[] = {
        {"a looping empty file", {.channels = 1, .frames = 0}, ""},
        {"three channels", {.channels = 3, .frames = 44100}, "unable to refill audio buffer for '/sounds/bad.ogg': "},
    };
    LoopbackAudio audio;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const LogCapture log;
        StreamSoundSource stream;
        stream.setLooping(true);
        stream.setSoundFile(SoundFile::loadSoundFile(writeTone("bad.ogg", row.tone)));
        stream.play();
        EXPECT_EQ(sourceInt(stream, AL_BUFFERS_QUEUED), 0);
        audio.advance(64);
        stream.update();
        EXPECT_FALSE(stream.isPlaying());
        if (*row.logged != '\0') {
            EXPECT_TRUE(log.saw(row.logged)) << log.text();
        }
        EXPECT_FALSE(log.saw("underrun")) << log.text();
    }
}

}
