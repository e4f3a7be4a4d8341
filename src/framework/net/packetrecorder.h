#pragma once

// Records a session to a text file of the records folder (see
// recordfiles.h and packetrecord.h): every message the protocol sends,
// before its framing, and every message it receives, once checked,
// deciphered and inflated. The first message sent after the recorder is made
// is left out: from client version 1200 that is the world-name line, so a
// record then starts with the login. A session whose log-in must stay out of
// the record (it carries the credentials) names how many of its first
// messages to leave out instead.
//
// A recorder whose file cannot be written writes nothing; the reason is
// logged once.

#include "recordfiles.h"

#include <framework/lua/luaobject.h>

#include <cstdint>
#include <string_view>

class InputMessage;
class OutputMessage;

class PacketRecorder : public LuaObject
{
public:
    explicit PacketRecorder(std::string_view name, int leadingOutputsLeftOut = 1);
    ~PacketRecorder() override;

    void addOutputPacket(const OutputMessage& message);
    // A message went out that the record must not keep (a protocol's own
    // log-in): it counts among the first messages left out, so that the
    // count still ends where the session's log-in does.
    void leaveOutOutputPacket()
    {
        if (m_outputsToLeaveOut > 0)
            --m_outputsToLeaveOut;
    }
    void addInputPacket(const InputMessage& message);

private:
    void writeLine(char direction, std::string_view bytes);

    int64_t m_startTime = 0;
    RecordFiles::File m_file;
    int m_outputsToLeaveOut = 1;
};
