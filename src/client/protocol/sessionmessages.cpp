/*
 * Builds messages and hands them back unsent, keeping no state between calls. Each function takes
 * a new message from newClientMessage with its opcode and appends the fields one by one, so the
 * order of the add calls is the wire layout and must not change. extendedOpcode checks its size
 * limit first and can answer null, so its caller must test the result.
 */
#include "sessionmessages.h"

#include "clientmessage.h"

#include <client/game/game.h>
#include <framework/net/messagelimits.h>
#include <framework/net/outputmessage.h>

namespace {

enum SessionOpcode : uint8_t {
    EnterGame = 0x0F,
    Logout = 0x14,
    Ping = 0x1D,
    PingBack = 0x1E,
    ExtendedOpcode = 0x32,
    ChangeMapAwareRange = 0x33,
    NewPing = 0x40,
    ChangeFightModes = 0xA0,
};

// What a script's buffer may hold: the message must also take its opcode
// bytes and length (4), the largest header reserve (8) and the framing's
// padding behind it (two blocks at most).
constexpr size_t kLargestExtendedBuffer = MessageLimits::kBufferSize - 4 - 8 - 16;

}

namespace SessionMessages {

OutputMessagePtr logout()
{
    return newClientMessage(Logout);
}

OutputMessagePtr ping()
{
    return newClientMessage(Ping);
}

OutputMessagePtr pingBack()
{
    return newClientMessage(PingBack);
}

OutputMessagePtr enterGame()
{
    return newClientMessage(EnterGame);
}

OutputMessagePtr newPing(uint32_t pingId, uint16_t lastPing, uint16_t fps)
{
    OutputMessagePtr message = newClientMessage(NewPing);
    message->addU32(pingId);
    message->addU16(lastPing);
    message->addU16(fps);
    return message;
}

OutputMessagePtr changeMapAwareRange(uint8_t xRange, uint8_t yRange)
{
    OutputMessagePtr message = newClientMessage(ChangeMapAwareRange);
    message->addU8(xRange);
    message->addU8(yRange);
    return message;
}

OutputMessagePtr changeFightModes(uint8_t fightMode, uint8_t chaseMode, bool safeFight, uint8_t pvpMode)
{
    OutputMessagePtr message = newClientMessage(ChangeFightModes);
    message->addU8(fightMode);
    message->addU8(chaseMode);
    message->addU8(safeFight ? 1 : 0);
    // Without the feature the byte is left out, not zeroed, so the message then ends after the
    // safe-fight byte.
    if (g_game.getFeature(Zmb::GamePVPMode))
        message->addU8(pvpMode);
    return message;
}

OutputMessagePtr extendedOpcode(uint8_t opcode, std::string_view buffer)
{
    // Of the 4 bytes in the limit, one is the message's opcode, one the script's and two the
    // string's length.
    if (!countFitsField("ProtocolGame::sendExtendedOpcode", "buffer of", buffer.size(), kLargestExtendedBuffer))
        return nullptr;
    OutputMessagePtr message = newClientMessage(ExtendedOpcode);
    message->addU8(opcode);
    message->addString(buffer);
    return message;
}

}
