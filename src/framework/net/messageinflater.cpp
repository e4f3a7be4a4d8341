#include "messageinflater.h"

#include "inputmessage.h"
#include "messagelimits.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>

#include <array>
#include <cstring>

#include <zlib.h>

namespace {

// Raw deflate: no zlib header or trailer, the largest window.
constexpr int kRawDeflateWindowBits = -15;
// The bytes a sync flush ends with; servers may leave them out.
constexpr std::array<uint8_t, 4> kSyncFlushTail = {0x00, 0x00, 0xFF, 0xFF};

// Shared by every protocol; used on the logic thread only. One byte more
// than any room a message can have, so that output beyond the room shows.
std::array<uint8_t, MessageLimits::kBufferSize + 1> g_inflateOutput;

bool endsWithSyncFlushTail(const uint8_t* payload, uint32_t size)
{
    return size >= kSyncFlushTail.size() &&
        std::memcmp(payload + size - kSyncFlushTail.size(), kSyncFlushTail.data(), kSyncFlushTail.size()) == 0;
}

void logTooLarge(uint32_t room)
{
    g_logger.traceError(fmt::format("failed to decompress message - the output exceeds the {} bytes left in the message", room));
}

}

MessageInflater::MessageInflater() : m_stream(std::make_unique<z_stream>())
{
    if (inflateInit2(m_stream.get(), kRawDeflateWindowBits) != Z_OK)
        throw stdext::exception("unable to set up the decompression of messages");
}

MessageInflater::~MessageInflater()
{
    inflateEnd(m_stream.get());
}

bool MessageInflater::inflate(InputMessage& message)
{
    const uint8_t* payload = message.getReadBuffer();
    const auto size = static_cast<uint32_t>(std::max(message.getUnreadSize(), 0));
    const uint32_t room = MessageLimits::kBufferSize - message.getReadPos();
    uint32_t produced = 0;

    Outcome outcome = Outcome::Unfinished;
    if (m_mode != Mode::SyncFlush) {
        outcome = inflateWhole(payload, size, room, produced);
        if (outcome == Outcome::Inflated)
            m_mode = Mode::WholeStream;
        else if (outcome == Outcome::Unfinished)
            m_mode = Mode::SyncFlush;
    }
    if (outcome == Outcome::Unfinished)
        outcome = inflateFlushed(payload, size, room, produced);
    if (outcome != Outcome::Inflated)
        return false;

    if (produced == 0) {
        g_logger.traceError("invalid size of decompressed message - 0");
        return false;
    }
    std::memcpy(message.getReadBuffer(), g_inflateOutput.data(), produced);
    message.setMessageSize(static_cast<uint32_t>(message.getReadSize()) + produced);
    return true;
}

MessageInflater::Outcome MessageInflater::inflateWhole(const uint8_t* payload, uint32_t size, uint32_t room, uint32_t& produced)
{
    m_stream->next_out = g_inflateOutput.data();
    m_stream->avail_out = room + 1;
    const int result = inflateInput(payload, size, Z_FINISH);
    produced = room + 1 - m_stream->avail_out;

    Outcome outcome = Outcome::Inflated;
    if (m_stream->avail_out == 0) {
        logTooLarge(room);
        outcome = Outcome::Failed;
    } else if (result != Z_STREAM_END || produced == 0) {
        // Once the server is known to send whole streams, anything else is broken.
        if (m_mode == Mode::WholeStream) {
            logFailure();
            outcome = Outcome::Failed;
        } else {
            outcome = Outcome::Unfinished;
        }
    }
    // Every message starts a stream of its own, whatever became of this one.
    inflateReset(m_stream.get());
    return outcome;
}

MessageInflater::Outcome MessageInflater::inflateFlushed(const uint8_t* payload, uint32_t size, uint32_t room, uint32_t& produced)
{
    m_stream->next_out = g_inflateOutput.data();
    m_stream->avail_out = room + 1;
    int result = inflateInput(payload, size, Z_SYNC_FLUSH);
    // No progress on an empty payload is not an error: the tail still follows.
    if (result == Z_BUF_ERROR && m_stream->avail_in == 0 && m_stream->avail_out > 0)
        result = Z_OK;
    if (result == Z_OK && m_stream->avail_out > 0 && !endsWithSyncFlushTail(payload, size))
        result = inflateInput(kSyncFlushTail.data(), kSyncFlushTail.size(), Z_SYNC_FLUSH);
    produced = room + 1 - m_stream->avail_out;

    if (result != Z_OK && result != Z_STREAM_END) {
        logFailure();
        return Outcome::Failed;
    }
    // Either more came out than fits, or the flush left output pending.
    if (m_stream->avail_out == 0) {
        logTooLarge(room);
        return Outcome::Failed;
    }
    return Outcome::Inflated;
}

int MessageInflater::inflateInput(const uint8_t* input, uint32_t size, int flush)
{
    // NOTE: zlib's input pointer is not const, but inflate never writes through it.
    m_stream->next_in = const_cast<Bytef*>(input);
    m_stream->avail_in = size;
    return ::inflate(m_stream.get(), flush);
}

void MessageInflater::logFailure() const
{
    g_logger.traceError(fmt::format("failed to decompress message - {}", m_stream->msg ? m_stream->msg : ""));
}
