// Reads arbitrary bytes as a recorded session: the directions, the times
// and the hex text of every line, as a replay reads a record file. What was
// read, written back (empty messages included), must read back the same.

#include <framework/core/logger.h>
#include <framework/net/packetrecord.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void checkBounds(const PacketRecord& record)
{
    for (const auto* queue : {&record.received, &record.sent})
        for (const RecordedPacket& packet : *queue)
            if (!packet.bytes || packet.bytes->size() > PacketRecordText::kMaxPacketSize)
                __builtin_trap();
}

std::string written(const PacketRecord& record)
{
    std::string text;
    for (const RecordedPacket& packet : record.received)
        text += PacketRecordText::formatLine('<', packet.time, *packet.bytes);
    for (const RecordedPacket& packet : record.sent)
        text += PacketRecordText::formatLine('>', packet.time, *packet.bytes);
    return text;
}

bool sameQueue(const std::deque<RecordedPacket>& a, const std::deque<RecordedPacket>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].time != b[i].time || *a[i].bytes != *b[i].bytes)
            return false;
    return true;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Oversized lines are logged as errors; printing each would swamp the run.
    static const bool quiet = [] {
        g_logger.setLevel(Fw::LogFatal);
        return true;
    }();
    (void)quiet;
    const PacketRecord record = PacketRecordText::parse({reinterpret_cast<const char*>(data), size});
    checkBounds(record);
    const PacketRecord reread = PacketRecordText::parse(written(record));
    if (!sameQueue(record.received, reread.received) || !sameQueue(record.sent, reread.sent))
        __builtin_trap();
    return 0;
}
