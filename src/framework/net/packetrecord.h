#pragma once

// The text form of a recorded session: one line per message,
//   direction SP milliseconds SP bytes LF
// where the direction is ">" for a message the client sent and "<" for one
// it received, the milliseconds count from the start of the recording, and
// the bytes are written as two lower-case hex digits each; an empty message
// has none, its line ending after the space behind the time.

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct RecordedPacket
{
    int64_t time = 0;
    std::shared_ptr<std::vector<uint8_t>> bytes;
};

struct PacketRecord
{
    std::deque<RecordedPacket> received;
    std::deque<RecordedPacket> sent;
};

namespace PacketRecordText {

// The most bytes a recorded message can hold: what an input message holds
// behind the largest header reserve.
constexpr size_t kMaxPacketSize = 65536 - 8;

std::string formatLine(char direction, int64_t time, std::span<const uint8_t> bytes);

// Reads line by line until the first that holds a direction but no
// decimal time; blank lines are skipped. A line without hex text is an
// empty message. A line with more items, or with a message longer than a
// message buffer holds, is dropped with a logged error; a line of another
// direction is dropped.
PacketRecord parse(std::string_view text);

// Two characters a byte: the hex digits that lead each pair count, a pair
// that does not start with one gives 0, and a last lone character is a
// byte of its own.
std::vector<uint8_t> decodeHex(std::string_view hex);

}
