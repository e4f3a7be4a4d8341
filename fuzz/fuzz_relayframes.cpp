// Feeds arbitrary bytes to a relay connection's frame reader as a relay's
// stream, read as the connection reads it: exactly the size, then exactly
// the body, starting over as a new connection after a malformed frame.
// Every frame it hands on must lie inside its body, and its data frames go
// to a live proxied session, as they would from a relay the session opened:
// ordering, acknowledgements and the bounds of its stores.

#include <framework/net/iocontext.h>
#include <framework/net/proxy/proxy.h>
#include <framework/net/proxy/relayframes.h>
#include <framework/net/proxy/relayregistry.h>
#include <framework/net/proxy/session.h>

#include <asio/io_context.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kSessionId = 7;
constexpr uint8_t kSentMessages = 3;

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RelayFrameReader reader;
    reader.reset();
    asio::io_context context;
    RelayRegistry registry;
    const ProxyTimings timings;
    const auto relay = std::make_shared<Proxy>(context, registry, "127.0.0.1", 1, 0, timings);
    size_t delivered = 0;
    const auto session = std::make_shared<Session>(
        context, registry, timings, kSessionId, 7171, [&](std::shared_ptr<std::vector<uint8_t>>) { ++delivered; },
        [](const std::error_code&) {});
    session->start();
    context.poll();
    session->join(relay);
    // Unacknowledged messages, for the acknowledgements to erase.
    for (uint8_t body = 1; body <= kSentMessages; ++body)
        session->send(std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{1, 0, body}));
    context.poll();

    size_t at = 0;
    size_t bodySize = 0;
    size_t handed = 0;
    while (at < size) {
        const size_t count = std::min(reader.wanted(), size - at);
        std::memcpy(reader.buffer(), data + at, count);
        at += count;
        switch (reader.take(count)) {
        case RelayFrameReader::Step::Size: bodySize = reader.wanted(); break;
        case RelayFrameReader::Step::Frame: {
            const RelayFrame& frame = reader.frame();
            const uint8_t* bodyEnd = reader.buffer() + bodySize;
            if (frame.kind != RelayFrame::Kind::Data)
                break;
            if (frame.message.size() < 2 || frame.message.data() < reader.buffer() || frame.message.data() + frame.message.size() > bodyEnd)
                __builtin_trap();
            // Every data frame is the session's, whatever id it names.
            session->onRelayedPacket(*relay, frame.packetId, frame.acknowledgement, frame.message);
            ++handed;
            break;
        }
        case RelayFrameReader::Step::Malformed: reader.reset(); break;
        }
    }
    // Delivered once each at most, in order.
    if (delivered > handed)
        __builtin_trap();
    session->terminate(std::error_code());
    context.poll();
    // The session hands its callbacks to the logic thread's context to release.
    g_ioContext.poll();
    g_ioContext.restart();
    return 0;
}
