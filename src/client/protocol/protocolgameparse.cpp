// The dispatcher of received buffers. So far it reads the challenge of the
// login phase; every other opcode counts as one without a parser.

#include "protocolgame.h"

#include <client/game/game.h>
#include <framework/core/logger.h>
#include <framework/net/inputmessage.h>

#include <algorithm>
#include <iterator>

namespace {

enum ServerOpcode : uint8_t {
    Challenge = 0x1F,
};

// How much of the rest a log line shows.
constexpr int kUnhandledDumpSize = 32;
constexpr int kFailureDumpSize = 255;

// Peeks at no more than count unread bytes and renders them as hex pairs, each followed by a
// space: 0x1F and 0x0A give "1F 0A ". With nothing left to read, the text is empty.
std::string nextBytesText(const InputMessage& message, int count)
{
    // The clamp comes before the cast because a uint8_t would wrap: a count of 300 would turn into
    // 44. With a count of 32 and 10 unread bytes, 10 are shown.
    const auto shown = static_cast<uint8_t>(std::clamp(std::min(count, message.getUnreadSize()), 0, 255));
    std::string text;
    for (const uint8_t byte : message.peekBytes(shown))
        fmt::format_to(std::back_inserter(text), "{:02X} ", byte);
    return text;
}

void skipRest(InputMessage& message)
{
    message.skipBytes(static_cast<uint16_t>(std::max(message.getUnreadSize(), 0)));
}

}

void ProtocolGame::parseMessage(const InputMessagePtr& message)
{
    // -1 means no opcode has been read yet; no byte from the wire can equal it.
    int opcode = -1;
    int previousOpcode = -1;
    try {
        while (!message->eof()) {
            opcode = message->getU8();
            switch (opcode) {
            case Challenge: parseChallenge(*message); break;
            default:
                g_logger.warning("[{}] Unhandled opcode 0x{:02X} ({}) with {} unread bytes; previous opcode: 0x{:02X} ({}); next bytes: {}",
                    g_game.getClientVersion(), opcode, opcode, message->getUnreadSize(), previousOpcode, previousOpcode,
                    nextBytesText(*message, kUnhandledDumpSize));
                // The length of an unknown message cannot be told, so the start of whatever
                // follows it cannot be found either. Skipping the rest ends the loop.
                skipRest(*message);
                break;
            }
            // Set only once the parser has returned, so when one throws, the error names the
            // failing opcode and the one handled before it.
            previousOpcode = opcode;
        }
    } catch (const std::exception& e) {
        g_logger.error("ProtocolGame parse message exception ({} bytes, {} unread at pos {}, last opcode: 0x{:02X} ({:d}), prev opcode: "
                       "0x{:02X} ({:d}), protocol: {}): {}\nNext unread bytes: {}\n",
            message->getMessageSize(), message->getUnreadSize(), message->getReadPos(), opcode, opcode, previousOpcode, previousOpcode,
            g_game.getProtocolVersion(), e.what(), nextBytesText(*message, kFailureDumpSize));
    }
}

void ProtocolGame::parseChallenge(InputMessage& message)
{
    const uint32_t timestamp = message.getU32();
    const uint8_t random = message.getU8();
    // One more byte of no meaning; a challenge without it is still answered.
    if (g_game.getClientVersion() >= kFirstMessageLeadByteVersion && message.getUnreadSize() > 0)
        message.skipBytes(1);
    sendLoginPacket(timestamp, random);
}
