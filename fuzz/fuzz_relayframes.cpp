// Feeds arbitrary bytes to a relay connection's frame reader as a relay's
// stream, read as the connection reads it: exactly the size, then exactly
// the body, starting over as a new connection after a malformed frame.
// Every frame it hands on must lie inside its body.

#include <framework/net/proxy/relayframes.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RelayFrameReader reader;
    reader.reset();
    size_t at = 0;
    size_t bodySize = 0;
    while (at < size) {
        const size_t count = std::min(reader.wanted(), size - at);
        std::memcpy(reader.buffer(), data + at, count);
        at += count;
        switch (reader.take(count)) {
        case RelayFrameReader::Step::Size: bodySize = reader.wanted(); break;
        case RelayFrameReader::Step::Frame: {
            const RelayFrame& frame = reader.frame();
            const uint8_t* bodyEnd = reader.buffer() + bodySize;
            if (frame.kind == RelayFrame::Kind::Data &&
                (frame.message.size() < 2 || frame.message.data() < reader.buffer() ||
                    frame.message.data() + frame.message.size() > bodyEnd))
                __builtin_trap();
            break;
        }
        case RelayFrameReader::Step::Malformed: reader.reset(); break;
        }
    }
    return 0;
}
