// Reads arbitrary bytes as a recorded session: the directions, the times
// and the hex text of every line, as a replay reads a record file.

#include <framework/core/logger.h>
#include <framework/net/packetrecord.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Oversized lines are logged as errors; printing each would swamp the run.
    static const bool quiet = [] {
        g_logger.setLevel(Fw::LogFatal);
        return true;
    }();
    (void)quiet;
    const PacketRecord record = PacketRecordText::parse({reinterpret_cast<const char*>(data), size});
    for (const auto* queue : {&record.received, &record.sent})
        for (const RecordedPacket& packet : *queue)
            if (!packet.bytes || packet.bytes->size() > PacketRecordText::kMaxPacketSize)
                __builtin_trap();
    return 0;
}
