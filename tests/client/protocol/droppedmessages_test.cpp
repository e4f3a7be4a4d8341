// The messages read only to stay in step: each takes exactly its bytes,
// whatever its kinds and counts, keeps nothing and raises nothing.

#include "servermessagetest.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using DroppedMessagesTest = ServerMessageTest;

// One row of the table: a name, a function that writes the message, and the profiles it is tried
// on. The rows fill it by position, so a new member belongs at the end, with a default.
struct DroppedCase
{
    // Shown in the failure trace, and also read by the test: a name holding "left to the next
    // message" is checked by its opcodes instead of its length, so rewording that row changes what
    // is checked.
    const char* name;
    // Called again for each profile with an empty writer, so the bytes must be right for every
    // profile of the row. A message whose length depends on the version needs a row for each form.
    std::function<void(ServerMessageWriter&)> write;
    // Only the profiles that have it (empty: every profile), and the
    // features switched on for the row.
    std::vector<GameProfile> profiles = {};
};

// Each message over the profiles, with a sentinel after it: the dispatcher
// reads the sentinel exactly where the message ends.
TEST_F(DroppedMessagesTest, eachDroppedMessageTakesExactlyItsBytes)
{
    using W = ServerMessageWriter;
    // The tail of 0xBA is ten bytes, in the rows two double words and two single bytes. It is
    // expected at 900 and 1000 and not at 1200, and these three profiles differ in nothing but
    // name and version.
    const GameProfile at1000{"1000 with 121", 1000, 1000, {Zmb::GameSkippedPriceList}};
    const GameProfile at900{"900 with 121", 900, 900, {Zmb::GameSkippedPriceList}};
    const GameProfile at1200{"1200 with 121", 1200, 1200, {Zmb::GameSkippedPriceList}};
    // 1100 and 1096 lie on either side of 1097, where 0x9E loses its extra byte: a count of 3 is
    // followed by three bytes at 1100 and by four at 1096.
    const GameProfile at1100{"1100", 1100, 1100, {}};
    const GameProfile at1096{"1096", 1096, 1096, {}};
    // Neighbouring versions, to pin where kind 5 of 0xBB gains a byte before its closing double
    // word. 1100 has that byte too, so the rule is not a plain lower bound.
    const GameProfile at1284{"1284", 1284, 1284, {}};
    const GameProfile at1285{"1285", 1285, 1285, {}};
    // 0x85 is read as a kind with an optional word only with this feature; otherwise it is the
    // distance missile.
    const GameProfile missileNotice = GameProfiles::named("latest").with(Zmb::GameMissileNotice);
    const std::vector<GameProfile> from1281 = {GameProfiles::named("1281"), GameProfiles::named("1412"), GameProfiles::named("latest")};
    const std::vector<GameProfile> before1281 = {GameProfiles::named("old"), GameProfiles::named("1098")};
    const DroppedCase rows[] = {
        {"0x19", [](W& w) { w.u8(0x19).u8(1).u8(2); }},
        {"0x2D", [](W& w) { w.u8(0x2D).u8(1); }},
        {"0xA8", [](W& w) { w.u8(0xA8).u8(1); }},
        {"0x63 with 5 bytes", [](W& w) { w.u8(0x63).u32(5).raw("abcde"); }},
        {"0x63 with none", [](W& w) { w.u8(0x63).u32(0); }},
        {"0x85 kind 3: the kind alone", [](W& w) { w.u8(0x85).u8(3); }, {missileNotice}},
        {"0x85 kind 2: a word after it", [](W& w) { w.u8(0x85).u8(2).u16(7); }, {missileNotice}},
        {"0x85 kind 0", [](W& w) { w.u8(0x85).u8(0).u16(7); }, {missileNotice}},
        {"0x98", [](W& w) { w.u8(0x98).u32(1).u8(2); }},
        {"0xE1", [](W& w) { w.u8(0xE1).u32(1).u8(2); }},
        {"0x9D", [](W& w) { w.u8(0x9D).u32(1); }},
        {"0x9E of 3 from 1097", [](W& w) { w.u8(0x9E).u8(3).u8(1).u8(2).u8(3); }, {at1100}},
        {"0x9E of 3 before 1097: one byte more", [](W& w) { w.u8(0x9E).u8(3).u8(1).u8(2).u8(3).u8(4); }, {at1096}},
        {"0xC3 kind 1: one byte more", [](W& w) { w.u8(0xC3).u32(1).u8(1).u8(9).u8(9); }},
        {"0xC3 kind 2", [](W& w) { w.u8(0xC3).u32(1).u8(2).u8(9); }},
        {"0xC6 with two words", [](W& w) { w.u8(0xC6).u32(1).raw("1234567").u32(2).u16(2).u32(3).u32(4); }},
        {"0xCD before 1281: a double word an entry", [](W& w) { w.u8(0xCD).u16(2).u16(101).u32(1).u16(100).u32(2); }, before1281},
        {"0xCD from 1281: 10 bytes for an item without a classification, 11 with",
            [](W& w) {
                // Entries of 10, 11 and 10 bytes after the opcode and the count, 34 bytes in all.
                // The item type decides whether an entry has the extra byte, so a wrong lookup
                // would shift all that follows. Id 9999 is read like an item without a
                // classification.
                w.u8(0xCD).u16(3).u16(SyntheticGameWorld::kPlainItem).u64(1);
                w.u16(SyntheticGameWorld::kClassifiedItem).u8(1).u64(2);
                w.u16(9999).u64(3);
            },
            from1281},
        {"0xD9", [](W& w) { w.u8(0xD9).u16(1); }},
        {"0xE6 with feature 97", [](W& w) { w.u8(0xE6).u32(1); }, {GameProfiles::named("1098").with(Zmb::GameWidePreyFields)}},
        {"0xBA, both lists", [](W& w) { w.u8(0xBA).u16(2).u16(1).u8(1).u16(2).u8(2).u8(1).u8(1).u8(1).u16(1).u16(2).u16(3).u16(4); }},
        {"0xBA at 900 with 121: the tail of ten", [](W& w) { w.u8(0xBA).u16(0).u8(0).u32(1).u32(2).u8(3).u8(4); }, {at900, at1000}},
        // Eight bytes and the sentinel: a 0x9D and a 0x19 of their own.
        {"0xBA at 900 with 121 and nine bytes left: left to the next message",
            [](W& w) { w.u8(0xBA).u16(0).u8(0).u8(0x9D).u32(1).u8(0x19).u16(3); }, {at900}},
        {"0xBA at 1200 with 121: never a tail", [](W& w) { w.u8(0xBA).u16(0).u8(0); }, {at1200}},
        {"0xBB kind 0", [](W& w) { w.u8(0xBB).u8(1).u8(0).u8(5).u32(1); }},
        {"0xBB kind 1: nothing of its own", [](W& w) { w.u8(0xBB).u8(1).u8(1).u32(1); }},
        {"0xBB kind 3: a counted list", [](W& w) { w.u8(0xBB).u8(1).u8(3).u16(2).u16(1).u8(1).u16(2).u8(2).u32(1); }},
        {"0xBB kind 4", [](W& w) { w.u8(0xBB).u8(1).u8(4).u16(1).u8(2).u16(3).u16(4).u8(5).u32(1); }},
        {"0xBB kind 5 at 1284: no byte more", [](W& w) { w.u8(0xBB).u8(1).u8(5).u16(1).u8(2).u16(3).u16(4).u32(1); }, {at1284}},
        {"0xBB kind 5 at 1285: a byte more", [](W& w) { w.u8(0xBB).u8(1).u8(5).u16(1).u8(2).u16(3).u16(4).u8(5).u32(1); }, {at1285}},
        {"0xBB kind 5 at 1100: a byte more", [](W& w) { w.u8(0xBB).u8(1).u8(5).u16(1).u8(2).u16(3).u16(4).u8(5).u32(1); }, {at1100}},
        {"0xBB kind 9: nothing of its own", [](W& w) { w.u8(0xBB).u8(1).u8(9).u32(1); }},
        {"0xC7 kind 0 with an empty text: ten bytes", [](W& w) { w.u8(0xC7).u16(1).u32(1).u8(2).u8(0).string("").u8(1).u8(2); }},
        {"0xC7 kind 0 with a text and its flag",
            [](W& w) { w.u8(0xC7).u16(1).u32(1).u8(2).u8(0).string("a").u8(1).u8(2).u32(3).u64(4).u64(5); }},
        {"0xC7 kind 0 with a text, no flag", [](W& w) { w.u8(0xC7).u16(1).u32(1).u8(2).u8(0).string("a").u8(0).u8(2).u32(3).u64(4); }},
        {"0xC7 kind 2 flagged", [](W& w) { w.u8(0xC7).u16(1).u32(1).u8(2).u8(2).string("b").u32(3).u8(1).u16(4); }},
        {"0xC7 kind 2 not flagged", [](W& w) { w.u8(0xC7).u16(1).u32(1).u8(2).u8(2).string("b").u32(3).u8(0); }},
        {"0xC7 kind 3, both flags",
            [](W& w) {
                // The first flag adds a word, the second a word and a byte. The next row clears
                // both and is five bytes shorter, its layout otherwise the same.
                w.u8(0xC7).u16(1).u32(1).u8(2).u8(3).string("c").u32(3).u8(1).u16(4);
                w.u32(5).string("d").u8(6).u64(7).u8(1).u16(8).u8(9);
            }},
        {"0xC7 kind 3, no flags",
            [](W& w) { w.u8(0xC7).u16(1).u32(1).u8(2).u8(3).string("c").u32(3).u8(0).u32(5).string("d").u8(6).u64(7).u8(0); }},
        {"0xC7 kind 4 flagged", [](W& w) { w.u8(0xC7).u16(1).u32(1).u8(2).u8(4).string("e").u32(3).u8(1).u8(1).u8(2).u32(3).u8(4); }},
        {"0xC7 kind 4 not flagged", [](W& w) { w.u8(0xC7).u16(1).u32(1).u8(2).u8(4).string("e").u32(3).u8(0).u32(3); }},
        {"0xC7 of three entries, kinds 1, 5 and 255",
            [](W& w) { w.u8(0xC7).u16(3).u32(1).u8(2).u8(1).u32(1).u8(2).u8(5).u32(1).u8(2).u8(255); }},
    };
    for (const DroppedCase& row : rows) {
        // An empty list stands for all profiles, not for none.
        const std::vector<GameProfile> profiles =
            row.profiles.empty() ? std::vector<GameProfile>(GameProfiles::all().begin(), GameProfiles::all().end()) : row.profiles;
        for (const GameProfile& profile : profiles) {
            SCOPED_TRACE(fmt::format("{}: {}", profile.name, row.name));
            // The harness and the writer get the same profile; with two different ones the lengths
            // would disagree.
            DispatchHarness& harness = speak(profile);
            harness.startGame();
            ServerMessageWriter server(profile);
            row.write(server);
            const std::string message = server.take();
            // The sentinel is not counted in message.size(). A handler that reads too little
            // leaves bytes to be taken for an opcode, one that reads too much swallows the
            // sentinel, so both mistakes show.
            const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
            // This row holds three messages, so its length says nothing of where the first ended.
            // 0xBA takes 4 bytes, 0x9D with its double word 5 and 0x19 with its word 3, which puts
            // the opcodes at 0, 4 and 9 and the sentinel at 12.
            if (std::string_view(row.name).find("left to the next message") != std::string_view::npos) {
                EXPECT_EQ(
                    outcome.opcodes, (std::vector<std::pair<int, int>>{{0xBA, 0}, {0x9D, 4}, {0x19, 9}, {DispatchHarness::kSentinel, 12}}));
            } else {
                EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
            }
            EXPECT_EQ(outcome.events, std::vector<std::string>{});
            EXPECT_EQ(outcome.log, std::vector<std::string>{});
        }
    }
}

// Cut short anywhere, a dropped message ends in the handler: no count or
// kind can make it read past its end or skip bytes it does not have.
TEST_F(DroppedMessagesTest, aDroppedMessageCutShortEndsInTheHandler)
{
    const GameProfile& profile = GameProfiles::named("1098");
    DispatchHarness& harness = speak(profile);
    // Each count promises more than follows: 6 bytes where 5 are left, 3 double words where 2 are,
    // 65535 list entries where 7 bytes are, 2 entries where 1 is, and 200 bytes where 1 is.
    const std::string messages[] = {
        ServerMessageWriter(profile).u8(0x63).u32(6).raw("abcde").take(),
        ServerMessageWriter(profile).u8(0xC6).u32(1).raw("1234567").u32(2).u16(3).u32(3).u32(4).take(),
        ServerMessageWriter(profile).u8(0xBB).u8(1).u8(2).u16(0xFFFF).u16(1).u8(1).u32(1).take(),
        ServerMessageWriter(profile).u8(0xC7).u16(2).u32(1).u8(2).u8(2).string("b").u32(3).u8(1).u16(4).take(),
        ServerMessageWriter(profile).u8(0x9E).u8(200).u8(1).take(),
    };
    for (const std::string& message : messages) {
        // The cast keeps a byte such as 0xC6 from being printed as a negative number where char is
        // signed.
        SCOPED_TRACE(fmt::format("0x{:02X}", static_cast<uint8_t>(message[0])));
        // No sentinel here: its byte could supply the one that 0x63 lacks, and the message would
        // no longer be short.
        const DispatchOutcome outcome = harness.dispatch(message);
        // Asserted, since the next check reads the first line.
        ASSERT_EQ(outcome.log.size(), 1U);
        // rfind from position 0 matches at the start or not at all, so this tests the beginning of
        // the line, with the full message length in it.
        EXPECT_EQ(outcome.log[0].rfind(fmt::format("ERROR: ProtocolGame parse message exception ({} bytes, ", message.size()), 0), 0U)
            << outcome.log[0];
        // One opcode means that the handler was entered and that nothing after it was read as
        // another message.
        EXPECT_EQ(outcome.opcodes.size(), 1U);
    }
}

} // namespace
