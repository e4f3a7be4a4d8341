// The trade windows, the inspections and the text and list editors: their
// layouts at the versions and features where they change, the same
// messages over every profile, and a message cut short.

#include "windowmessagetest.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;
using Writer = ServerMessageWriter;

// Shown to the scripts, kPlain is id 102 and kStackable id 103. A bare plain item takes two bytes
// on the wire at 1098; a stackable one takes a third for its count.
constexpr uint16_t kPlain = SyntheticGameWorld::kPlainItem;
constexpr uint16_t kStackable = SyntheticGameWorld::kStackableItem;

// The items as the scripts' records show them.
const std::string kPlainShown = "{count=0, id=102}";

// Adds nothing to its base but the name of the suite. The rows run through the base's
// expectRowsRead and expectRowsCutShortRaiseNothing.
class TradeAndInspectionMessagesTest : public WindowMessageTest
{};

// An entry is the id (2), the count (1), the name with its length (2 + 4 for "coin", 2 + 5 for
// "sword") and three double words (12): 21 and 22 bytes. The 4294967295 is the highest 32-bit
// value, so a parser that read it as signed would show -1.
const std::vector<Writer::NpcTradeEntry> kNpcGoods = {
    {.id = kStackable, .countOrSubType = 5, .name = "coin", .values = {1, 2, 4294967295}},
    {.id = kPlain, .countOrSubType = 0, .name = "sword", .values = {10, 20, 30}},
};
// Not a format string, so the braces stand as they are: the list, the entry, the item. Keys are
// expected in alphabetical order, count before id.
const std::string kNpcGoodsShown =
    R"(onOpenNpcTrade({{{count=5, id=103}, "coin", 1, 2, 4294967295}, {{count=0, id=102}, "sword", 10, 20, 30}}))";
// 21 and 22 bytes after the count.
constexpr size_t kNpcGoodsSize = 43;

// Three bytes an entry, a word of id and a byte of amount, which is the 6 in the sizes of the 0x7B
// rows. With GameWideTradeAmounts an entry takes four.
const std::vector<Writer::GoodsEntry> kGoods = {{.id = kStackable, .amount = 50}, {.id = kPlain, .amount = 1}};
// The amount goes beside the item, not into it.
std::string goodsShown(const std::string& money)
{
    // Doubled braces come out as single ones. For "70000" the text is onPlayerGoods(70000,
    // {{{count=0, id=103}, 50}, {{count=0, id=102}, 1}}).
    return fmt::format("onPlayerGoods({}, {{{{{{count=0, id=103}}, 50}}, {{{}, 1}}}})", money, kPlainShown);
}

// Needs a local player, so it runs as a row's setup, after speakWindows has started the game. The
// 0x7B rows expect the sum of the two: 1000 and 300 show as 1300. The wide row's sum is 1000 times
// 2^32, whose low 32 bits are zero, so a sum cut to 32 bits would show 0.
void setBalances(uint64_t bank, uint64_t equipped)
{
    g_game.getLocalPlayer()->setResourceBalance(Zmb::ResourceBankBalance, bank);
    g_game.getLocalPlayer()->setResourceBalance(Zmb::ResourceGoldEquipped, equipped);
}

// The id 0x10000002 shows as 268435458. The 28 bytes of the item are a count (1), the slot (1),
// the name (2 + 6), the item (2), two imbuements of a word behind a count (5) and one description
// behind a count (1 + 7 + 3). Wings, aura, effect and shader are set here, but reach the wire only
// with GameWingsAurasEffectsShader, as 3 words and a text of 2 + 4 bytes: the 12 more in that row.
Writer::CharacterInspection knight(uint8_t windowByte)
{
    return {.windowByte = windowByte,
        .id = 0x10000002,
        .items = {{.slot = 1, .name = "helmet", .item = {.id = kPlain}, .imbuements = {12, 0}, .descriptions = {{"Armor", "8"}}}},
        .playerName = "Ann",
        .outfit = {.lookType = 1, .head = 1, .body = 2, .legs = 3, .feet = 4, .wings = 5, .aura = 6, .effect = 7, .shader = "glow"},
        .descriptions = {{"Level", "80"}}};
}

const std::string kKnightOutfit = "{auxType=0, body=2, category=1, feet=4, head=1, legs=3, type=1}";

// The inspection type is fixed at 3, because a character shows as type 3 whatever its window byte;
// the rows try 0, 1 and 2. Only the outfit is a parameter, since its keys change with the feature
// for the four looks.
std::string knightShown(const std::string& outfit = kKnightOutfit)
{
    return "onParseCharacterInspection({creatureId=268435458, inspectionType=3, inventoryItems={{descriptions={{key=\"Armor\", "
           "value=\"8\"}}, imbuements={12, 0}, item=" +
        kPlainShown + ", name=\"helmet\", slot=1}}, outfit=" + outfit +
        ", playerDescriptions={{key=\"Level\", value=\"80\"}}, playerName=\"Ann\"})";
}
// The header (kind, window byte, id), the item (28), the name, the outfit
// of one-byte look type and the descriptions.
constexpr size_t kKnightSize = 6 + 28 + 5 + 5 + 12;

// Kinds 0 and 5 are both expected to be read as an item. The id 7 comes back under the key
// creatureId, as it does for a character.
Writer::ItemInspection sword(uint8_t kind, uint8_t windowByte)
{
    return {.kind = kind, .windowByte = windowByte, .id = 7, .name = "sword", .item = {.id = kPlain}};
}

// The type follows from the window byte: 1 gives 3, 2 gives 4, and 0 and 9 give 0. Both lists are
// empty, so a row that fills them has to spell out its own text.
std::string swordShown(int inspectionType)
{
    return fmt::format(
        R"(onParseItemDetail({{creatureId=7, descriptions={{}}, imbuements={{}}, inspectionType={}, item={}, name="sword"}}))",
        inspectionType, kPlainShown);
}
// The header as for a character (6), a byte, the name (2 + 5), the item's id (2) and the counts of
// imbuements and descriptions, both zero: 18 bytes.
constexpr size_t kSwordSize = 6 + 1 + 7 + 2 + 1 + 1;

// The date is set for each layout but shows only with GameEditTextDate, where it adds 2 + 10
// bytes. Without it the scripts are expected to get an empty text.
Writer::EditText letter(const Writer::ItemFields& item)
{
    return {.windowId = 9, .item = item, .maxLength = 500, .text = "hi", .writer = "Eve", .date = "2024-01-01"};
}
// The window id, the item's id alone, the length, the text and the writer.
constexpr size_t kLetterSize = 4 + 2 + 2 + 4 + 5;

// The expected sizes are sums in wire order, so a changed term points at the field that moved.
// Rows come in pairs around a version, such as 899 and 900, to pin the side on which the layout
// changes. Both table tests build their rows from here, so a new row is also tried one byte short.
std::vector<WindowMessageCase> tradeLayoutCases()
{
    // The rows' lambdas run after this function has returned, so they capture the stack by copy; a
    // reference would dangle. Its count of 4 is on the wire only where the whole item is written,
    // hence the one byte more at 1010.
    const Writer::ItemFields stack{.id = kStackable, .count = 4};
    return {
        {"0x7A at 899: a byte of count", profileAt(899), [](Writer& w) { w.npcTrade(kNpcGoods); }, 1 + kNpcGoodsSize, {kNpcGoodsShown}},
        {"0x7A at 900: a word of count", profileAt(900), [](Writer& w) { w.npcTrade(kNpcGoods); }, 2 + kNpcGoodsSize, {kNpcGoodsShown}},
        {"0x7A with 5: a text first", profileAt(899, {Zmb::GameNpcTradeText}), [](Writer& w) { w.npcTrade(kNpcGoods); },
            7 + 1 + kNpcGoodsSize, {kNpcGoodsShown}},
        {"0x7A at 1280", profileAt(1280), [](Writer& w) { w.npcTrade(kNpcGoods); }, 2 + kNpcGoodsSize, {kNpcGoodsShown}},
        {"0x7A at 1281: a word and a text first", profileAt(1281), [](Writer& w) { w.npcTrade(kNpcGoods); }, 4 + 2 + kNpcGoodsSize,
            {kNpcGoodsShown}},
        {"0x7A: an id past the types makes an item of id 0", profileAt(900),
            [](Writer& w) { w.npcTrade({{.id = 999, .countOrSubType = 7, .name = "odd"}}); }, 2 + 2 + 1 + 5 + 12,
            {R"(onOpenNpcTrade({{{count=7, id=0}, "odd", 0, 0, 0}}))"}},
        {"0x7B at 1098: a double word of money", profileAt(1098), [](Writer& w) { w.playerGoods(70000, kGoods); }, 4 + 1 + 6,
            {goodsShown("70000")}},
        {"0x7B with 98: a quad word of money", profileAt(1098, {Zmb::GameWideGoodsMoney}),
            [](Writer& w) { w.playerGoods(1099511627776, kGoods); }, 8 + 1 + 6, {goodsShown("1099511627776")}},
        {"0x7B at 1281 with 98: no money", profileAt(1281, {Zmb::GameWideGoodsMoney}), [](Writer& w) { w.playerGoods(5, kGoods); }, 1 + 6,
            {goodsShown("0")}},
        {"0x7B at 1300: the money of balances 0 and 1", profileAt(1300), [](Writer& w) { w.playerGoods(5, kGoods); }, 1 + 6,
            {goodsShown("1300")}, [] { setBalances(1000, 300); }},
        {"0x7B from 1281: wide balances", profileAt(1300), [](Writer& w) { w.playerGoods(5, kGoods); }, 1 + 6,
            {goodsShown("4294967296000")}, [] { setBalances(4294967296000 - 7, 7); }},
        {"0x7B at 1333: a byte of count", profileAt(1333), [](Writer& w) { w.playerGoods(0, kGoods); }, 1 + 6, {goodsShown("0")}},
        {"0x7B at 1334: a word of count", profileAt(1334), [](Writer& w) { w.playerGoods(0, kGoods); }, 2 + 6, {goodsShown("0")}},
        {"0x7B with 39: word amounts", profileAt(1098, {Zmb::GameWideTradeAmounts}),
            [](Writer& w) { w.playerGoods(1, {{.id = kPlain, .amount = 300}}); }, 4 + 1 + 4,
            {fmt::format("onPlayerGoods(1, {{{{{}, 300}}}})", kPlainShown)}},
        {"0x7D", profileAt(1098),
            [](Writer& w) {
                // The name takes 2 + 6 bytes, the count 1, the plain item 2 and the stackable one
                // 2 + 1. Unlike in the goods list, the 3 goes into the item itself and shows as
                // its count.
                w.ownTrade("aldric", {{.id = kPlain}, {.id = kStackable, .count = 3}});
            },
            8 + 1 + 2 + 3, {fmt::format(R"(onOwnTrade("aldric", {{{}, {{count=3, id=103}}}}))", kPlainShown)}},
        {"0x7E with 22: the name formatted", profileAt(1098, {Zmb::GameFormatCreatureName}),
            [](Writer& w) { w.counterTrade("aldric the brave", {{.id = kPlain}}); }, 18 + 1 + 2,
            {fmt::format(R"(onCounterTrade("Aldric The Brave", {{{}}}))", kPlainShown)}},
        {"0x7E of no items", profileAt(1098), [](Writer& w) { w.counterTrade("Eve", {}); }, 5 + 1, {R"(onCounterTrade("Eve", {}))"}},
        {"0x76 of a character", profileAt(1098), [](Writer& w) { w.characterInspection(knight(0)); }, kKnightSize, {knightShown()}},
        {"0x76 of a character, window byte 2: still type 3", profileAt(1098), [](Writer& w) { w.characterInspection(knight(2)); },
            kKnightSize, {knightShown()}},
        {"0x76 of a character with 118: the outfit's four looks", profileAt(1098, {Zmb::GameWingsAurasEffectsShader}),
            [](Writer& w) { w.characterInspection(knight(0)); }, kKnightSize + 12,
            {knightShown(
                R"({auras=6, auxType=0, body=2, category=1, effects=7, feet=4, head=1, legs=3, shaders="glow", type=1, wings=5})")}},
        {"0x76 of an item, window byte 1", profileAt(1098), [](Writer& w) { w.itemInspection(sword(0, 1)); }, kSwordSize, {swordShown(3)}},
        {"0x76 of an item, window byte 2", profileAt(1098), [](Writer& w) { w.itemInspection(sword(0, 2)); }, kSwordSize, {swordShown(4)}},
        {"0x76 of an item, window byte 9", profileAt(1098), [](Writer& w) { w.itemInspection(sword(0, 9)); }, kSwordSize, {swordShown(0)}},
        {"0x76 of kind 5: an item", profileAt(1098), [](Writer& w) { w.itemInspection(sword(5, 1)); }, kSwordSize, {swordShown(3)}},
        {"0x76 of an item with descriptions and imbuements", profileAt(1098),
            [](Writer& w) {
                // Starts from the inspection with empty lists, whose counts are already in
                // kSwordSize. What is added is only the entries: one word of imbuement and four
                // texts, each with a two-byte length, 32 bytes in all.
                Writer::ItemInspection inspection = sword(0, 0);
                inspection.imbuements = {3};
                inspection.descriptions = {{"Attack", "40"}, {"Weight", "35.00 oz"}};
                w.itemInspection(inspection);
            },
            kSwordSize + 2 + 2 * 2 + 6 + 2 + 2 + 6 + 2 + 8,
            {fmt::format(R"(onParseItemDetail({{creatureId=7, descriptions={{{{key="Attack", value="40"}}, {{key="Weight", )"
                         R"(value="35.00 oz"}}}}, imbuements={{3}}, inspectionType=0, item={}, name="sword"}}))",
                kPlainShown)}},
        {"0x96 at 1009: the item's id", profileAt(1009), [=](Writer& w) { w.editText(letter(stack)); }, kLetterSize,
            {R"(onEditText(9, 103, 500, "hi", "Eve", ""))"}},
        {"0x96 at 1010: the whole item", profileAt(1010), [=](Writer& w) { w.editText(letter(stack)); }, kLetterSize + 1,
            {R"(onEditText(9, 103, 500, "hi", "Eve", ""))"}},
        {"0x96 at 1000 with 101: the whole item", profileAt(1000, {Zmb::GameItemShaders}),
            [](Writer& w) { w.editText(letter({.id = kPlain})); }, kLetterSize + 2, {R"(onEditText(9, 102, 500, "hi", "Eve", ""))"}},
        {"0x96 at 1281: a byte more", profileAt(1281), [](Writer& w) { w.editText(letter({.id = kPlain})); }, kLetterSize + 1,
            {R"(onEditText(9, 102, 500, "hi", "Eve", ""))"}},
        {"0x96 with 51: the date", profileAt(1098, {Zmb::GameEditTextDate}), [](Writer& w) { w.editText(letter({.id = kPlain})); },
            kLetterSize + 12, {R"(onEditText(9, 102, 500, "hi", "Eve", "2024-01-01"))"}},
        {"0x97: the door first on the wire", profileAt(1098), [](Writer& w) { w.editList(3, 77, "list"); }, 1 + 4 + 6,
            {R"(onEditList(77, 3, "list"))"}},
    };
}

// Checks the size against the hand count, that the message is read up to the sentinel, and that
// the events match exactly, with nothing logged.
TEST_F(TradeAndInspectionMessagesTest, eachLayoutReadsItsFieldsAndRaisesItsCallback)
{
    expectRowsRead(tradeLayoutCases());
}

// Only the last byte is dropped, so a row must end in a byte its parser needs. A 0x7E of no items,
// for example, loses its count.
TEST_F(TradeAndInspectionMessagesTest, aMessageCutShortRaisesNothing)
{
    expectRowsCutShortRaiseNothing(tradeLayoutCases());
}

// 300 does not fit a byte: a parser that took only the low byte of the count would read 44 entries
// and leave the rest unread.
TEST_F(TradeAndInspectionMessagesTest, threeHundredGoodsAt1334AreAllRead)
{
    std::vector<Writer::GoodsEntry> goods;
    std::string shown;
    for (uint16_t entry = 0; entry < 300; ++entry) {
        // The amount is still one byte at 1334, so it wraps to stay in range: entry 255 has 255,
        // entry 256 has 0 and entry 299 has 43.
        goods.push_back({.id = kPlain, .amount = static_cast<uint16_t>(entry % 256)});
        shown += fmt::format("{}{{{}, {}}}", entry == 0 ? "" : ", ", kPlainShown, entry % 256);
    }
    // The goods are captured by reference, which holds because the row is used up within this
    // statement. The size is a word of count and three bytes an entry, 902.
    expectRowsRead(
        {{"300 goods", profileAt(1334), [&](Writer& w) { w.playerGoods(0, goods); }, 2 + 300 * 3, {"onPlayerGoods(0, {" + shown + "})"}}});
}

// The same windows in each profile's layout: the scripts hear the same.
TEST_F(TradeAndInspectionMessagesTest, everyProfileReadsTheSameWindows)
{
    std::vector<WindowMessageCase> rows;
    for (const GameProfile& profile : GameProfiles::all()) {
        const std::string name(profile.name);
        // No size is given, since it differs between profiles; the rows check that the message is
        // read to its end and what the scripts hear. The profile's name leads the row's, so that a
        // failure tells which profile it was.
        const auto add = [&](
                             const char* message, std::function<void(Writer&)> write, std::string event,
                             std::function<void()> setup = [] {}) {
            rows.push_back({name + ": " + message, profile, std::move(write), std::nullopt, {std::move(event)}, std::move(setup)});
        };
        add(
            "0x7A", [](Writer& w) { w.npcTrade(kNpcGoods); }, kNpcGoodsShown);
        // Below 1281 the wire's money, from it the balances': the same sum.
        add(
            "0x7B", [](Writer& w) { w.playerGoods(70000, kGoods); }, goodsShown("70000"), [] { setBalances(69000, 1000); });
        // "Eve" is already in the form that GameFormatCreatureName gives, so profiles with and
        // without it show the same name.
        add(
            "0x7D", [](Writer& w) { w.ownTrade("Eve", {{.id = kPlain}}); }, fmt::format(R"(onOwnTrade("Eve", {{{}}}))", kPlainShown));
        add(
            "0x7E", [](Writer& w) { w.counterTrade("Eve", {}); }, R"(onCounterTrade("Eve", {}))");
        // The expected outfit has no wings, aura, effect or shader, so a profile that has that
        // feature would need a text of its own here.
        add(
            "0x76 of a character", [](Writer& w) { w.characterInspection(knight(1)); }, knightShown());
        add(
            "0x76 of an item", [](Writer& w) { w.itemInspection(sword(0, 2)); }, swordShown(4));
        add(
            "0x96", [](Writer& w) { w.editText(letter({.id = kPlain})); }, R"(onEditText(9, 102, 500, "hi", "Eve", ""))");
        // The two numbers differ, so a swap shows: the door 1 is written first but comes second in
        // the callback.
        add(
            "0x97", [](Writer& w) { w.editList(1, 2, ""); }, R"(onEditList(2, 1, ""))");
    }
    expectRowsRead(rows);
}

// The whole item of the text editor names a type, or the message ends in
// the handler.
TEST_F(TradeAndInspectionMessagesTest, anEditedTextOfAnItemWithoutTypeEndsInTheHandler)
{
    // At 1098 the message carries the whole item, not the id alone. The same id 999 in an 0x7A
    // message gives an item of id 0; here it stops the message.
    DispatchHarness& harness = speakWindows(profileAt(1098));
    const DispatchOutcome outcome = harness.dispatchWithSentinel(writer("1098").editText(letter({.id = 999})).take());
    EXPECT_EQ(outcome.consumed, -1);
    EXPECT_EQ(outcome.events, Events{});
    // An assertion, not an expectation, because the next line reads the first log entry and must
    // not run on an empty log.
    ASSERT_EQ(outcome.log.size(), 1U);
    EXPECT_NE(outcome.log[0].find("invalid id 999"), std::string::npos) << outcome.log[0];
}

} // namespace
