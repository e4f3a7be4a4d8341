/*
 * Runs a replay as a chain of single timer events. start notes the clock and schedules the first
 * step; each step hands over the messages that are due, then schedules the next or finishes. stop
 * breaks the chain by cancelling the pending event.
 */
#include "packetplayer.h"

#include "recordfiles.h"

#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>

#include <asio/error.hpp>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

// A name without a path or an unreadable file gives empty text and so an empty record, whose
// replay ends at its first step.
std::string readRecord(std::string_view name)
{
    const auto path = RecordFiles::pathOf(name);
    if (!path)
        return {};
    std::ifstream file(*path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return std::move(text).str();
}

}

PacketPlayer::PacketPlayer(std::string_view name) : PacketPlayer(PacketRecordText::parse(readRecord(name))) {}

PacketPlayer::PacketPlayer(PacketRecord record) : m_record(std::move(record)) {}

PacketPlayer::~PacketPlayer()
{
    stop();
}

void PacketPlayer::start(PacketCallback onPacket, EndCallback onEnd)
{
    m_startTime = g_clock.millis();
    m_packetCallback = std::move(onPacket);
    m_endCallback = std::move(onEnd);
    schedule(kFirstStepDelay);
}

void PacketPlayer::schedule(int delay)
{
    // Weak: the pending event must not keep a released player alive.
    m_pendingEvent = g_dispatcher.scheduleEvent(
        [weak = std::weak_ptr<PacketPlayer>(static_self_cast<PacketPlayer>())] {
            if (const auto self = weak.lock())
                self->onTimer();
        },
        delay);
}

void PacketPlayer::onTimer()
{
    // This event has fired, so there is nothing left for stop to cancel.
    m_pendingEvent.reset();
    int64_t delay = 0;
    while (!m_record.received.empty()) {
        const RecordedPacket& next = m_record.received.front();
        // Started at 1000, a message recorded at 250 is due at 1250; at 1200 the delay is 50 and
        // the loop ends. One due within 1 ms goes out now.
        delay = m_startTime + next.time - g_clock.millis();
        if (delay > 1)
            break;
        // Copied before the pop, which destroys the entry that next refers to.
        const std::shared_ptr<std::vector<uint8_t>> bytes = next.bytes;
        m_record.received.pop_front();
        if (m_packetCallback)
            m_packetCallback(bytes);
    }
    if (m_record.received.empty()) {
        finish();
        return;
    }
    // Clamping a huge delay is harmless: the early step finds nothing due and schedules the rest.
    schedule(static_cast<int>(std::min<int64_t>(delay, std::numeric_limits<int>::max())));
}

void PacketPlayer::finish()
{
    // Taken out first: stop lets go of it.
    const EndCallback onEnd = m_endCallback;
    stop();
    if (onEnd)
        onEnd(asio::error::make_error_code(asio::error::eof));
}

void PacketPlayer::stop()
{
    if (m_pendingEvent) {
        m_pendingEvent->cancel();
        m_pendingEvent.reset();
    }
    // The callbacks hold the protocol that holds this player.
    m_packetCallback = nullptr;
    m_endCallback = nullptr;
}
