/*
 * Starts an outgoing message with its opcode as the first byte, and refuses a count too large for
 * its field, so a caller must check before it builds.
 */
#include "clientmessage.h"

#include <framework/core/logger.h>
#include <framework/net/outputmessage.h>

OutputMessagePtr newClientMessage(uint8_t opcode)
{
    OutputMessagePtr message = OutputMessage::create();
    message->addU8(opcode);
    return message;
}

bool countFitsField(std::string_view sender, std::string_view field, uint64_t count, uint64_t largest)
{
    if (count <= largest)
        return true;
    g_logger.error("{}: {} {} is more than the message holds ({}); nothing is sent", sender, field, count, largest);
    return false;
}
