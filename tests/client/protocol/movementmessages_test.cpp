// The movement messages: steps, turns, the stop and the auto walk's path.

#include "clientmessagetest.h"

#include <framework/core/direction.h>

#include <vector>

namespace {

using MovementMessagesTest = ClientMessageTest;

// The stop sits among the steps, at 0x69; 0x6E is none of them.
TEST_F(MovementMessagesTest, eachStepTurnAndTheStopIsItsOpcodeAlone)
{
    // Each expected string is the whole message in hex, so a stray byte after the opcode would
    // fail the row. The straight steps, the diagonal steps and the turns each run clockwise, the
    // diagonals from north-east, and the rows alternate between the two profiles so that both send
    // some of each.
    const SentMessageCase rows[] = {
        {"walk north", profile("old"), [](ProtocolGame& p) { p.sendWalkNorth(); }, "65"},
        {"walk east", profile("latest"), [](ProtocolGame& p) { p.sendWalkEast(); }, "66"},
        {"walk south", profile("old"), [](ProtocolGame& p) { p.sendWalkSouth(); }, "67"},
        {"walk west", profile("latest"), [](ProtocolGame& p) { p.sendWalkWest(); }, "68"},
        {"stop", profile("old"), [](ProtocolGame& p) { p.sendStop(); }, "69"},
        {"walk north-east", profile("latest"), [](ProtocolGame& p) { p.sendWalkNorthEast(); }, "6A"},
        {"walk south-east", profile("old"), [](ProtocolGame& p) { p.sendWalkSouthEast(); }, "6B"},
        {"walk south-west", profile("latest"), [](ProtocolGame& p) { p.sendWalkSouthWest(); }, "6C"},
        {"walk north-west", profile("old"), [](ProtocolGame& p) { p.sendWalkNorthWest(); }, "6D"},
        {"turn north", profile("latest"), [](ProtocolGame& p) { p.sendTurnNorth(); }, "6F"},
        {"turn east", profile("old"), [](ProtocolGame& p) { p.sendTurnEast(); }, "70"},
        {"turn south", profile("latest"), [](ProtocolGame& p) { p.sendTurnSouth(); }, "71"},
        {"turn west", profile("old"), [](ProtocolGame& p) { p.sendTurnWest(); }, "72"},
    };
    expectRows(rows);
}

// The by-value vector gives a braced list of directions an object of its own, which the call
// passes on by name.
void sendPath(ProtocolGame& protocol, std::vector<Zmb::Direction> directions)
{
    protocol.sendAutoWalk(directions);
}

// The path's codes count the neighbours counter-clockwise from East, which
// is not the order of the directions' own numbers.
TEST_F(MovementMessagesTest, theAutoWalkCountsItsStepsAndCodesEachFromEastCounterClockwise)
{
    // After opcode 64 comes a count byte, then one byte per direction: for north, north, east the
    // first 03 is the count, the next two are north's code and 01 is east's.
    const SentMessageCase rows[] = {
        {"north, north, east", profile("old"),
            [](ProtocolGame& p) {
                sendPath(p, {Zmb::North, Zmb::North, Zmb::East});
            },
            "64 03 03 03 01"},
        {"one step south-west", profile("latest"), [](ProtocolGame& p) { sendPath(p, {Zmb::SouthWest}); }, "64 01 06"},
        {"every direction in the order of its number", profile("latest"),
            [](ProtocolGame& p) {
                // The eight codes come out as 1 to 8, each once, so two directions sharing a code
                // would show here.
                sendPath(p, {Zmb::North, Zmb::East, Zmb::South, Zmb::West, Zmb::NorthEast, Zmb::SouthEast, Zmb::SouthWest, Zmb::NorthWest});
            },
            "64 08 03 01 07 05 02 08 06 04"},
        {"no direction is code 0", profile("old"),
            [](ProtocolGame& p) {
                // A value that is no direction still takes its place: the count stays 3 and two
                // zeros precede west's 05.
                sendPath(p, {Zmb::InvalidDirection, static_cast<Zmb::Direction>(255), Zmb::West});
            },
            "64 03 00 00 05"},
    };
    expectRows(rows);
}

}
