/*
 * Appends each message to the record file as one line, stamped with the milliseconds since the
 * recorder was made. Both directions end in writeLine, but outputs get there only once the count
 * of those to leave out has run down to zero.
 */
#include "packetrecorder.h"

#include "inputmessage.h"
#include "outputmessage.h"
#include "packetrecord.h"

#include <framework/core/clock.h>

PacketRecorder::PacketRecorder(std::string_view name, int leadingOutputsLeftOut)
    : m_startTime(g_clock.millis()), m_outputsToLeaveOut(leadingOutputsLeftOut)
{
    if (const auto path = RecordFiles::pathOf(name))
        m_file = RecordFiles::create(*path);
}

PacketRecorder::~PacketRecorder() = default;

void PacketRecorder::addOutputPacket(const OutputMessage& message)
{
    if (m_outputsToLeaveOut > 0) {
        --m_outputsToLeaveOut;
        return;
    }
    writeLine('>', message.getBuffer());
}

// Starts at the read size as it stands at the call, so it has to run before the payload is read.
void PacketRecorder::addInputPacket(const InputMessage& message)
{
    // The payload only: what the framing put in front of it is gone.
    writeLine('<', message.getBuffer().substr(static_cast<size_t>(message.getReadSize())));
}

void PacketRecorder::writeLine(char direction, std::string_view bytes)
{
    if (!m_file)
        return;
    const std::string line = PacketRecordText::formatLine(
        direction, g_clock.millis() - m_startTime, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    std::fwrite(line.data(), 1, line.size(), m_file.get());
}
