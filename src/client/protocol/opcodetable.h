#pragma once

// Which parser reads each server message, by its opcode. Opcodes without a
// parser (the values below 0x0A, 0xFF and 62 values between) are unhandled:
// the dispatcher logs them and skips the rest of the buffer. Every other
// opcode has a parser, or two forms of which one is chosen when the message
// arrives by the session's version, a game feature or the bytes ahead.
//
// The parsers come in families (LoginPhaseMessages, GameEntryMessages,
// DroppedMessages, ...), each of which registers its own in registerIn; the
// standard table calls them all. A parser that no family registered yet
// throws "parser not built", so that a message nobody can read ends in the
// dispatcher's handler instead of being skipped unseen.
//
// A parser reads exactly its message's fields from the read position and
// raises its callbacks after its last read. One that cannot read on (an
// unknown kind, a count beyond its limit) throws stdext::exception: to
// return early would leave bytes that the dispatcher reads as opcodes.

#include <array>
#include <cstdint>
#include <vector>

class InputMessage;
class ProtocolGame;

using MessageParser = void (*)(ProtocolGame& protocol, InputMessage& message);

class OpcodeTable
{
public:
    // The form of a two-form opcode that a family registers: the one read
    // when the opcode's test holds, or the other.
    enum class Form : uint8_t {
        WhenTested,
        Otherwise,
    };

    // The table of the program, with every family's parsers.
    static const OpcodeTable& standard();

    // Every opcode with a parser has the stand-in that throws, the choices
    // their tests, and the challenge and the dispatcher's own forms their
    // readers.
    OpcodeTable();

    // For an opcode of one form; an unhandled opcode stays unhandled.
    void set(uint8_t opcode, MessageParser parser);
    // For one form of a two-form opcode.
    void set(uint8_t opcode, Form form, MessageParser parser);

    // What reads the message of the opcode, the read position just after
    // it; null for an unhandled opcode.
    MessageParser parserFor(uint8_t opcode, const InputMessage& message) const;
    bool isHandled(uint8_t opcode) const;
    bool hasTwoForms(uint8_t opcode) const;
    // The opcodes with a form that still throws "parser not built", in
    // order.
    std::vector<uint8_t> unbuiltOpcodes() const;

private:
    using FormTest = bool (*)(const InputMessage& message);

    struct Entry
    {
        // Null for an unhandled opcode.
        MessageParser parser = nullptr;
        // The choice of a two-form opcode: `parser` when it holds, else
        // `otherwise`.
        FormTest test = nullptr;
        MessageParser otherwise = nullptr;
    };

    void setChoice(uint8_t opcode, FormTest test);

    std::array<Entry, 256> m_entries{};
};
