#pragma once

// Replays a recorded session (see packetrecord.h) from the records folder:
// the messages the client received are handed over at their recorded times,
// counted from start, through scheduled events of the logic thread's
// dispatcher; the messages it sent are read and kept, not replayed. When
// none is left, the end callback gets end of stream.
//
// A file that cannot be read, ends early or holds a malformed line replays
// what was read before it.

#include "packetrecord.h"

#include <framework/events/declarations.h>
#include <framework/lua/luaobject.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

class PacketPlayer : public LuaObject
{
public:
    using PacketCallback = std::function<void(std::shared_ptr<std::vector<uint8_t>> bytes)>;
    using EndCallback = std::function<void(const std::error_code& error)>;

    // The first step runs this long after start.
    static constexpr int kFirstStepDelay = 50;

    explicit PacketPlayer(std::string_view name);
    // From a record already read.
    explicit PacketPlayer(PacketRecord record);
    ~PacketPlayer() override;

    void start(PacketCallback onPacket, EndCallback onEnd);
    // Cancels the next step and lets go of the callbacks.
    void stop();
    // Ends the replay now: the end callback gets end of stream.
    void finish();

    size_t pendingPackets() const { return m_record.received.size(); }

private:
    void onTimer();
    void schedule(int delay);

    int64_t m_startTime = 0;
    ScheduledEventPtr m_pendingEvent;
    PacketRecord m_record;
    PacketCallback m_packetCallback;
    EndCallback m_endCallback;
};
