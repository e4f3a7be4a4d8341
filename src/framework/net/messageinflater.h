#pragma once

// The raw-deflate decompression of received game messages. A server
// compresses in one of two ways and the first compressed message tells
// which: each message one whole stream (WholeStream), or all messages one
// continuous stream with a sync flush at the end of each (SyncFlush, whose
// history carries over from message to message). The mode found is kept
// for the protocol's life.
//
// A message inflates in place: the output replaces the unread part of the
// input message, and must fit in what is left of its buffer. Output that
// does not fit, or that a sync flush leaves pending, fails the message
// rather than being cut.

#include <cstdint>
#include <memory>

class InputMessage;
struct z_stream_s;

class MessageInflater
{
public:
    enum class Mode : uint8_t {
        Unknown = 0,
        WholeStream = 1,
        SyncFlush = 2,
    };

    MessageInflater();
    ~MessageInflater();
    MessageInflater(const MessageInflater&) = delete;
    MessageInflater& operator=(const MessageInflater&) = delete;

    // False, with the reason logged, when the payload does not inflate.
    bool inflate(InputMessage& message);
    Mode mode() const { return m_mode; }

private:
    enum class Outcome {
        Inflated,
        Failed,
        // Not one whole stream: maybe part of a continuous one.
        Unfinished,
    };

    Outcome inflateWhole(const uint8_t* payload, uint32_t size, uint32_t room, uint32_t& produced);
    Outcome inflateFlushed(const uint8_t* payload, uint32_t size, uint32_t room, uint32_t& produced);
    // One call of zlib's inflate over `input`, adding to what was produced.
    int inflateInput(const uint8_t* input, uint32_t size, int flush);
    void logFailure() const;

    std::unique_ptr<z_stream_s> m_stream;
    Mode m_mode = Mode::Unknown;
};
