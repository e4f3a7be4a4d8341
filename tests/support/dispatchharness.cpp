/*
 * Logs g_game in through a protocol that records its sends, then loads a Lua script that records
 * g_game's callbacks. Both recorders append to the vector behind m_events, which keeps callbacks
 * and sends in the order they happened. Every dispatch goes through run(), which resets the opcode
 * list in Lua, parses the buffer, and moves the events and opcodes into the outcome. The
 * constructor's steps depend on their order, since the script indexes __dispatchProtocol as it
 * loads.
 */
#include "dispatchharness.h"

#include "logcapture.h"
#include "unusedport.h"

#include <client/game/game.h>
#include <client/protocol/protocolgame.h>
#include <framework/lua/luabinder.h>
#include <framework/lua/luainterface.h>
#include <framework/net/connection.h>
#include <framework/net/inputmessage.h>
#include <framework/net/outputmessage.h>

#include <fmt/format.h>

#include <iterator>
#include <utility>

namespace {

// The recorder of g_game's callbacks and the protocol's opcode hook.
constexpr std::string_view kHarnessScript = R"lua(
local function show(value)
    local kind = type(value)
    if kind == 'string' then
        return string.format('%q', value)
    elseif kind == 'number' then
        if value == math.floor(value) and math.abs(value) < 2^63 then
            return string.format('%.0f', value)
        end
        return string.format('%.14g', value)
    elseif kind == 'table' then
        local parts, count = {}, #value
        for i = 1, count do
            parts[#parts + 1] = show(value[i])
        end
        local keys = {}
        for key in pairs(value) do
            if not (type(key) == 'number' and key >= 1 and key <= count and key == math.floor(key)) then
                keys[#keys + 1] = key
            end
        end
        table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
        for _, key in ipairs(keys) do
            parts[#parts + 1] = tostring(key) .. '=' .. show(value[key])
        end
        return '{' .. table.concat(parts, ', ') .. '}'
    elseif kind == 'userdata' then
        local ok, name = pcall(function() return value:getClassName() end)
        return '<' .. (ok and tostring(name) or 'userdata') .. '>'
    end
    return tostring(value)
end

local function record(name, ...)
    local shown = {}
    for i = 1, select('#', ...) do
        shown[i] = show((select(i, ...)))
    end
    __dispatchRecord(name .. '(' .. table.concat(shown, ', ') .. ')')
end

__dispatch = {opcodes = {}, record = record}
setmetatable(g_game, {__index = function(_, key)
    if type(key) ~= 'string' or key:sub(1, 2) ~= 'on' then
        return nil
    end
    return function(...) record(key, ...) end
end})
__dispatchProtocol.onOpcode = function(protocol, opcode, message)
    table.insert(__dispatch.opcodes, {opcode, message:getReadSize() - 1})
    if __dispatch.sentinel and opcode == __dispatch.sentinel and message:eof() then
        return true
    end
    if __dispatch.hook then
        return __dispatch.hook(protocol, opcode, message)
    end
end
)lua";

// Two-digit upper-case hex with single spaces: the bytes 0x1E and 0x05 give "1E 05". An empty text
// marks the first byte, which gets no space before it.
std::string hexOf(std::string_view bytes)
{
    std::string text;
    for (const char byte : bytes)
        fmt::format_to(std::back_inserter(text), "{}{:02X}", text.empty() ? "" : " ", static_cast<uint8_t>(byte));
    return text;
}

}

// Records what it sends, framed or not, and is as connected as the test says.
class DispatchHarnessProtocol : public ProtocolGame
{
public:
    explicit DispatchHarnessProtocol(std::shared_ptr<std::vector<std::string>> events) : m_events(std::move(events)) {}

    using ProtocolGame::parseMessage;

    void send(const OutputMessagePtr& message, bool /*raw*/) override { m_events->push_back("send " + hexOf(message->getBuffer())); }
    bool isConnected() const override { return m_connected; }

    bool m_connected = true;

private:
    std::shared_ptr<std::vector<std::string>> m_events;
};

// m_speaking is the first member, so the profile is in force before the log-in below and is
// released only after the destructor's body has run.
DispatchHarness::DispatchHarness(const GameProfile& profile) : m_speaking(profile)
{
    g_lua.registerClass<DispatchHarnessProtocol, ProtocolGame>();
    m_protocol = std::make_shared<DispatchHarnessProtocol>(m_events);
    m_asProtocolGame = m_protocol;
    const auto protocol = m_protocol;
    // The factory hands out this one instance, so the protocol that g_game logs in with is the one
    // the harness keeps. The default factory is put back right after, and later log-ins create
    // their own.
    g_game.setProtocolFactory([protocol] { return protocol; });
    g_game.loginWorld("123456", "secret", "Morvane", "127.0.0.1", unusedLoopbackPort(), "Aldric", "", "", "");
    g_game.setProtocolFactory([] { return ProtocolGame::create(); });

    // The lambda holds its own share of the vector, so a callback that Lua raises after the
    // harness is gone still has somewhere to write.
    g_lua.bindGlobalFunction("__dispatchRecord", [events = m_events](const std::string& event) { events->push_back(event); });
    g_lua.pushObject(m_protocol);
    g_lua.setGlobal("__dispatchProtocol");
    g_lua.loadBuffer(kHarnessScript, "=dispatchharness");
    g_lua.call(0, 0);
    // Whatever the log-in sent through m_protocol is dropped here, so the first outcome starts
    // empty.
    m_events->clear();
}

DispatchHarness::~DispatchHarness()
{
    g_game.processGameEnd();
    g_lua.pushNil();
    g_lua.setGlobal("__dispatchProtocol");
    // The cancelled connection attempt completes now, so none outlives the test.
    for (int pass = 0; pass < 10; ++pass)
        Connection::poll();
}

const std::shared_ptr<ProtocolGame>& DispatchHarness::protocol() const
{
    // Returning m_protocol here would convert it to a temporary shared_ptr and leave the reference
    // dangling, hence the second member of the base type.
    return m_asProtocolGame;
}

void DispatchHarness::setConnected(bool connected)
{
    m_protocol->m_connected = connected;
}

void DispatchHarness::setScriptHook(const std::string& function)
{
    // The text is pasted in as an expression, so it must be one that yields a function. An empty
    // one assigns nil, which the onOpcode script tests for before it calls the hook.
    g_lua.loadBuffer("__dispatch.hook = " + (function.empty() ? std::string("nil") : function), "=hook");
    g_lua.call(0, 0);
}

void DispatchHarness::watch(
    const std::shared_ptr<LuaObject>& object, std::string_view label, std::initializer_list<std::string_view> fields)
{
    // The object is reachable as __watched only while its fields are set. The functions installed
    // refer to __dispatch alone, so the global can be cleared afterwards.
    g_lua.pushObject(object);
    g_lua.setGlobal("__watched");
    for (const std::string_view field : fields) {
        // Label "player" and field "onMove" give __watched.onMove = function(_, ...)
        // __dispatch.record('player.onMove', ...) end. The label sits inside single quotes and
        // must hold neither a quote nor a backslash, and the field must be a plain Lua name. The
        // underscore swallows the object.
        g_lua.loadBuffer(fmt::format("__watched.{1} = function(_, ...) __dispatch.record('{0}.{1}', ...) end", label, field), "=watch");
        g_lua.call(0, 0);
    }
    g_lua.pushNil();
    g_lua.setGlobal("__watched");
}

void DispatchHarness::startGame()
{
    m_protocol->setGameStarted(true);
    g_game.processGameStart();
    m_events->clear();
}

DispatchOutcome DispatchHarness::dispatch(std::string_view buffer)
{
    return run(buffer, false);
}

DispatchOutcome DispatchHarness::dispatchWithSentinel(std::string_view message)
{
    return run(std::string(message) + static_cast<char>(kSentinel), true);
}

DispatchOutcome DispatchHarness::run(std::string_view buffer, bool withSentinel)
{
    // The sentinel is set back to nil for a plain buffer, otherwise the hook would swallow a last
    // byte of that value. The doubled braces are fmt's escape for a literal pair, needed only in
    // the formatted branch.
    g_lua.loadBuffer(withSentinel ? fmt::format("__dispatch.opcodes = {{}} __dispatch.sentinel = {}", kSentinel)
                                  : std::string("__dispatch.opcodes = {} __dispatch.sentinel = nil"),
        "=harness");
    g_lua.call(0, 0);

    const auto message = std::make_shared<InputMessage>();
    message->setBuffer(buffer);
    message->setReadPos(message->getHeaderPos());
    DispatchOutcome outcome;
    {
        // The capture spans the parse alone, and its lines are copied out before it ends.
        const LogCapture log;
        m_protocol->parseMessage(message);
        outcome.log = log.lines();
    }
    // The vector's contents are moved out but the vector itself stays, since the protocol and the
    // Lua binding point to the same one.
    outcome.events = std::exchange(*m_events, {});

    // The pairs are flattened so that they convert as one list of integers: {{30, 0}, {12, 3}}
    // arrives as {30, 0, 12, 3} and is paired up again below.
    g_lua.loadBuffer("local flat = {} for _, seen in ipairs(__dispatch.opcodes) do flat[#flat + 1] = seen[1] flat[#flat + 1] = seen[2] "
                     "end return flat",
        "=harness");
    g_lua.call(0, 1);
    std::vector<int> flat;
    luavalue_cast(-1, flat);
    g_lua.pop();
    for (size_t i = 0; i + 1 < flat.size(); i += 2)
        outcome.opcodes.emplace_back(flat[i], flat[i + 1]);
    // The sentinel must be the very next opcode: a message that took too
    // few bytes may still end in one that reaches it.
    const int sentinelOffset = static_cast<int>(buffer.size()) - 1;
    // For a message of 3 bytes the buffer has 4 and the sentinel sits at offset 3. Entry 0 is the
    // message's own opcode, so entry 1 must be the sentinel at 3; otherwise consumed stays -1.
    if (withSentinel && outcome.opcodes.size() >= 2 && outcome.opcodes[1] == std::pair<int, int>(kSentinel, sentinelOffset))
        outcome.consumed = sentinelOffset;
    return outcome;
}
