/*
 * Ogg files are encoded on the fly, loaded through SoundFile and checked from the first bytes up
 * to a filled OpenAL buffer. The tests cover how the loader tells files apart, how reads deliver
 * decoded bytes and start over, and what a file cut short still yields. The seek and tell
 * callbacks handed to the decoder are called directly on a small stream, and the last test fills a
 * SoundBuffer on a loopback device.
 */
#include "soundtest.h"

#include <support/logcapture.h>
#include <support/loopbackaudio.h>
#include <support/thrownerror.h>

#include <framework/resources/filestream.h>
#include <framework/resources/resourcemanager.h>
#include <framework/sound/oggstreamcallbacks.h>
#include <framework/sound/soundbuffer.h>
#include <framework/sound/soundfile.h>

#include <cstdio>
#include <vector>

#include <AL/al.h>

namespace {

using SoundFileTest = SoundFilesTest;

// Collects a file from its current position to its end, which a read of 0 bytes marks. A read may
// deliver less than was asked for, so just the delivered part of the buffer is kept.
std::vector<char> readAll(SoundFile& file, int32_t piece)
{
    std::vector<char> bytes;
    std::vector<char> buffer(static_cast<size_t>(piece));
    while (const int32_t delivered = file.read(buffer.data(), piece))
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + delivered);
    return bytes;
}

// The default of 2205 frames at 22050 a second makes a tenth of a second of sound.
std::string oggOf(int channels, int64_t frames = 2205)
{
    return encodeOggTone({.channels = channels, .rate = 22050, .frames = frames});
}

// Whatever the bytes, the loader answers with its exception, the null file
// and its message, or a file of the right format.
TEST_F(SoundFileTest, TheLoaderSortsFilesByTheirBytes)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        // The message of the exception, or "" when the loader must not throw.
        const char* error;
        const char* logged;
        // The OpenAL format expected, or 0 when no file comes back. 0x1101 and 0x1103 are 16-bit
        // mono and stereo; three channels load as well, but with 0x1030, AL_UNDETERMINED.
        int format;
    };
    // Bytes without the "OggS" mark end in an exception. With the mark but nothing decodable after
    // it, the loader logs and returns null instead. The WAV row passes its length of 16 because
    // the text holds zero bytes, at which a plain literal would end.
    const Case cases[] = {
        {"three bytes", "Ogg", "unknown sound file format /sounds/x.ogg", "", 0},
        {"a WAV file named .ogg", std::string("RIFF\x24\0\0\0WAVEfmt ", 16), "unknown sound file format /sounds/x.ogg", "", 0},
        {"the magic and junk", "OggS" + std::string(200, 'j'), "", "ogg file not supported: /sounds/x.ogg", 0},
        {"mono", oggOf(1), "", "", 0x1101},
        {"stereo", oggOf(2), "", "", 0x1103},
        {"three channels", oggOf(3), "", "", 0x1030},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string path = writeSound("x.ogg", row.bytes);
        const LogCapture log;
        SoundFilePtr file;
        EXPECT_EQ(errorOf([&] { file = SoundFile::loadSoundFile(path); }), row.error);
        if (*row.logged != '\0') {
            EXPECT_TRUE(log.saw(row.logged)) << log.text();
        }
        if (row.format == 0) {
            EXPECT_FALSE(file);
            continue;
        }
        ASSERT_TRUE(file);
        EXPECT_EQ(file->getSampleFormat(), row.format);
        EXPECT_EQ(file->getRate(), 22050);
        EXPECT_EQ(file->getBitsPerSample(), 16);
        EXPECT_TRUE(log.lines().empty());
    }
    // Just the start of the message is compared; what follows it is left open.
    EXPECT_EQ(errorOf([] { SoundFile::loadSoundFile("/sounds/none.ogg"); }).rfind("unable to open file '/sounds/none.ogg'", 0), 0u);
}

TEST_F(SoundFileTest, ReadsDeliverTheDecodedLengthAndRewind)
{
    const SoundFilePtr file = SoundFile::loadSoundFile(writeSound("tone.ogg", oggOf(2, 3000)));
    ASSERT_TRUE(file);
    // 3000 frames of 2 channels with 2 bytes per sample: 12000 bytes.
    EXPECT_EQ(file->getSize(), 3000 * 2 * 2);
    EXPECT_EQ(file->getName(), "/sounds/tone.ogg");

    char unused = 0;
    // Asking for nothing returns 0 like the end of the file, but must not use anything up: the
    // full length is still read below.
    EXPECT_EQ(file->read(&unused, 0), 0);
    // Pieces that are no whole number of frames get whole frames only.
    const std::vector<char> first = readAll(*file, 1001);
    // A stereo frame takes 4 bytes, so a piece of 1001 can hold 250 frames, or 1000 bytes. The odd
    // byte must be neither filled nor lost from the total.
    EXPECT_EQ(first.size(), 12000u);
    // The file stands at its end after the first pass; without the reset the second would deliver
    // nothing.
    file->reset();
    EXPECT_EQ(readAll(*file, 4096), first);
}

TEST_F(SoundFileTest, ACutOffFileDecodesWhatItHolds)
{
    const LogCapture log;
    // 441000 frames at 22050 a second are 20 seconds, of which 60 percent of the encoded file is
    // kept.
    const SoundFilePtr file = SoundFile::loadSoundFile(
        writeSound("cut.ogg", encodeOggTone({.channels = 1, .rate = 22050, .frames = 441000, .keptFraction = 0.6})));
    ASSERT_TRUE(file);
    const size_t decoded = readAll(*file, 8192).size();
    EXPECT_GT(decoded, 0u);
    // A mono sample takes 2 bytes, so the whole file would decode to 882000.
    EXPECT_LT(decoded, 441000u * 2);
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

// The decoder's seek goes through the stream; a stream that throws, or a
// target no 32-bit position holds, is a failed seek to the decoder.
TEST_F(SoundFileTest, TheSeekCallbackNeverLetsAnExceptionOut)
{
    writeSound("ten.bin", "0123456789");
    const FileStreamPtr stream = g_resources.openFile("/sounds/ten.bin");
    stream->cache();
    struct Case
    {
        int64_t offset;
        int whence;
        int result;
        // Where the stream stands after the row. The rows run on one stream, so each starts where
        // the one before left off, and a failed seek must not move it.
        long position;
    };
    // The stream holds 10 bytes. The first three rows lead to 4, then 4 + 2 = 6, then 10 - 3 = 7.
    // The others fail and stay at 7: 11 lies past the end, as does 10 + 1, 7 - 8 is negative, 2^33
    // does not fit 32 bits, and 3 is no valid origin.
    const Case cases[] = {
        {4, SEEK_SET, 0, 4}, {2, SEEK_CUR, 0, 6}, {-3, SEEK_END, 0, 7}, {11, SEEK_SET, -1, 7},
        {1, SEEK_END, -1, 7}, {-8, SEEK_CUR, -1, 7}, {int64_t{1} << 33, SEEK_SET, -1, 7}, {0, 3, -1, 7},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.offset << " from " << row.whence);
        EXPECT_EQ(oggstream::seek(stream.get(), row.offset, row.whence), row.result);
        EXPECT_EQ(oggstream::tell(stream.get()), row.position);
    }
}

TEST_F(SoundFileTest, AWholeFileFillsABuffer)
{
    // Buffer calls need a current OpenAL context. Declared first, the device also outlives the
    // buffer below.
    const LoopbackAudio audio;
    ASSERT_TRUE(audio.isOpen());
    SoundBuffer buffer;
    ASSERT_TRUE(buffer.fillBuffer(SoundFile::loadSoundFile(writeSound("stereo.ogg", oggOf(2, 2000)))));
    ALint size = 0, frequency = 0, channels = 0, bits = 0;
    alGetBufferi(buffer.getBufferId(), AL_SIZE, &size);
    alGetBufferi(buffer.getBufferId(), AL_FREQUENCY, &frequency);
    alGetBufferi(buffer.getBufferId(), AL_CHANNELS, &channels);
    alGetBufferi(buffer.getBufferId(), AL_BITS, &bits);
    // 2000 frames of 2 channels with 2 bytes each make 8000 bytes.
    EXPECT_EQ(size, 2000 * 2 * 2);
    EXPECT_EQ(frequency, 22050);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 16);

    struct Case
    {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    // Both files load without trouble and fail when the buffer is filled: one has no sample format
    // to fill it with, the other no samples.
    const Case failures[] = {
        {"three channels", oggOf(3), "unable to determine sample format for '/sounds/bad.ogg'"},
        {"no samples", oggOf(1, 0), "unable to fill audio buffer data for '/sounds/bad.ogg'"},
    };
    for (const Case& row : failures) {
        SCOPED_TRACE(row.name);
        const SoundFilePtr file = SoundFile::loadSoundFile(writeSound("bad.ogg", row.bytes));
        ASSERT_TRUE(file);
        // Started after the load, so the log holds what fillBuffer itself reports.
        const LogCapture log;
        EXPECT_FALSE(SoundBuffer().fillBuffer(file));
        EXPECT_TRUE(log.saw(row.logged)) << log.text();
    }
}

}
