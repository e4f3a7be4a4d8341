#include "movementmessages.h"

#include "clientmessage.h"

#include <framework/net/outputmessage.h>

#include <array>
#include <limits>

namespace {

enum class MovementOpcode : uint8_t {
    AutoWalk = 0x64,
    Stop = 0x69,
};

// By direction, North to NorthWest. The stop sits among them at 0x69; 0x6E
// is no movement message.
constexpr std::array<uint8_t, 8> kStepOpcodes = {0x65, 0x66, 0x67, 0x68, 0x6A, 0x6B, 0x6C, 0x6D};
constexpr std::array<uint8_t, 4> kTurnOpcodes = {0x6F, 0x70, 0x71, 0x72};

// The path's step codes number the neighbours counter-clockwise from East
// (East 1, NorthEast 2, North 3, ... SouthEast 8), by direction North to
// NorthWest.
constexpr std::array<uint8_t, 8> kPathStepCodes = {3, 1, 7, 5, 2, 8, 6, 4};

uint8_t pathStepCode(Zmb::Direction direction)
{
    return direction < kPathStepCodes.size() ? kPathStepCodes[direction] : 0;
}

}

namespace MovementMessages {

OutputMessagePtr step(Zmb::Direction direction)
{
    return newClientMessage(kStepOpcodes.at(direction));
}

OutputMessagePtr turn(Zmb::Direction direction)
{
    return newClientMessage(kTurnOpcodes.at(direction));
}

OutputMessagePtr stop()
{
    return newClientMessage(MovementOpcode::Stop);
}

OutputMessagePtr autoWalk(std::span<const Zmb::Direction> directions)
{
    if (!countFitsField("ProtocolGame::sendAutoWalk", "step count", directions.size(), std::numeric_limits<uint8_t>::max()))
        return nullptr;
    OutputMessagePtr message = newClientMessage(MovementOpcode::AutoWalk);
    message->addU8(static_cast<uint8_t>(directions.size()));
    for (const Zmb::Direction direction : directions)
        message->addU8(pathStepCode(direction));
    return message;
}

}
