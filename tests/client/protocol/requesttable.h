#pragma once

// What the byte tables of the player's requests share: a row is a sender
// called on a protocol in a profile, and the payload it must send, in hex
// written by hand ("" for none). A row is checked on the message the
// protocol would frame; the loopback test sends the first row of each
// opcode through the scripted peer as well.

#include <client/game/game.h>
#include <client/protocol/protocolgame.h>
#include <framework/core/position.h>
#include <framework/net/outputmessage.h>
#include <support/gameprofiles.h>
#include <support/logcapture.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace requesttable {

// A square of the rows, written 00 7D 18 79 07.
inline const Position kSquare{32000, 31000, 7};

// Upper-case hex, one blank between bytes: "7A 67 00".
inline std::string spacedHex(std::string_view bytes)
{
    std::string text;
    for (const char byte : bytes)
        text += fmt::format("{}{:02X}", text.empty() ? "" : " ", static_cast<uint8_t>(byte));
    return text;
}

// A profile spoken at another client and protocol version, for the
// versions where a layout changes.
inline GameProfile atVersion(std::string_view name, uint16_t version)
{
    GameProfile profile = GameProfiles::named(name);
    profile.clientVersion = version;
    profile.protocolVersion = version;
    return profile;
}

// The payloads the protocol would frame and send, in order.
class SendCapture : public ProtocolGame
{
public:
    std::vector<std::string> sent;

    void send(const OutputMessagePtr& message, bool /*raw*/) override { sent.emplace_back(spacedHex(message->getBuffer())); }
};

struct RequestRow
{
    const char* name;
    GameProfile profile;
    std::function<void(ProtocolGame&)> send;
    // The payload, or "" when nothing may be sent.
    std::string hex;
};

// Each row sends its payload and nothing else, and logs no error unless it
// sends nothing.
inline void expectRows(std::span<const RequestRow> rows)
{
    for (const RequestRow& row : rows) {
        SCOPED_TRACE(fmt::format("{} ({} at {})", row.name, row.profile.name, row.profile.clientVersion));
        const ScopedGameProfile profile(row.profile);
        const auto protocol = std::make_shared<SendCapture>();
        const LogCapture log;
        row.send(*protocol);
        EXPECT_EQ(protocol->sent, row.hex.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.hex});
        if (!row.hex.empty()) {
            EXPECT_EQ(log.lines(), std::vector<std::string>{});
        }
    }
}

// `count` times the bytes, blank-separated: runs of zeros in a payload.
inline std::string repeated(std::string_view bytes, size_t count)
{
    std::string text;
    for (size_t time = 0; time < count; ++time)
        text += fmt::format("{}{}", text.empty() ? "" : " ", bytes);
    return text;
}

// The rows of each family, for the loopback test.
std::vector<RequestRow> interactionRows();
std::vector<RequestRow> storeRows();
std::vector<RequestRow> progressionRows();
// The forms of the opcodes that carry several.
std::vector<RequestRow> sharedOpcodeRows();

}
