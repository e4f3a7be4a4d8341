#pragma once

// Server messages through the game protocol's dispatcher, by hand, and what
// they did: the g_game callbacks they raised and the client messages they
// sent, one line each in order ("onLoginWait(\"wait\", 5)", "send 1E"), the
// opcodes the dispatcher read with their offsets, and the log. Every
// protocol test of server messages runs its tables through it.
//
// The harness logs g_game in with a protocol of its own, which sends
// nothing anywhere and counts as connected, and answers every "on..."
// field of g_game that scripts did not set with a recorder. The protocol's
// "onOpcode" notes each opcode offered and hands it on to the script hook
// that a test gives (setScriptHook), so hooks can be tested alongside.
//
// A sentinel after the message shows whether the stream kept step: the
// dispatcher must read it as the next opcode exactly where the message
// ends (consumed), and it is taken by the harness's hook, not parsed.
//
// It needs the client's Lua API (LuaFixture with LuaApi::Client), g_dispatcher
// and a file system (the local player of the log-in reads its icon); the
// profile is spoken for the harness's life. Values of Lua arguments show
// as Lua sees them: numbers without a fraction in full ("4294967295"),
// strings quoted, tables as {1, 2} or {key=value, ...} with sorted keys,
// objects by class ("<LocalPlayer>").

#include "gameprofiles.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class DispatchHarnessProtocol;
class LuaObject;
class ProtocolGame;

struct DispatchOutcome
{
    // The callbacks raised and the messages sent since the last outcome, in
    // order: what the test did between two buffers comes first.
    std::vector<std::string> events;
    // Each opcode offered to scripts, with its offset in the buffer.
    std::vector<std::pair<int, int>> opcodes;
    std::vector<std::string> log;
    // With a sentinel: where the dispatcher read it as an opcode; -1 when
    // it never did (the message took more or fewer bytes than it has).
    int consumed = -1;
};

class DispatchHarness
{
public:
    // Read as an opcode only where the harness put it. It has no parser, so
    // a stream out of step shows it as unhandled, and it is a login-phase
    // value, so it never starts the game itself.
    static constexpr uint8_t kSentinel = 0x0C;

    explicit DispatchHarness(const GameProfile& profile);
    ~DispatchHarness();
    DispatchHarness(const DispatchHarness&) = delete;
    DispatchHarness& operator=(const DispatchHarness&) = delete;

    // One buffer as it is.
    DispatchOutcome dispatch(std::string_view buffer);
    // The message and the sentinel as one buffer.
    DispatchOutcome dispatchWithSentinel(std::string_view message);

    // Lua code of a function(protocol, opcode, message) that the protocol's
    // "onOpcode" calls and whose results it returns; empty for none.
    void setScriptHook(const std::string& function);
    // Records the object's script fields beside the callbacks, in the same
    // order, as "<label>.<field>(args...)" without the object itself.
    void watch(const std::shared_ptr<LuaObject>& object, std::string_view label, std::initializer_list<std::string_view> fields);
    // The game as the dispatcher starts it, without a message; what the
    // start raises and sends stays out of the next outcome.
    void startGame();

    const std::shared_ptr<ProtocolGame>& protocol() const;
    // Whether the session's protocol counts as connected (at first it does).
    void setConnected(bool connected);

private:
    DispatchOutcome run(std::string_view buffer, bool withSentinel);

    ScopedGameProfile m_speaking;
    std::shared_ptr<DispatchHarnessProtocol> m_protocol;
    std::shared_ptr<ProtocolGame> m_asProtocolGame;
    // Shared with the protocol, which may outlive the harness in Lua.
    std::shared_ptr<std::vector<std::string>> m_events = std::make_shared<std::vector<std::string>>();
};
