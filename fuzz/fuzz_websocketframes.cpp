// Feeds arbitrary bytes to the WebSocket frame reader as what a server
// sends after a valid handshake, in pieces of arbitrary sizes, and checks
// that the pieces give the messages the whole stream gives, none over the
// limit.
//
// Input: one byte that seeds the piece sizes, then the stream after the head.

#include <framework/net/http/websocketframes.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kLimit = 64 * 1024;
constexpr std::string_view kKey = "dGhlIHNhbXBsZSBub25jZQ==";

std::vector<WebsocketMessage> read(std::string_view stream, uint8_t seed, std::string& error)
{
    WebsocketFrameReader reader(kLimit);
    std::vector<WebsocketMessage> messages;
    uint32_t pieces = seed;
    while (!stream.empty()) {
        pieces = pieces * 1103515245u + 12345u;
        const size_t size = seed == 0 ? stream.size() : std::min<size_t>(stream.size(), 1 + (pieces >> 16) % 64);
        reader.append(stream.substr(0, size));
        stream.remove_prefix(size);
        while (auto message = reader.next())
            messages.push_back(std::move(*message));
    }
    error = reader.error();
    return messages;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string head =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
        WebsocketHandshake::acceptFor(kKey) + "\r\n\r\n";
    if (size < 1 || WebsocketHandshake::refusal(head, kKey))
        return 0;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string wholeError;
    std::string piecesError;
    const std::vector<WebsocketMessage> whole = read(stream, 0, wholeError);
    const std::vector<WebsocketMessage> pieces = read(stream, data[0], piecesError);
    if (whole.size() != pieces.size() || wholeError != piecesError)
        __builtin_trap();
    for (size_t i = 0; i < whole.size(); ++i) {
        if (whole[i].opcode != pieces[i].opcode || whole[i].payload != pieces[i].payload || whole[i].payload.size() > kLimit)
            __builtin_trap();
    }
    return 0;
}
