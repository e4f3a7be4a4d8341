// What the player's requests share: opcodes that carry several forms told
// apart by their first byte, layouts that change with the version, and the
// counts and amounts that are refused rather than cut short.

#include "requesttable.h"

#include <support/luafixture.h>
#include <support/syntheticgameworld.h>

#include <gmock/gmock.h>

#include <numeric>

namespace {

using requesttable::atVersion;
using requesttable::kSquare;
using requesttable::repeated;
using requesttable::RequestRow;
using requesttable::SendCapture;

// Calls the request senders of ProtocolGame and compares, byte for byte in hex, what they hand to
// send(), which SendCapture overrides to store the payload. The rows of fixed payloads and those
// built around each version boundary go through expectRows. The tests of limits and of the quest
// tracker make their own SendCapture, and do so only after a ScopedGameProfile, which stays in
// place while the sender runs. sharedOpcodeRows sits outside the unnamed namespace because the
// loopback test reads the same rows.
class RequestRulesTest : public LuaFixture
{
protected:
    RequestRulesTest() : LuaFixture(LuaApi::Client) {}
};

// The point values 1, 2, ... count.
std::vector<uint16_t> wheelPoints(size_t count)
{
    // No two values are equal, so a point written to the wrong slot changes the hex.
    // wheelPoints(40) runs to 40, yet its row ends the points at 24 00, which is 36: the last four
    // are dropped.
    std::vector<uint16_t> points(count);
    std::iota(points.begin(), points.end(), uint16_t{1});
    return points;
}

}

namespace requesttable {

// Item 3031 is D7 0B, 300 is 2C 01, 100000 is A0 86 01 00.
std::vector<RequestRow> sharedOpcodeRows()
{
    // Order matters here: the loopback test takes these rows after the other three families and
    // keeps only the first row of each opcode. A row with an opcode that none of them sends yet
    // raises the total of 74 it expects.
    const GameProfile& latest = GameProfiles::named("latest");
    // Many rows pass arguments their form must leave out. All three stows are given the count 5,
    // but only form 0 ends in 05 00 00 00, and proficiency action 1 is given 300 yet stops at B3
    // 01. The rule violation has no form byte: the 03 00 after its E7 is the length of "Eve".
    return {
        {"0x28 3: a stash withdraw", latest, [](ProtocolGame& p) { p.sendStashWithdraw(3031, 100000, 1); }, "28 03 D7 0B A0 86 01 00 01"},
        {"0x28 0: a stow that names its count", latest, [](ProtocolGame& p) { p.sendStashAction(0, kSquare, 3031, 2, 5); },
            "28 00 00 7D 18 79 07 D7 0B 02 05 00 00 00"},
        {"0x28 1: a stow of the whole stack", latest, [](ProtocolGame& p) { p.sendStashAction(1, kSquare, 3031, 2, 5); },
            "28 01 00 7D 18 79 07 D7 0B 02"},
        {"0x28 2: another stow", latest, [](ProtocolGame& p) { p.sendStashAction(2, kSquare, 3031, 2, 5); },
            "28 02 00 7D 18 79 07 D7 0B 02"},

        {"0xCD 0: a normal object", latest, [](ProtocolGame& p) { p.sendInspectionNormalObject(kSquare); }, "CD 00 00 7D 18 79 07"},
        {"0xCD 1: an object", latest, [](ProtocolGame& p) { p.sendInspectionObject(1, 3031, 3); }, "CD 01 D7 0B 03"},
        {"0xCD 3: an object", latest, [](ProtocolGame& p) { p.sendInspectionObject(3, 3031, 3); }, "CD 03 D7 0B 03"},
        {"0xCD 4: an object", latest, [](ProtocolGame& p) { p.sendInspectionObject(4, 3031, 3); }, "CD 04 D7 0B 03"},

        {"0xFB 0: the store's home", latest, [](ProtocolGame& p) { p.sendRequestStoreHome(); }, "FB 00"},
        {"0xFB 1: the premium boost", latest, [](ProtocolGame& p) { p.sendRequestStorePremiumBoost(); }, "FB 01 01"},
        {"0xFB 2: a category's offers", latest, [](ProtocolGame& p) { p.sendRequestStoreOffers("a", "b", 1, 2); },
            "FB 02 01 00 61 01 00 62 01 02"},
        {"0xFB 3: the useful things", latest, [](ProtocolGame& p) { p.sendRequestUsefulThings(4); }, "FB 03 04"},
        {"0xFB 4: an offer by id", latest, [](ProtocolGame& p) { p.sendRequestStoreOfferById(70000, 1, 2); }, "FB 04 70 11 01 00 01 02"},
        {"0xFB 5: a search", latest, [](ProtocolGame& p) { p.sendRequestStoreSearch("a", 3, 4); }, "FB 05 01 00 61 03 04"},

        {"0xB2 1: an item to imbue", latest, [](ProtocolGame& p) { p.sendSelectImbuementItem(3031, kSquare, 1); },
            "B2 01 00 7D 18 79 07 D7 0B 01"},
        {"0xB2 2: a scroll to imbue", latest, [](ProtocolGame& p) { p.sendSelectImbuementScroll(); }, "B2 02"},

        {"0xB3 0: a proficiency action with its id", latest, [](ProtocolGame& p) { p.sendWeaponProficiencyAction(0, 300); }, "B3 00 2C 01"},
        {"0xB3 1: a proficiency action alone", latest, [](ProtocolGame& p) { p.sendWeaponProficiencyAction(1, 300); }, "B3 01"},
        {"0xB3 2: a proficiency action with its id", latest, [](ProtocolGame& p) { p.sendWeaponProficiencyAction(2, 300); }, "B3 02 2C 01"},
        {"0xB3 3: pairs of the shorter list", latest,
            [](ProtocolGame& p) {
                // The lists differ in length on purpose: two pairs are counted and written, 1 with
                // 4 and 2 with 5, and the unmatched 3 is left out.
                p.sendWeaponProficiencyApply(300, {1, 2, 3}, {4, 5});
            },
            "B3 03 2C 01 02 01 04 02 05"},
        {"0xB3 5: a slot action", latest, [](ProtocolGame& p) { p.sendWeaponProficiencySlotAction(5, 300, 1, 2, 3); }, "B3 05 2C 01 01 02"},
        {"0xB3 8: a slot action with its extra byte", latest, [](ProtocolGame& p) { p.sendWeaponProficiencySlotAction(8, 300, 1, 2, 3); },
            "B3 08 2C 01 01 02 03"},

        {"0x62: points and gems", latest,
            [](ProtocolGame& p) {
                // No count precedes the points or the gems. A gem of 0 is the single byte 00, any
                // other is 01 and its 16-bit value, so {0, 5} becomes 00 01 05 00. In the
                // sendApplyWheelPoints rows further down, unused slots are 00 00 (10 points and 26
                // zeros make 36), then come the four gems in the same form and one more 00: 5, 0,
                // 0x0102, 0 gives 01 05 00, 00, 01 02 01, 00 and that last 00.
                p.sendApplyWheel({1, 300}, {0, 5});
            },
            "62 01 00 2C 01 00 01 05 00"},
        {"0x62: no gems ends after the points", latest, [](ProtocolGame& p) { p.sendApplyWheel({1}, {}); }, "62 01 00"},
        {"0x62: ten points fill ten of the 36 slots", latest,
            [](ProtocolGame& p) { p.sendApplyWheelPoints(wheelPoints(10), 5, 0, 0x0102, 0); },
            "62 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 0A 00 " + repeated("00 00", 26) + " 01 05 00 00 01 02 01 00 00"},
        {"0x62: forty points fill the 36 slots and no more", latest,
            [](ProtocolGame& p) { p.sendApplyWheelPoints(wheelPoints(40), 0, 0, 0, 0); },
            "62 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 0A 00 0B 00 0C 00 0D 00 0E 00 0F 00 10 00 11 00 12 00 13 00 14 00 "
            "15 00 16 00 17 00 18 00 19 00 1A 00 1B 00 1C 00 1D 00 1E 00 1F 00 20 00 21 00 22 00 23 00 24 00 00 00 00 00 00"},

        {"0xE7: a rule violation reported", latest, [](ProtocolGame& p) { p.sendRuleViolation("Eve", 1, 2, "a", "b", 300, true); },
            "E7 03 00 45 76 65 01 02 01 00 61 01 00 62 2C 01 01"},
        {"0xE7 4: a gem action with its position", latest, [](ProtocolGame& p) { p.sendGemAction(4, 1, 2); }, "E7 04 01 02"},
        {"0xE7 1: a gem action", latest, [](ProtocolGame& p) { p.sendGemAction(1, 1, 2); }, "E7 01 01"},
    };
}

}

namespace {

// expectRows compares the whole list of messages, so a second message fails a row just as a wrong
// byte does, and a row with a payload must also leave the log empty.
TEST_F(RequestRulesTest, sharedOpcodesAreToldApartByTheirFirstByte)
{
    requesttable::expectRows(requesttable::sharedOpcodeRows());
}

// Each layout that changes with the version, over the named profiles and at
// the version where it changes and the one before.
TEST_F(RequestRulesTest, layoutsChangeAtTheirVersions)
{
    // The arguments are chosen so that the two payloads of a case differ. Page 2 with 20 entries
    // is 02 00 14 00 00 00 before 1097, a 16-bit page and a 32-bit count, and 02 00 00 00 14 from
    // then on, a 32-bit page and a one-byte count.
    const struct Case
    {
        const char* name;
        std::function<void(ProtocolGame&)> send;
        // The first version of the later layout.
        uint16_t boundary;
        const char* before;
        const char* from;
    } cases[] = {
        {"a bug report (the protocol version above 1000)", [](ProtocolGame& p) { p.sendBugReport("hi"); }, 1001, "E6 02 00 68 69",
            "E6 03 02 00 68 69"},
        {"a transaction history page", [](ProtocolGame& p) { p.sendRequestTransactionHistory(2, 20); }, 1097, "FE 02 00 14 00 00 00",
            "FE 02 00 00 00 14"},
        {"a market browse of no item", [](ProtocolGame& p) { p.sendMarketBrowse(3, 0, 0); }, 1251, "F5 00 00", "F5 03"},
        {"quick loot of a square", [](ProtocolGame& p) { p.sendQuickLoot(2, kSquare, 3031, 1); }, 1332, "8F 00 7D 18 79 07",
            "8F 02 00 7D 18 79 07"},
        {"tracked quests", [](ProtocolGame& p) { p.sendRequestTrackerQuestLog({5}, 1, 2, 3); }, 1410, "D0 01 05 00",
            "D0 01 05 00 01 02 03"},
        {"an imbuement applied", [](ProtocolGame& p) { p.sendApplyImbuement(1, 0x01020304, true); }, 1510, "D5 01 04 03 02 01 01",
            "D5 01 04 03 02 01"},
    };
    for (const Case& row : cases) {
        std::vector<GameProfile> profiles(GameProfiles::all().begin(), GameProfiles::all().end());
        // The two versions on either side of the change catch a comparison that is off by one: for
        // 1097 these are 1096 and 1097. atVersion overwrites only the version fields of "latest",
        // so the features stay the same and the version alone must move the layout.
        profiles.push_back(atVersion("latest", row.boundary - 1));
        profiles.push_back(atVersion("latest", row.boundary));
        std::vector<RequestRow> rows;
        // The expected payload follows clientVersion, even for the bug report, whose boundary is
        // one of the protocol version. That holds as long as no named profile has its two versions
        // on opposite sides of 1001; atVersion sets both alike.
        for (const GameProfile& profile : profiles)
            rows.push_back({row.name, profile, row.send, profile.clientVersion >= row.boundary ? row.from : row.before});
        requesttable::expectRows(rows);
    }
}

// Each narrowed field at its largest value, sent, and one above it: one
// error naming the sender and the value, and nothing sent. The lists of
// 16-bit counts outgrow a message long before their count does; their
// largest count is not sent.
TEST_F(RequestRulesTest, countsAndAmountsThatDoNotFitAreRefused)
{
    using Send = std::function<void(ProtocolGame&, uint32_t)>;
    // Round brackets make a list of count elements, each 7; only the length matters to the limits.
    // Some senders below hold this lambda by reference, so it must outlive the table.
    const auto ids = [](uint32_t count) { return std::vector<uint16_t>(count, 7); };
    const struct Case
    {
        // Looked up in the log as "ProtocolGame::" plus this name and a colon, so it must match
        // the method's spelling exactly.
        const char* sender;
        GameProfile profile;
        Send send;
        // The limit belongs to the sender and the profile together, which is why some senders
        // appear twice. Trade amounts stop at 255, or at 65535 with GameWideTradeAmounts; a
        // transaction history is limited by its 16-bit page at 1096 and by its one-byte count at
        // 1097.
        uint32_t largest;
        // False skips only the sending of the largest value; the refusal of the value above it is
        // still checked.
        bool largestSent = true;
    } cases[] = {
        {"sendInspectNpcTrade", GameProfiles::named("old"),
            [](ProtocolGame& p, uint32_t count) { p.sendInspectNpcTrade(3031, static_cast<uint16_t>(count)); }, 255},
        {"sendBuyItem", GameProfiles::named("old"), [](ProtocolGame& p, uint32_t amount) { p.sendBuyItem(3031, 0, amount, false, false); },
            255},
        {"sendBuyItem", GameProfiles::named("old").with(Zmb::GameWideTradeAmounts),
            [](ProtocolGame& p, uint32_t amount) { p.sendBuyItem(3031, 0, amount, false, false); }, 65535},
        {"sendSellItem", GameProfiles::named("old"), [](ProtocolGame& p, uint32_t amount) { p.sendSellItem(3031, 0, amount, false); }, 255},
        {"sendSellItem", GameProfiles::named("old").with(Zmb::GameWideTradeAmounts),
            [](ProtocolGame& p, uint32_t amount) { p.sendSellItem(3031, 0, amount, false); }, 65535},
        {"sendPreyAction", GameProfiles::named("latest"),
            [](ProtocolGame& p, uint32_t option) { p.sendPreyAction(1, 2, static_cast<uint16_t>(option)); }, 255},
        {"sendPreyAction", GameProfiles::named("latest"),
            [](ProtocolGame& p, uint32_t option) { p.sendPreyAction(1, 5, static_cast<uint16_t>(option)); }, 255},
        {"sendOpenTransactionHistory", GameProfiles::named("latest"),
            [](ProtocolGame& p, uint32_t count) { p.sendOpenTransactionHistory(count); }, 255},
        {"sendRequestTransactionHistory", atVersion("1098", 1096),
            [](ProtocolGame& p, uint32_t page) { p.sendRequestTransactionHistory(page, 20); }, 65535},
        {"sendRequestTransactionHistory", atVersion("1098", 1097),
            [](ProtocolGame& p, uint32_t count) { p.sendRequestTransactionHistory(2, count); }, 255},
        {"sendMarketCreateOffer", GameProfiles::named("latest"),
            [](ProtocolGame& p, uint32_t amount) { p.sendMarketCreateOffer(1, 3031, 0, amount, 5, 0); }, 65535},
        {"sendMarketAcceptOffer", GameProfiles::named("latest"),
            [](ProtocolGame& p, uint32_t amount) { p.sendMarketAcceptOffer(9, 2, amount); }, 65535},
        {"sendWeaponProficiencyApply", GameProfiles::named("latest"),
            [](ProtocolGame& p, uint32_t pairs) {
                // The second list is always five longer, so the limit has to apply to the pairs
                // and not to the longer list: 255 and 260 entries are sent, while 256 and 261 are
                // refused with 256 in the log.
                p.sendWeaponProficiencyApply(300, std::vector<uint8_t>(pairs, 1), std::vector<uint8_t>(pairs + 5, 2));
            },
            255},
        {"sendSelectSpellAim", GameProfiles::named("latest"), [&](ProtocolGame& p, uint32_t count) { p.sendSelectSpellAim(ids(count), 1); },
            255},
        {"sendGetRewardDaily", GameProfiles::named("latest"),
            [](ProtocolGame& p, uint32_t count) {
                std::map<uint16_t, uint8_t> items;
                // A map drops repeated keys, so each item needs its own id for the map to reach
                // count entries: 256 gives the ids 1 to 256.
                for (uint32_t item = 0; item < count; ++item)
                    items[static_cast<uint16_t>(item + 1)] = 1;
                p.sendGetRewardDaily(0, items);
            },
            255},
        {"sendQuickLootBlackWhiteList", GameProfiles::named("latest"),
            [&](ProtocolGame& p, uint32_t count) { p.sendQuickLootBlackWhiteList(1, 0, ids(count)); }, 65535, false},
        {"sendBestiaryOverview", GameProfiles::named("latest"),
            [&](ProtocolGame& p, uint32_t count) { p.sendBestiaryOverview("", true, ids(count)); }, 65535, false},
        {"sendExivaOptions", GameProfiles::named("latest"),
            [](ProtocolGame& p, uint32_t count) {
                // Only the third of the four lists is filled, so the number in the error must be
                // the size of that list.
                p.sendExivaOptions({}, {std::vector<std::string>{}, {}, std::vector<std::string>(count), {}});
            },
            65535, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(fmt::format("{} ({} at {})", row.sender, row.profile.name, row.profile.clientVersion));
        const ScopedGameProfile profile(row.profile);
        const auto protocol = std::make_shared<SendCapture>();
        if (row.largestSent) {
            // This capture ends with the block, before the one for the refused value begins, so
            // each sees the lines of its own call.
            const LogCapture log;
            row.send(*protocol, row.largest);
            EXPECT_EQ(protocol->sent.size(), 1U);
            EXPECT_THAT(log.lines(), testing::IsEmpty());
        }
        // Without this the message just sent at the largest value would still be here, and the
        // check for an empty list would fail.
        protocol->sent.clear();
        const LogCapture log;
        row.send(*protocol, row.largest + 1);
        EXPECT_THAT(protocol->sent, testing::IsEmpty());
        // ElementsAre with one matcher demands exactly one line. The blanks around the number keep
        // 256 from being found inside a longer one such as 2560.
        EXPECT_THAT(log.lines(),
            testing::ElementsAre(testing::AllOf(testing::HasSubstr(fmt::format("ProtocolGame::{}:", row.sender)),
                testing::HasSubstr(fmt::format(" {} ", row.largest + 1)))));
    }
}

// Past the 255th, quest ids are not asked for, and the count says so.
TEST_F(RequestRulesTest, theQuestTrackerAsksForTheFirst255Quests)
{
    // Unlike the counts above, too long a list is cut here and still sent.
    const ScopedGameProfile profile(GameProfiles::named("latest"));
    const auto protocol = std::make_shared<SendCapture>();
    std::vector<uint16_t> questIds(300);
    std::iota(questIds.begin(), questIds.end(), uint16_t{1});
    protocol->sendRequestTrackerQuestLog(questIds, 1, 2, 3);
    ASSERT_EQ(protocol->sent.size(), 1U);
    const std::string& hex = protocol->sent[0];
    // FF is the count, 255 rather than the 300 ids passed in, followed by the ids 1 and 2, low
    // byte first.
    EXPECT_THAT(hex, testing::StartsWith("D0 FF 01 00 02 00 "));
    EXPECT_THAT(hex, testing::EndsWith(" FE 00 FF 00 01 02 03"));
    // Opcode and count, 255 ids of two bytes and the three last arguments make 515 bytes. Each
    // takes two digits and a blank except the last, so the text has 515 * 3 - 1 = 1544 characters.
    // With the start and end fixed above, this shows that no id in between is missing or added.
    EXPECT_EQ(hex.size(), (2 + 255 * 2 + 3) * 3 - 1);
}

} // namespace
