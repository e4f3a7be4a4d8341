// Drives the receive side of the game message framing from arbitrary bytes,
// as a server would: the size field, the word, the checksum, XTEA with the
// inner length or padding count, and both inflate modes over several frames.
//
// Input: one byte of switches (bit 0 checksum, bit 1 sequenced, bit 2 XTEA,
// bit 3 the new framing), sixteen bytes of key, then the frames as they
// would arrive; the last one may be cut short.

#include <framework/core/logger.h>
#include <framework/net/clientversion.h>
#include <framework/net/inputmessage.h>
#include <framework/net/messageframing.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kPreamble = 1 + 16;

void configure(MessageFraming& framing, const uint8_t* preamble)
{
    const uint8_t switches = preamble[0];
    if (switches & 1)
        framing.enableChecksum();
    if (switches & 2)
        framing.enableSequenced();
    if (switches & 4)
        framing.enableXtea();
    Xtea::Key key;
    std::memcpy(key.data(), preamble + 1, sizeof(key));
    framing.setXteaKey(key);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Refusals are logged as errors; printing each would swamp the run.
    static const bool quiet = [] {
        g_logger.setLevel(Fw::LogFatal);
        return true;
    }();
    (void)quiet;
    if (size < kPreamble)
        return 0;
    const uint16_t version = (data[0] & 8) ? 1405 : 1098;
    setClientVersionSource([version] { return version; });

    MessageFraming framing;
    configure(framing, data);
    static InputMessage message;
    size_t at = kPreamble;
    while (size - at >= 2) {
        framing.prepareReceive(message);
        const std::optional<uint16_t> frameSize = framing.readFrameSize(message, data + at, 2);
        at += 2;
        if (!frameSize)
            break;
        const auto count = static_cast<uint16_t>(std::min<size_t>(*frameSize, size - at));
        if (!framing.readFrameBody(message, data + at, count))
            break;
        at += count;
        // Every payload byte handed on must lie inside the buffer.
        if (message.getHeaderPos() + message.getMessageSize() > MessageLimits::kBufferSize || message.getUnreadSize() < 0)
            __builtin_trap();
        volatile uint8_t sum = 0;
        for (const char byte : message.getBuffer())
            sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(byte));
    }
    return 0;
}
