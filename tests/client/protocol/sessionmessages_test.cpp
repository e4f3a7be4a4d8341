// The client messages of the session, byte for byte.

#include <client/game/game.h>
#include <client/protocol/protocolgame.h>
#include <client/protocol/sessionmessages.h>
#include <framework/core/position.h>
#include <framework/net/outputmessage.h>
#include <support/gameprofiles.h>
#include <support/luafixture.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Two upper-case digits a byte with single spaces between, the form of the expected columns; no
// bytes give an empty text. The cast makes a byte count as 0 to 255 also where char is signed.
std::string hexOf(std::string_view bytes)
{
    std::string text;
    for (const char byte : bytes)
        text += fmt::format("{}{:02X}", text.empty() ? "" : " ", static_cast<uint8_t>(byte));
    return text;
}

// Versions are changed on the Lua state, which announces them to scripts.
class SessionMessagesTest : public LuaFixture
{};

struct SessionMessageCase
{
    const char* name;
    const char* profile;
    // A function and not a finished message, since the bytes depend on the profile, which is set
    // only when the row runs.
    std::function<OutputMessagePtr()> make;
    const char* bytes;
};

// Numbers go out low byte first: the ping number 0x01020304 is 04 03 02 01, and 144 frames are 90
// 00.
TEST_F(SessionMessagesTest, eachMessageHoldsItsOpcodeAndFieldsInOrder)
{
    const SessionMessageCase rows[] = {
        {"log-out", "old", [] { return SessionMessages::logout(); }, "14"},
        {"ping", "old", [] { return SessionMessages::ping(); }, "1D"},
        {"a first new ping at 60 frames a second", "latest", [] { return SessionMessages::newPing(1, 0xFFFF, 60); },
            "40 01 00 00 00 FF FF 3C 00"},
        {"a new ping with its round trip", "latest", [] { return SessionMessages::newPing(0x01020304, 48, 144); },
            "40 04 03 02 01 30 00 90 00"},
        {"the aware range", "1281", [] { return SessionMessages::changeMapAwareRange(9, 7); }, "33 09 07"},
        {"fight modes after a reset, with the PvP mode", "1098", [] { return SessionMessages::changeFightModes(2, 0, true, 0); },
            "A0 02 00 01 00"},
        {"fight modes after a reset, without it", "old", [] { return SessionMessages::changeFightModes(2, 0, true, 0); }, "A0 02 00 01"},
        {"fight modes, safe fight off, a PvP mode", "latest", [] { return SessionMessages::changeFightModes(3, 1, false, 2); },
            "A0 03 01 00 02"},
        {"an extended opcode", "old", [] { return SessionMessages::extendedOpcode(1, std::string("ab\0c", 4)); },
            "32 01 04 00 61 62 00 63"},
        {"the plain ping as an extended opcode", "latest", [] { return SessionMessages::extendedOpcode(2, ""); }, "32 02 00 00"},
    };
    for (const SessionMessageCase& row : rows) {
        SCOPED_TRACE(row.name);
        // Must stand before make is called: the same fight mode arguments give four bytes on "old"
        // and a fifth, the PvP mode, on "1098".
        const ScopedGameProfile profile(GameProfiles::named(row.profile));
        EXPECT_EQ(hexOf(row.make()->getBuffer()), row.bytes);
    }
}

// 32000 is 0x7D00 and gives 00 7D. Of 70000 the low 16 bits remain, 4464 or 0x1170, which gives 70
// 11. The floor is one byte.
TEST_F(SessionMessagesTest, aPositionIsTwoWordsAndTheFloor)
{
    const struct
    {
        Position position;
        const char* bytes;
    } rows[] = {
        {{32000, 31000, 7}, "00 7D 18 79 07"},
        {{65535, 0, 15}, "FF FF 00 00 0F"},
        // Beyond 16 bits the words wrap, as the server reads them.
        {{65536 + 5, 70000, 0}, "05 00 70 11 00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.position.toString());
        OutputMessage message;
        ProtocolGame::addPosition(message, row.position);
        EXPECT_EQ(hexOf(message.getBuffer()), row.bytes);
    }
}

// What the protocol would frame and send.
class CapturingProtocolGame : public ProtocolGame
{
public:
    std::vector<std::string> sent;

    // Stands in for the real sending, so the test needs no connection; it keeps the body as built,
    // whatever raw says.
    void send(const OutputMessagePtr& message, bool /*raw*/) override { sent.emplace_back(message->getBuffer()); }
};

TEST_F(SessionMessagesTest, extendedOpcodesGoOutOnlyOnceTheServerSwitchedThemOn)
{
    const ScopedGameProfile profile(GameProfiles::named("latest"));
    const auto protocol = std::make_shared<CapturingProtocolGame>();
    // The call before the switch is dropped and not kept for later: after the switch the list
    // holds one message, not two.
    protocol->sendExtendedOpcode(2, "");
    EXPECT_EQ(protocol->sent, std::vector<std::string>{});
    protocol->enableExtendedOpcodes();
    protocol->sendExtendedOpcode(2, "");
    // The length 4 is given because the text holds zero bytes; without it the string would end at
    // the first of them.
    EXPECT_EQ(protocol->sent, std::vector<std::string>{std::string("\x32\x02\x00\x00", 4)});
}

} // namespace
