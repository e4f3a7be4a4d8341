// The client messages as a server reads them: sent after the login through
// the protocol's framing (checksum, XTEA, sequence numbers, the new
// framing's padding) to the scripted peer, whose own codec takes the frames
// apart.

#include "clientmessagetest.h"
#include "protocolgametest.h"

#include <client/assets/outfit.h>
#include <framework/core/direction.h>
#include <framework/core/position.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ClientMessagesPeerTest = ProtocolGameTest;

TEST_F(ClientMessagesPeerTest, theServerReadsEachMessageAsItsSenderWroteIt)
{
    // Head, body, legs and feet differ, so two swapped fields would show. The addons appear only
    // in the last row, whose profile has them on the wire.
    Outfit outfit;
    outfit.setLookType(128);
    outfit.setHead(1);
    outfit.setBody(2);
    outfit.setLegs(3);
    outfit.setFeet(4);
    outfit.setAddons(3);
    // The same five calls give other bytes by profile. The count 25 is 19 as a byte and 19 00 with
    // wide counts; the look type 128 is 80 or 80 00; the attack's sequence 5 is sent only in the
    // second row.
    const struct
    {
        GameProfile profile;
        std::vector<std::string> messages;
    } rows[] = {
        {GameProfiles::named("old"),
            {"64 03 03 03 01", "78 64 00 C8 00 07 D7 0B 01 65 00 C8 00 07 19", "96 06 03 00 42 6F 62 02 00 68 69", "A1 07 00 00 00",
                "D3 80 01 02 03 04"}},
        {GameProfiles::named("1098").with(Zmb::GameAttackSequence),
            {"64 03 03 03 01", "78 64 00 C8 00 07 D7 0B 01 65 00 C8 00 07 19", "96 05 03 00 42 6F 62 02 00 68 69",
                "A1 07 00 00 00 05 00 00 00", "D3 80 01 02 03 04"}},
        {GameProfiles::named("1412").with(Zmb::GameWideCounts).with(Zmb::GameLooktypeU16).with(Zmb::GameOutfitAddons),
            {"64 03 03 03 01", "78 64 00 C8 00 07 D7 0B 01 65 00 C8 00 07 19 00", "96 05 03 00 42 6F 62 02 00 68 69", "A1 07 00 00 00",
                "D3 00 80 00 01 02 03 04 03 00 00"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.profile.name);
        connect(row.profile, opening(row.profile).expectLogin(decoderFor(row.profile)));
        ASSERT_TRUE(waitForScript());
        // Discards what arrived during the login, so that the count below starts from zero.
        m_peer->takeMessages();

        m_protocol->sendAutoWalk({Zmb::North, Zmb::North, Zmb::East});
        m_protocol->sendMove(Position(100, 200, 7), 3031, 1, Position(101, 200, 7), 25);
        m_protocol->sendTalk(5, 0, "Bob", "hi");
        m_protocol->sendAttack(7, 5);
        m_protocol->sendChangeOutfit(outfit);
        // The messages arrive through the network, so the test polls until the peer has as many as
        // the row lists before it compares them.
        ASSERT_TRUE(pollNetworkUntil([&] { return m_peer->messageCount() == row.messages.size(); }));

        std::vector<std::string> read;
        for (const std::string& message : m_peer->takeMessages())
            read.push_back(ClientMessageTest::hexOf({message}));
        EXPECT_EQ(read, row.messages);
        // The peer's codec must have found nothing wrong with the frames, which equal contents
        // alone would not show.
        EXPECT_EQ(m_peer->problems(), std::vector<std::string>{});
        // The next row connects anew with another profile.
        endConnection();
    }
}

}
