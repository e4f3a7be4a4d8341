#include "messagedispatcher.h"

#include "opcodetable.h"
#include "packetlog.h"
#include "protocolgame.h"

#include <client/game/game.h>
#include <framework/core/logger.h>
#include <framework/core/stats.h>
#include <framework/core/statskeyedzonebatch.h>
#include <framework/net/inputmessage.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <exception>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace {

const std::string kOpcodeHook = "onOpcode";

// "{:02X} " for each of the next bytes, at most `count`, without reading them.
std::string bytesAheadText(const InputMessage& message, int count)
{
    const auto shown = static_cast<uint8_t>(std::clamp(count, 0, 255));
    std::string text;
    for (const uint8_t byte : message.peekBytes(shown))
        fmt::format_to(std::back_inserter(text), "{:02X} ", byte);
    return text;
}

void skipToEnd(InputMessage& message)
{
    message.skipBytes(static_cast<uint16_t>(std::max(message.getUnreadSize(), 0)));
}

// "100 (0x64)": the zone of each message is named by its opcode, made once
// for all of them rather than formatted for every message.
const StatsKeyedZoneBatch::Names& zoneNames()
{
    static const StatsKeyedZoneBatch::Names names = [] {
        StatsKeyedZoneBatch::Names made;
        for (size_t code = 0; code < made.size(); ++code)
            made[code] = fmt::format("{} (0x{:02X})", code, code);
        return made;
    }();
    return names;
}

}

MessageDispatcher::MessageDispatcher(ProtocolGame& protocol) : MessageDispatcher(protocol, OpcodeTable::standard()) {}

MessageDispatcher::End MessageDispatcher::parseMessage(const InputMessagePtr& message)
{
    Walk walk;
    StatsKeyedZoneBatch zones(StatsCategory::ServerMessages, zoneNames());
    End end = End::Consumed;
    try {
        while (!message->eof()) {
            walk.opcode = message->getU8();
            parseOne(walk, message);
            zones.close(static_cast<uint8_t>(walk.opcode));
        }
    } catch (const std::exception& e) {
        // The failed message's zone ends with it, before the logs.
        if (walk.opcode >= 0)
            zones.close(static_cast<uint8_t>(walk.opcode));
        // NOTE: not only the parsers' own stdext::exception: a standard
        // error reached through hostile bytes must not end the client.
        logFailure(walk, *message, e.what());
        end = End::Failed;
    }
    countUntimedHookCalls(walk);
    return end;
}

void MessageDispatcher::parseOne(Walk& walk, const InputMessagePtr& message)
{
    startGameIfDue(walk.opcode);
    if (offerToScripts(walk, message))
        return;
    if (const MessageParser parser = m_table.parserFor(static_cast<uint8_t>(walk.opcode), *message))
        parser(m_protocol, *message);
    else
        logUnhandled(walk, *message);
    walk.previousOpcode = walk.opcode;
}

void MessageDispatcher::startGameIfDue(int opcode)
{
    if (opcode <= kLastLoginOpcode || m_protocol.isGameStarted() || g_game.getFeature(Zmb::GameLoginPending))
        return;
    // Marked first: a start that fails is not tried again at each message.
    m_protocol.setGameStarted(true);
    g_game.processGameStart();
}

bool MessageDispatcher::offerToScripts(Walk& walk, const InputMessagePtr& message)
{
    // Asked of every message: through the protocol's cache of missing
    // fields, a hook that no script set costs a lookup, not a Lua call.
    if (m_protocol.lacksLuaEvent(kOpcodeHook)) {
        ++walk.untimedHookCalls;
        return false;
    }
    const uint32_t afterOpcode = message->getReadPos();
    const int results = m_protocol.luaCallLuaEvent(kOpcodeHook, walk.opcode, message);
    // A call times its own zone; a lookup that found nothing is counted here.
    if (results < 0)
        ++walk.untimedHookCalls;
    bool handled = false;
    if (results > 0) {
        handled = g_lua.toBoolean(-1);
        g_lua.pop(results);
    }
    if (!handled)
        message->setReadPos(afterOpcode);
    return handled;
}

// The hook's zone opens before the lookup, so a lookup that finds nothing is
// timed too. Without a Lua call it takes nanoseconds, far below the whole
// microseconds that zones count: each is a call of 0 microseconds, counted
// without reading the clock.
void MessageDispatcher::countUntimedHookCalls(const Walk& walk) const
{
    if (walk.untimedHookCalls == 0)
        return;
    const std::string name = m_protocol.getClassName() + ":" + kOpcodeHook;
    const StatsZoneTotal total{&name, walk.untimedHookCalls, 0};
    std::vector<StatsZoneRecord> noneSlow;
    g_stats.addZoneTotals(StatsCategory::ScriptCallbacks, std::span<const StatsZoneTotal>(&total, 1), noneSlow);
}

void MessageDispatcher::logUnhandled(const Walk& walk, InputMessage& message) const
{
    g_logger.warning("[{}] Unhandled opcode 0x{:02X} ({}) with {} unread bytes; previous opcode: 0x{:02X} ({}); next bytes: {}",
        g_game.getClientVersion(), walk.opcode, walk.opcode, message.getUnreadSize(), walk.previousOpcode, walk.previousOpcode,
        bytesAheadText(message, kUnhandledDumpSize));
    skipToEnd(message);
}

void MessageDispatcher::logFailure(const Walk& walk, const InputMessage& message, const char* error) const
{
    const int unread = message.getUnreadSize();
    const uint32_t position = message.getReadPos();
    const uint16_t protocolVersion = g_game.getProtocolVersion();
    const std::string bytes = bytesAheadText(message, kFailureDumpSize);
    g_logger.error("ProtocolGame parse message exception ({} bytes, {} unread at pos {}, last opcode: 0x{:02X} ({:d}), prev opcode: "
                   "0x{:02X} ({:d}), protocol: {}): {}\nNext unread bytes: {}\n",
        message.getMessageSize(), unread, position, walk.opcode, walk.opcode, walk.previousOpcode, walk.previousOpcode, protocolVersion,
        error, bytes);
    PacketLog::append(fmt::format("[EXCEPTION] {} unread bytes at pos: {}, protocol: {}, current: 0x{:02X} ({:d}), prev: 0x{:02X} "
                                  "({:d}), error: {}\nBytes: {}\n",
        unread, position, protocolVersion, walk.opcode, walk.opcode, walk.previousOpcode, walk.previousOpcode, error, bytes));
}
