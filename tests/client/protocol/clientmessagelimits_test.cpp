// A count that does not fit its field stops the message: cut short, it
// would ask the server for another amount than the player did.

#include "clientmessagetest.h"

#include <framework/core/direction.h>
#include <framework/core/position.h>

#include <vector>

namespace {

using ClientMessageLimitsTest = ClientMessageTest;

void walkNorth(ProtocolGame& protocol, size_t steps)
{
    protocol.sendAutoWalk(std::vector<Zmb::Direction>(steps, Zmb::North));
}

void moveCount(ProtocolGame& protocol, uint16_t count)
{
    protocol.sendMove(Position(100, 200, 7), 3031, 1, Position(101, 200, 7), count);
}

void editVipGroups(ProtocolGame& protocol, size_t groups)
{
    protocol.sendEditVip(7, "", 0, false, std::vector<uint8_t>(groups, 9));
}

// Each narrowed field at its largest value, and one above it: one error
// line that names the sender and the value, nothing sent. With feature 104
// a count is a word, as wide as the senders take it.
TEST_F(ClientMessageLimitsTest, aCountBeyondItsFieldIsRefusedWithOneErrorAndNothingSent)
{
    const GameProfile wide = profile("1412").with(Zmb::GameWideCounts);
    const GameProfile grouped = profile("latest").with(Zmb::GameVipGroups);
    const std::string moveBytes = "78 64 00 C8 00 07 D7 0B 01 65 00 C8 00 07";
    const std::string vipBytes = "DE 07 00 00 00 00 00 00 00 00 00 00";
    const SentMessageCase rows[] = {
        {"a path of 255 steps", profile("old"), [](ProtocolGame& p) { walkNorth(p, 255); }, "64 FF " + repeatedHex("03", 255)},
        {"a path of 256 steps", profile("old"), [](ProtocolGame& p) { walkNorth(p, 256); }, "",
            "ProtocolGame::sendAutoWalk: step count 256 is more than the message holds (255); nothing is sent"},
        {"a move of 255", profile("old"), [](ProtocolGame& p) { moveCount(p, 255); }, moveBytes + " FF"},
        {"a move of 256", profile("old"), [](ProtocolGame& p) { moveCount(p, 256); }, "",
            "ProtocolGame::sendMove: count 256 is more than the message holds (255)"},
        {"a move of 300", profile("latest"), [](ProtocolGame& p) { moveCount(p, 300); }, "", "ProtocolGame::sendMove: count 300 is more"},
        {"a move of 256 as a word", wide, [](ProtocolGame& p) { moveCount(p, 256); }, moveBytes + " 00 01"},
        {"a move of 65535 as a word", wide, [](ProtocolGame& p) { moveCount(p, 65535); }, moveBytes + " FF FF"},
        {"an equip of 255", profile("old"), [](ProtocolGame& p) { p.sendEquipItem(3031, 255); }, "77 D7 0B FF"},
        {"an equip of 256", profile("1098"), [](ProtocolGame& p) { p.sendEquipItem(3031, 256); }, "",
            "ProtocolGame::sendEquipItem: count or sub-type 256 is more than the message holds (255)"},
        {"an equip of 65535 as a word", wide, [](ProtocolGame& p) { p.sendEquipItem(3031, 65535); }, "77 D7 0B FF FF"},
        {"255 VIP groups", grouped, [](ProtocolGame& p) { editVipGroups(p, 255); }, vipBytes + " FF " + repeatedHex("09", 255)},
        {"256 VIP groups", grouped, [](ProtocolGame& p) { editVipGroups(p, 256); }, "",
            "ProtocolGame::sendEditVip: group count 256 is more than the message holds (255)"},
        // Without groups on the wire there is no count to overflow.
        {"256 VIP groups, the version has none", profile("1281"), [](ProtocolGame& p) { editVipGroups(p, 256); }, vipBytes},
    };
    expectRows(rows);
}

}
