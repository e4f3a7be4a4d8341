#pragma once

#include "soundsource.h"

#include <array>

// A source that streams a SoundFile: at most four buffers of 102,400 decoded
// bytes are queued ahead, each refilled as OpenAL finishes it. The file may
// arrive after play() (it is opened on the thread pool); playback then
// starts when it does. A looping stream rewinds the file, the OpenAL source
// itself never loops.
class StreamSoundSource : public SoundSource
{
public:
    static constexpr int32_t kRefillBytes = 102400;
    static constexpr size_t kBufferCount = 4;

    StreamSoundSource();
    ~StreamSoundSource() override;

    void play() override;
    void stop() override;
    bool isPlaying() override { return m_playing; }
    void setLooping(bool looping) override;
    void update() override;

    // The file from the asynchronous load; starts a play that waited for it.
    void setSoundFile(const SoundFilePtr& file);
    const SoundFilePtr& getSoundFile() const { return m_soundFile; }
    const std::array<SoundBufferPtr, kBufferCount>& getStreamBuffers() const { return m_streamBuffers; }
    // The file ran out in a refill and was not rewound.
    bool isEndOfFile() const { return m_endOfFile; }

private:
    // Decodes one refill into the buffer and queues it; true only when the
    // refill was whole and the stream goes on.
    bool fillAndQueue(size_t bufferIndex);
    // Fills the buffers that are not queued, in order, until one refill
    // ends the stream, then starts the source.
    void queueAndStart();
    void rewindIfEnded();
    // Takes one finished buffer off the queue; its index, or kBufferCount.
    size_t unqueueOne();

    SoundFilePtr m_soundFile;
    std::array<SoundBufferPtr, kBufferCount> m_streamBuffers;
    std::array<bool, kBufferCount> m_queued{};
    bool m_streamLooping = false;
    bool m_playing = false;
    bool m_endOfFile = false;
    bool m_playPending = false;
    // The last refill could not go on: nothing decodes any more, or OpenAL
    // refused the data. The stream ends instead of restarting.
    bool m_refillFailed = false;
};
