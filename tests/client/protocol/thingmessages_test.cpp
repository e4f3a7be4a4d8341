// The messages that act on things, container windows and combat targets.

#include "clientmessagetest.h"

#include <framework/core/position.h>

namespace {

using ThingMessagesTest = ClientMessageTest;

// A tile (100, 200, 7), its neighbour, an item carried anywhere, the
// inventory's slot 3 and slot 5 of container 2.
const Position kTile(100, 200, 7);
const Position kNextTile(101, 200, 7);
const Position kCarried(65535, 0, 0);
const Position kSlot3(65535, 3, 0);
// An x of 65535 says the place is no map tile. The y then names a slot, or a container when 64 is
// added: 64 + 2 = 66 goes out as 42 00, and the slot 5 in z as 05.
const Position kContainer2Slot5(65535, 64 + 2, 5);

TEST_F(ThingMessagesTest, aThingIsItsPositionIdAndStackPosition)
{
    // Expected bytes start with the message's opcode. Words and ids go low byte first: item 3031
    // is 0x0BD7, so D7 0B, and creature 0x10000001 is 01 00 00 10. A position takes five bytes, x
    // and y as words and z as a byte, so kTile is 64 00 C8 00 07.
    const SentMessageCase rows[] = {
        {"use by id from the inventory", profile("latest"), [](ProtocolGame& p) { p.sendUseItem(kCarried, 3031, 0, 0); },
            "82 FF FF 00 00 00 D7 0B 00 00"},
        {"use opening into container 4", profile("old"), [](ProtocolGame& p) { p.sendUseItem(kTile, 1987, 2, 4); },
            "82 64 00 C8 00 07 C3 07 02 04"},
        {"use a slot's item with a creature on a tile", profile("1098"),
            [](ProtocolGame& p) { p.sendUseItemWith(kSlot3, 3031, 0, kTile, 99, 1); },
            "83 FF FF 03 00 00 D7 0B 00 64 00 C8 00 07 63 00 01"},
        {"use on a creature", profile("1281"), [](ProtocolGame& p) { p.sendUseOnCreature(kContainer2Slot5, 3160, 5, 0x10000001); },
            "84 FF FF 42 00 05 58 0C 05 01 00 00 10"},
        {"rotate", profile("1412"), [](ProtocolGame& p) { p.sendRotateItem(kTile, 1740, 1); }, "85 64 00 C8 00 07 CC 06 01"},
        {"wrap", profile("latest"), [](ProtocolGame& p) { p.sendWrapItem(kTile, 1740, 255); }, "8B 64 00 C8 00 07 CC 06 FF"},
        {"look at a creature on the map", profile("old"), [](ProtocolGame& p) { p.sendLook(kTile, 99, 1); }, "8C 64 00 C8 00 07 63 00 01"},
        {"look at a creature in the battle list", profile("1098"), [](ProtocolGame& p) { p.sendLookCreature(0x10000001); },
            "8D 01 00 00 10"},
        {"close container 3", profile("1281"), [](ProtocolGame& p) { p.sendCloseContainer(3); }, "87 03"},
        {"container 3 up to its parent", profile("1412"), [](ProtocolGame& p) { p.sendUpContainer(3); }, "88 03"},
        {"refresh container 255", profile("latest"), [](ProtocolGame& p) { p.sendRefreshContainer(255); }, "CA FF"},
    };
    expectRows(rows);
}

// Feature 104 widens the count of a move and of an equip to a word.
TEST_F(ThingMessagesTest, countsAreAByteOrWithFeature104AWord)
{
    // The feature is added by hand to two profiles, while the rows on the bare "old" and "1281"
    // profiles pin the byte form. A profile that gains the feature by itself would change those
    // rows.
    const GameProfile wide1412 = profile("1412").with(Zmb::GameWideCounts);
    const GameProfile wideLatest = profile("latest").with(Zmb::GameWideCounts);
    // The same move of 25 ends in 19 without the feature and in 19 00 with it. The count 300 is
    // 0x012C, sent as 2C 01, and would lose its high byte if the word were cut to a byte. The tier
    // row runs with the feature on to show that its last field stays at one byte.
    const SentMessageCase rows[] = {
        {"move 25 to the next tile", profile("old"), [](ProtocolGame& p) { p.sendMove(kTile, 3031, 1, kNextTile, 25); },
            "78 64 00 C8 00 07 D7 0B 01 65 00 C8 00 07 19"},
        {"move 25 to the next tile", wide1412, [](ProtocolGame& p) { p.sendMove(kTile, 3031, 1, kNextTile, 25); },
            "78 64 00 C8 00 07 D7 0B 01 65 00 C8 00 07 19 00"},
        {"move 300 from a container slot to a slot", wideLatest,
            [](ProtocolGame& p) { p.sendMove(kContainer2Slot5, 3031, 5, kSlot3, 300); }, "78 FF FF 42 00 05 D7 0B 05 FF FF 03 00 00 2C 01"},
        {"equip", profile("1281"), [](ProtocolGame& p) { p.sendEquipItem(3031, 7); }, "77 D7 0B 07"},
        {"equip", wideLatest, [](ProtocolGame& p) { p.sendEquipItem(3031, 7); }, "77 D7 0B 07 00"},
        {"equip with the tier, a byte whatever the feature", wideLatest, [](ProtocolGame& p) { p.sendEquipItemWithTier(3031, 2); },
            "77 D7 0B 02"},
    };
    expectRows(rows);
}

// Feature 32 adds the session's sequence number; creature id 0 ends the
// attack or the following.
TEST_F(ThingMessagesTest, attackAndFollowCarryTheSequenceWithFeature32)
{
    // The sequence is an argument of sendAttack and sendFollow in either case. Without the feature
    // it must be dropped from the bytes, as in the rows that pass 5 or 9 and end after the
    // creature id.
    const GameProfile sequenced1098 = profile("1098").with(Zmb::GameAttackSequence);
    const GameProfile sequencedLatest = profile("latest").with(Zmb::GameAttackSequence);
    // Cancelling with id 0 still carries the sequence when the feature is on: 6 follows the four
    // zero bytes. The sequence 0x01020304 has four different bytes, so its order shows as 04 03 02
    // 01. The last message is its opcode alone even with the feature.
    const SentMessageCase rows[] = {
        {"attack 7, sequence 5", sequencedLatest, [](ProtocolGame& p) { p.sendAttack(7, 5); }, "A1 07 00 00 00 05 00 00 00"},
        {"attack 7, sequence 5", profile("old"), [](ProtocolGame& p) { p.sendAttack(7, 5); }, "A1 07 00 00 00"},
        {"cancel the attack", profile("1412"), [](ProtocolGame& p) { p.sendAttack(0, 5); }, "A1 00 00 00 00"},
        {"cancel the attack", sequenced1098, [](ProtocolGame& p) { p.sendAttack(0, 6); }, "A1 00 00 00 00 06 00 00 00"},
        {"follow, sequence 0x01020304", sequenced1098, [](ProtocolGame& p) { p.sendFollow(0x10000001, 0x01020304); },
            "A2 01 00 00 10 04 03 02 01"},
        {"follow", profile("1412"), [](ProtocolGame& p) { p.sendFollow(0x10000001, 9); }, "A2 01 00 00 10"},
        {"cancel attack and follow", sequencedLatest, [](ProtocolGame& p) { p.sendCancelAttackAndFollow(); }, "BE"},
    };
    expectRows(rows);
}

}
