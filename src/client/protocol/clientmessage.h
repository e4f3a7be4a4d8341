#pragma once

// What the builders of client messages share: a fresh message that starts
// with its opcode, and the check that keeps a count out of a field too
// narrow for it (cut to the field, it would tell the server another amount
// than the player asked for: 300 items moved as 44).

#include <framework/net/declarations.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

OutputMessagePtr newClientMessage(uint8_t opcode);

template<typename Opcode>
requires std::is_enum_v<Opcode> OutputMessagePtr newClientMessage(Opcode opcode)
{
    return newClientMessage(static_cast<uint8_t>(opcode));
}

// Whether the count is at most the largest value of its field; when it is
// not, logs one error naming the sender ("ProtocolGame::sendMove"), the
// field and the count.
bool countFitsField(std::string_view sender, std::string_view field, uint64_t count, uint64_t largest);

// The same for a field of type Field.
template<typename Field>
bool fitsField(std::string_view sender, std::string_view field, uint64_t value)
{
    return countFitsField(sender, field, value, std::numeric_limits<Field>::max());
}
