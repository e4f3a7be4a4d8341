/*
 * Handles what a server sends before the game starts or in its place, and the pings that keep the
 * connection up. registerIn() ties the opcodes to the parsers, which read their fields in wire
 * order before they raise a script callback or change the session through g_game. Answers leave
 * through the session's protocol, which need not be the one that received the message.
 */
#include "loginphasemessages.h"

#include "gamecallbacks.h"
#include "opcodetable.h"
#include "protocolgame.h"
#include "sessionmessages.h"

#include <client/game/game.h>
#include <client/things/localplayer.h>
#include <framework/core/logger.h>
#include <framework/net/inputmessage.h>

namespace {

// The session's protocol sends the answers: a replay has its own. Without a
// session the answer is not even made.
void sendOnSession(OutputMessagePtr (*makeAnswer)())
{
    if (const SessionProtocolPtr& session = g_game.getProtocol())
        session->sendMessage(makeAnswer());
}

constexpr uint8_t kEnableExtendedOpcodes = 0;
constexpr uint8_t kPingReplyExtendedOpcode = 2;

}

namespace LoginPhaseMessages {

void registerIn(OpcodeTable& table)
{
    using Form = OpcodeTable::Form;
    // Only the tested form is set, so this function gives the opcode no parser for the other case.
    table.set(0x0A, Form::WhenTested, parsePendingGame);
    table.set(0x11, parseUpdateNeeded);
    table.set(0x14, parseLoginError);
    table.set(0x15, parseLoginAdvice);
    table.set(0x16, parseLoginWait);
    table.set(0x18, parseSessionEnd);
    table.set(0x1A, parseCanReportBugs);
    // The two opcodes swap roles together: in either form one is the ping and the other its reply.
    // Change these four lines as a set, or the client would answer replies and take pings for
    // replies.
    table.set(0x1D, Form::WhenTested, parsePing);
    table.set(0x1D, Form::Otherwise, parsePingReply);
    table.set(0x1E, Form::WhenTested, parsePingReply);
    table.set(0x1E, Form::Otherwise, parsePing);
    table.set(0x32, parseExtendedOpcode);
    table.set(0x43, parseFeatures);
    table.set(0xED, parseServerError);
}

void parsePendingGame(ProtocolGame&, InputMessage&)
{
    // Set before the callback, so that scripts already find the player pending. Without a player
    // the callback and the request still go out.
    if (const LocalPlayerPtr player = g_game.getLocalPlayer())
        player->setPendingGame(true);
    GameCallbacks::raise("onPendingGame");
    sendOnSession(&SessionMessages::enterGame);
}

void parseUpdateNeeded(ProtocolGame&, InputMessage& message)
{
    const std::string text = message.getString();
    GameCallbacks::raise("onUpdateNeeded", text);
}

void parseLoginError(ProtocolGame&, InputMessage& message)
{
    const std::string error = message.getString();
    GameCallbacks::raise("onLoginError", error);
}

void parseLoginAdvice(ProtocolGame&, InputMessage& message)
{
    const std::string advice = message.getString();
    GameCallbacks::raise("onLoginAdvice", advice);
}

void parseLoginWait(ProtocolGame&, InputMessage& message)
{
    // Read into locals first: the order in which a call's arguments are evaluated is not fixed,
    // and the string must be read before the byte.
    const std::string text = message.getString();
    const uint8_t time = message.getU8();
    GameCallbacks::raise("onLoginWait", text, time);
}

void parseSessionEnd(ProtocolGame&, InputMessage& message)
{
    const uint8_t reason = message.getU8();
    GameCallbacks::raise("onSessionEnd", reason);
}

void parseCanReportBugs(ProtocolGame&, InputMessage& message)
{
    g_game.setCanReportBugs(message.getU8() != 0);
}

void parsePing(ProtocolGame&, InputMessage&)
{
    GameCallbacks::raise("onPing");
    sendOnSession(&SessionMessages::pingBack);
}

void parsePingReply(ProtocolGame&, InputMessage&)
{
    g_game.processPingBack();
}

void parseExtendedOpcode(ProtocolGame& protocol, InputMessage& message)
{
    // Both fields are read before the opcode is looked at, so the buffer is consumed even where it
    // goes unused.
    const uint8_t opcode = message.getU8();
    const std::string buffer = message.getString();
    if (opcode == kEnableExtendedOpcodes)
        protocol.enableExtendedOpcodes();
    else if (opcode == kPingReplyExtendedOpcode)
        g_game.processPingBack();
    else
        protocol.callLuaField("onExtendedOpcode", opcode, buffer);
}

void parseFeatures(ProtocolGame&, InputMessage& message)
{
    const uint16_t count = message.getU16();
    bool itemStateSwitchedOn = false;
    int ignored = 0;
    for (uint16_t pair = 0; pair < count; ++pair) {
        // Both bytes of a pair are read before the range check, so that a skipped pair leaves the
        // next one aligned.
        const uint8_t number = message.getU8();
        const bool enabled = message.getU8() != 0;
        // NOTE: the feature set would throw std::out_of_range.
        if (number >= Zmb::LastGameFeature) {
            ++ignored;
            continue;
        }
        const auto feature = static_cast<Zmb::GameFeature>(number);
        // Takes effect at once, so when a number comes twice in one message the later pair wins.
        g_game.setFeature(feature, enabled);
        if (enabled && (feature == Zmb::GameServerItemClock || feature == Zmb::GameItemChargesFlag))
            itemStateSwitchedOn = true;
    }
    // One line a message, however many pairs the server sent.
    if (ignored > 0)
        g_logger.warning("ProtocolGame::parseFeatures: {} game feature numbers beyond {} ignored", ignored, Zmb::LastGameFeature - 1);
    // Raised after the loop, so that scripts see all the message's switches applied and run once
    // even when both features came on.
    if (itemStateSwitchedOn)
        GameCallbacks::raise("onItemStateFeatures");
}

void parseServerError(ProtocolGame&, InputMessage& message)
{
    const uint8_t code = message.getU8();
    const std::string text = message.getString();
    GameCallbacks::raise("onServerError", code, text);
    GameCallbacks::raise("onMessageDialog", code, text);
}

}
