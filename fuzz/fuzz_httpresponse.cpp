// Feeds arbitrary bytes to the HTTP response reader as a server's stream,
// in pieces of arbitrary sizes, and checks that the pieces give the result
// the whole stream gives.
//
// Input: one byte of switches (bit 0: the stream ends), one byte that seeds
// the piece sizes, then the stream.

#include <framework/net/http/httpresponsereader.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr HttpResponseLimits kLimits{.maxHeadBytes = 4096, .maxBodyBytes = 1 << 20};

struct Outcome
{
    HttpResponseReader::State state;
    bool hasHead;
    int status;
    std::string body;
};

Outcome read(std::string_view stream, bool ends, uint8_t seed)
{
    HttpResponseReader reader(kLimits);
    uint32_t pieces = seed;
    while (!stream.empty()) {
        // A size of 1 to 64 bytes; 0 feeds the rest at once.
        pieces = pieces * 1103515245u + 12345u;
        const size_t size = seed == 0 ? stream.size() : 1 + (pieces >> 16) % 64;
        reader.feed(stream.substr(0, size));
        stream.remove_prefix(std::min(size, stream.size()));
    }
    if (ends)
        reader.finish();
    return {reader.state(), reader.hasHead(), reader.hasHead() ? reader.status() : 0, reader.body()};
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool ends = data[0] & 1;
    const std::string_view stream(reinterpret_cast<const char*>(data + 2), size - 2);
    const Outcome whole = read(stream, ends, 0);
    const Outcome pieces = read(stream, ends, data[1]);
    if (whole.state != pieces.state || whole.hasHead != pieces.hasHead || whole.status != pieces.status || whole.body != pieces.body)
        __builtin_trap();
    if (whole.body.size() > kLimits.maxBodyBytes)
        __builtin_trap();
    return 0;
}
