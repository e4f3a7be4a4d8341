#pragma once

// What the builders of the player's requests share (InteractionRequests,
// StoreRequests, ProgressionRequests). A count or an amount goes on the wire
// only when its field holds it whole: cut short, it would ask the server for
// another amount than the player's (70000 coins as 4464, 300 items as 44).
// A value that does not fit is refused: the builder logs one error naming
// its sender and the value, and makes no message.

#include <framework/core/logger.h>

#include <cstdint>
#include <limits>
#include <string_view>

namespace RequestFields {

// Whether the value fits a field of type Field; the refusal is logged when
// it does not.
template<typename Field>
bool fits(std::string_view sender, std::string_view field, uint64_t value)
{
    if (value <= std::numeric_limits<Field>::max())
        return true;
    g_logger.error("ProtocolGame::{}: {} {} does not fit its {}-bit field; nothing is sent.", sender, field, value, 8 * sizeof(Field));
    return false;
}

}
