#pragma once

// Walks one received buffer from message to message. A buffer holds one or
// more server messages back to back, each an opcode byte and its fields,
// with no length of its own: a message is only passed by reading all of
// its fields. For each message in turn the dispatcher
// - starts the game on the first opcode above 50 of the connection, unless
//   the login is pending (feature 35), where the enter-game message does;
// - offers the message to the protocol's Lua field "onOpcode"(opcode,
//   message): a true result means the script read it, and the walk goes on
//   from wherever the script left the read position; otherwise the read
//   position goes back to just after the opcode;
// - runs the parser that the opcode table gives, or logs an unhandled
//   opcode with at most 32 of the bytes ahead and skips the rest.
// Each message is timed as a zone of the server messages named by its
// opcode ("100 (0x64)"), and each offer to the hook as a zone of the script
// callbacks ("ProtocolGame:onOpcode"), also when no script set it.
//
// Whatever a parser, a hook or a callback throws (any std::exception) ends
// the buffer: it is logged with at most 255 of the bytes ahead and recorded
// in the packet log, and the next buffer is read as usual. What the failed
// parser had changed stays changed.
//
// It keeps nothing between buffers; it runs on the logic thread.

#include <framework/net/declarations.h>

#include <cstdint>

class InputMessage;
class OpcodeTable;
class ProtocolGame;

class MessageDispatcher
{
public:
    // How many of the bytes ahead each log shows.
    static constexpr int kUnhandledDumpSize = 32;
    static constexpr int kFailureDumpSize = 255;
    // The opcodes above it are of the game, not of the login.
    static constexpr int kLastLoginOpcode = 50;

    explicit MessageDispatcher(ProtocolGame& protocol);
    MessageDispatcher(ProtocolGame& protocol, const OpcodeTable& table) : m_protocol(protocol), m_table(table) {}

    // How a buffer's walk ended: read to its end (an unhandled opcode skips
    // the rest), or in the handler.
    enum class End : uint8_t {
        Consumed,
        Failed,
    };

    End parseMessage(const InputMessagePtr& message);

private:
    // The state of one buffer's walk.
    struct Walk
    {
        int opcode = -1;
        // Of the last message that went through the table; scripts' do not
        // count.
        int previousOpcode = -1;
        // The hook's lookups that called no script.
        uint32_t untimedHookCalls = 0;
    };

    // One turn: the message whose opcode was just read.
    void parseOne(Walk& walk, const InputMessagePtr& message);
    void startGameIfDue(int opcode);
    // Whether the script read the message.
    bool offerToScripts(Walk& walk, const InputMessagePtr& message);
    void countUntimedHookCalls(const Walk& walk) const;
    void logUnhandled(const Walk& walk, InputMessage& message) const;
    void logFailure(const Walk& walk, const InputMessage& message, const char* error) const;

    ProtocolGame& m_protocol;
    const OpcodeTable& m_table;
};
