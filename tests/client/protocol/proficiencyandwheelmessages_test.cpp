// Weapon proficiency, its catalog and its reshape, and the destiny wheel
// with its limits, as the scripts hear of them; and which form of 0x3D the
// bytes ahead choose.

#include "servermessagetest.h"

#include <client/protocol/proficiencyandwheelmessages.h>
#include <framework/core/exception.h>
#include <framework/net/inputmessage.h>

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace proficiencywheeltest {
namespace {

using Events = std::vector<std::string>;
using Lines = std::vector<std::string>;
using WeaponProficiency = ServerMessageWriter::WeaponProficiency;
using DestinyWheel = ServerMessageWriter::DestinyWheel;
using WheelGem = ServerMessageWriter::WheelGem;

// No creature is made with this id, so a detach that names it leaves a log line and no event.
constexpr uint32_t kUnknownCreature = 0x40000099;

// Each profile with feature 132 off and on.
std::vector<GameProfile> perkProfiles()
{
    std::vector<GameProfile> profiles;
    for (const GameProfile& profile : GameProfiles::all()) {
        // The feature is switched off explicitly, because a profile may already have it. Each
        // profile thus yields two entries, off first and then on, whatever it started with.
        profiles.push_back(profile.with(Zmb::GameProficiencyPerks, false));
        profiles.push_back(profile.with(Zmb::GameProficiencyPerks));
    }
    return profiles;
}

std::string profileName(const GameProfile& profile)
{
    // The suffix tells the two entries of one profile apart in a failure's trace, as both carry
    // the same name.
    return fmt::format("{}{}", profile.name, profile.has(Zmb::GameProficiencyPerks) ? " with 132" : "");
}

using ProficiencyAndWheelMessagesTest = ServerMessageTest;

// Each entry becomes one event in the order sent, and a last event says that the catalog is
// complete. Without feature 132 the entry's third number is not carried, so scripts get 0 in its
// place: {1, 2, 3, "Sword"} is told as 1, 2, "Sword", 0. The 65535 checks that the second number
// keeps its full 16 bits.
TEST_F(ProficiencyAndWheelMessagesTest, theCatalogTellsEachEntryThenThatItIsReady)
{
    for (const GameProfile& profile : perkProfiles()) {
        SCOPED_TRACE(profileName(profile));
        const bool perks = profile.has(Zmb::GameProficiencyPerks);
        DispatchHarness& harness = speakInGame(profile);
        ServerMessageWriter server(profile);
        EXPECT_EQ(dispatchWhole(harness, server.weaponProficiencyCatalog({{1, 2, 3, "Sword"}, {4, 65535, 6, "Axe"}}).take()),
            (Events{fmt::format("onWeaponProficiencyCatalogItem(1, 2, \"Sword\", {})", perks ? 3 : 0),
                fmt::format("onWeaponProficiencyCatalogItem(4, 65535, \"Axe\", {})", perks ? 6 : 0), "onWeaponProficiencyCatalogReady()"}));
        // An empty catalog still has to tell scripts that it is ready, or they would wait for it.
        EXPECT_EQ(dispatchWhole(harness, server.weaponProficiencyCatalog({}).take()), Events{"onWeaponProficiencyCatalogReady()"});
    }
}

TEST_F(ProficiencyAndWheelMessagesTest, proficienciesCarryTheirPerksWithFeature132)
{
    // The amount is the largest unsigned 32-bit number and one modifier the largest 16-bit one, so
    // a signed or narrower read would change the event.
    const WeaponProficiency sword{
        .id = 3031, .amount = 4294967295, .pairs = {{1, 2}, {3, 4}}, .perks = {{1, 2, 300, 4}, {5, 6, 65535, 7}}, .value = 77};
    // With neither pairs nor perks, this one reads the same to scripts in both forms. It follows
    // the sword in the list, so bytes left over from the sword's perks would spoil it.
    const WeaponProficiency axe{.id = 3274, .amount = 10, .value = 1};
    for (const GameProfile& profile : perkProfiles()) {
        SCOPED_TRACE(profileName(profile));
        const bool perks = profile.has(Zmb::GameProficiencyPerks);
        // The format call turns doubled braces into single ones, so the quadruple opening prints
        // as two. The perks come in as an argument and keep their braces as written. Perk {1, 2,
        // 300, 4} is told as grade 1, slot 2, modifier 300 and refine level 4.
        const std::string swordEvent = fmt::format("onWeaponProficiency(3031, 4294967295, {{{{1, 2}}, {{3, 4}}}}, 77, {})",
            perks ? "{{grade=1, modifierEnum=300, refineLevel=4, slot=2}, {grade=5, modifierEnum=65535, refineLevel=7, slot=6}}" : "{}");
        const std::string axeEvent = "onWeaponProficiency(3274, 10, {}, 1, {})";
        DispatchHarness& harness = speakInGame(profile);
        ServerMessageWriter server(profile);
        EXPECT_EQ(dispatchWhole(harness, server.weaponProficiency(sword).take()), Events{swordEvent});
        EXPECT_EQ(dispatchWhole(harness, server.weaponProficiencies({sword, axe}).take()), (Events{swordEvent, axeEvent}));
        // Unlike the catalog, a list has no closing event, so an empty one raises nothing at all.
        EXPECT_EQ(dispatchWhole(harness, server.weaponProficiencies({}).take()), Events{});
    }
}

// A catalog or a list cut short in its last entry raises nothing, not even
// for the entries before it.
TEST_F(ProficiencyAndWheelMessagesTest, aMessageCutShortRaisesNothing)
{
    const WeaponProficiency sword{.id = 3031, .amount = 5, .pairs = {{1, 2}}, .perks = {{1, 2, 300, 4}}, .value = 77};
    for (const GameProfile& profile : perkProfiles()) {
        ServerMessageWriter server(profile);
        // The messages are written in full first and cut later, so each lacks exactly its final
        // byte and everything before it is well formed.
        const std::vector<std::pair<const char*, std::string>> messages = {
            {"catalog", server.weaponProficiencyCatalog({{1, 2, 3, "Sword"}, {4, 5, 6, "Axe"}}).take()},
            {"proficiencies", server.weaponProficiencies({sword, sword}).take()},
            {"proficiency", server.weaponProficiency(sword).take()},
            {"wheel without data", server.destinyWheel({.presence = 0}).take()},
            {"wheel", server.destinyWheel({.revealedGems = {{.quality = 3}}, .supremeGrades = {{1, 2}}}).take()},
        };
        for (const auto& [name, message] : messages) {
            SCOPED_TRACE(fmt::format("{}: {}", profileName(profile), name));
            DispatchHarness& harness = speakInGame(profile);
            const DispatchOutcome outcome = harness.dispatch(message.substr(0, message.size() - 1));
            // This holds only while the reader takes in a whole message before it calls scripts.
            // Raising an event per entry while reading would let the first of the two swords
            // through.
            EXPECT_EQ(outcome.events, Events{});
            // An assertion rather than an expectation, because the next line indexes the log and
            // must not run when it is empty.
            ASSERT_EQ(outcome.log.size(), 1U);
            EXPECT_NE(outcome.log[0].find("InputMessage eof reached"), std::string::npos) << outcome.log[0];
        }
    }
}

// The reshape is chosen only with at least 14 bytes ahead, the fifth of
// them 3 (its entry count); else the paperdoll's detach (seven bytes) is.
// The buffers go without a sentinel, which would count among the bytes
// ahead; the offsets of the opcodes read show where each message ended. An
// unknown creature's detach logs, which tells the detach apart.
TEST_F(ProficiencyAndWheelMessagesTest, theBytesAheadTellTheTwoFormsOf0x3DApart)
{
    struct Case
    {
        const char* name;
        std::string buffer;
        Events events;
        // Each opcode read with its offset in the buffer. A second opcode at 8 means that the
        // first message took its opcode and seven bytes, as the detach does.
        std::vector<std::pair<int, int>> opcodes;
        // A part of each line logged.
        Lines log;
    };
    const GameProfile& profile = GameProfiles::named("latest");
    ServerMessageWriter server(profile);
    const std::string unknownCreature = fmt::format("could not get creature with id {}", kUnknownCreature);
    // A detach has seven bytes after its opcode: the id's four, the slot and a word. A map shader
    // named "abc" adds six, its opcode, a length word and three letters, which makes 13; "abcd"
    // makes 14. In the last row the bytes 99 00, 00, 40, 03 are read as id 153, 0, 64 and three
    // entries. Those are 02 01 3D, 98 00 00 and 40 00 09, that is {258, 61}, {152, 0} and {64, 9},
    // which leaves one zero byte at offset 15.
    const Case rows[] = {
        {"13 bytes ahead, the fifth 3: the detach", server.detachPaperdoll(kUnknownCreature, 3, 0x0102).mapShader("abc").take(), {},
            {{0x3D, 0}, {0x37, 8}}, {unknownCreature}},
        {"14 bytes ahead, the fifth 3: the reshape", server.weaponProficiencyReshape(700, 1, 2, {{10, 1}, {20, 2}, {65535, 255}}).take(),
            {"onWeaponProficiencyReshape(700, 1, 2, {{10, 1}, {20, 2}, {65535, 255}})"}, {{0x3D, 0}}, {}},
        {"14 bytes ahead, the fifth 2: the detach", server.detachPaperdoll(kUnknownCreature, 2, 0x0102).mapShader("abcd").take(), {},
            {{0x3D, 0}, {0x37, 8}}, {unknownCreature}},
        // The detach's bytes and the next message's first eight make the
        // reshape; the last byte of the second detach is read as an opcode.
        {"a detach by slot 3 and a second detach: the reshape",
            server.detachPaperdoll(kUnknownCreature, 3, 0x0102).detachPaperdoll(0x40000098, 0, 9).take(),
            {"onWeaponProficiencyReshape(153, 0, 64, {{258, 61}, {152, 0}, {64, 9}})"}, {{0x3D, 0}, {0x00, 15}}, {"Unhandled opcode 0x00"}},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(profile);
        const DispatchOutcome outcome = harness.dispatch(row.buffer);
        EXPECT_EQ(outcome.events, row.events);
        EXPECT_EQ(outcome.opcodes, row.opcodes);
        // Equal sizes are asserted first, so the loop below can index both lists with one counter.
        ASSERT_EQ(outcome.log.size(), row.log.size());
        for (size_t line = 0; line < row.log.size(); ++line)
            EXPECT_NE(outcome.log[line].find(row.log[line]), std::string::npos) << outcome.log[line];
    }
}

// The dispatcher hands the reshape parser three entries only; called with
// other counts it refuses them rather than leave their bytes.
TEST_F(ProficiencyAndWheelMessagesTest, theReshapeRefusesCountsOtherThanOneToThreeAndShortEntries)
{
    struct Case
    {
        const char* name;
        uint8_t count;
        // The bytes after the count.
        size_t entryBytes;
        const char* error;
    };
    // An entry takes three bytes. Four entries come with all their 12 bytes, so it is the count
    // that gets them refused, while two entries need six bytes and find five. The null error marks
    // the row that must be read.
    const Case rows[] = {
        {"no entry", 0, 9, "unknown weapon proficiency reshape entry count: 0"},
        {"four entries", 4, 12, "unknown weapon proficiency reshape entry count: 4"},
        {"two entries in five bytes", 2, 5, "unknown weapon proficiency reshape of 2 entries in 5 bytes"},
        {"one entry", 1, 3, nullptr},
    };
    DispatchHarness& harness = speakInGame(GameProfiles::named("latest"));
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        InputMessage message;
        // The length of 4 is given because the second byte is zero and would otherwise end the
        // string. The bytes are the id 2A 00, which is 42, two single bytes, the count, and then
        // filler for the entries.
        message.setBuffer(std::string("\x2A\x00\x01\x02", 4) + static_cast<char>(row.count) + std::string(row.entryBytes, '\x05'));
        // Reading has to begin at the buffer's first byte, so that the parser takes 2A 00 as its
        // first word.
        message.setReadPos(message.getHeaderPos());
        if (!row.error) {
            ProficiencyAndWheelMessages::parseWeaponProficiencyReshape(*harness.protocol(), message);
            // The end of the message shows that the single entry used up its three bytes and left
            // nothing behind.
            EXPECT_TRUE(message.eof());
            continue;
        }
        // The parser is called without the dispatcher, so its exception arrives here and the whole
        // text can be compared. The failure inside the block reports a parser that returned
        // normally.
        try {
            ProficiencyAndWheelMessages::parseWeaponProficiencyReshape(*harness.protocol(), message);
            ADD_FAILURE() << "not refused";
        } catch (const stdext::exception& error) {
            EXPECT_STREQ(error.what(), row.error);
        }
    }
}

// The text scripts are expected to get for slots numbered 1 to 36, as "{1, 2, ..., 36}". The
// wheels in these tests number their slots the same way, so the two must change together.
std::string wheelSlots()
{
    std::vector<int> slots(36);
    std::iota(slots.begin(), slots.end(), 1);
    return fmt::format("{{{}}}", fmt::join(slots, ", "));
}

DestinyWheel fullWheel()
{
    // The second word is at the 16-bit maximum, and the other numbers all differ, so swapped
    // fields would show in the event.
    DestinyWheel wheel{.presence = 1, .firstByte = 2, .secondByte = 3, .firstWord = 400, .secondWord = 65535};
    std::iota(wheel.slots.begin(), wheel.slots.end(), uint16_t{1});
    wheel.promotionScrolls = {11, 12};
    wheel.activeGems = {21};
    // Every gem names all its bonuses; the writer leaves off those its
    // quality lacks, which the reader gives as 0.
    for (uint8_t quality = 0; quality <= 3; ++quality)
        wheel.revealedGems.push_back({500, 1, 2, quality, 4, 8, 9});
    // Key 10 twice: the second grade stays.
    wheel.basicGrades = {{10, 5}, {20, 6}, {10, 7}};
    wheel.supremeGrades = {{3, 1}};
    return wheel;
}

TEST_F(ProficiencyAndWheelMessagesTest, theWheelGivesThirteenArgumentsInBothForms)
{
    // Each gem was written as 500, 1, 2, quality, 4, 8, 9. The regular bonus 8 appears from
    // quality 1 and the supreme bonus 9 from quality 2; below that scripts get 0 rather than a
    // missing key.
    const std::string gems = "{{gemDomain=2, gemID=500, gemType=0, lesserBonus=4, locked=1, regularBonus=0, supremeBonus=0}, "
                             "{gemDomain=2, gemID=500, gemType=1, lesserBonus=4, locked=1, regularBonus=8, supremeBonus=0}, "
                             "{gemDomain=2, gemID=500, gemType=2, lesserBonus=4, locked=1, regularBonus=8, supremeBonus=9}, "
                             "{gemDomain=2, gemID=500, gemType=3, lesserBonus=4, locked=1, regularBonus=8, supremeBonus=9}}";
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speakInGame(profile);
        ServerMessageWriter server(profile);
        const std::string empty = server.destinyWheel({.presence = 0}).take();
        // The opcode, the player's id in four bytes and the presence byte, with nothing after
        // them. The id 268435457 is 0x10000001.
        EXPECT_EQ(empty.size(), 6U);
        // Scripts get as many arguments as for a full wheel, with zeros and empty tables, so one
        // handler can take both forms.
        EXPECT_EQ(dispatchWhole(harness, empty), Events{"onDestinyWheel(268435457, 0, 0, 0, 0, 0, {}, {}, {}, {}, {}, {}, 0)"});
        EXPECT_EQ(dispatchWhole(harness, server.destinyWheel(fullWheel()).take()),
            Events{fmt::format("onDestinyWheel(268435457, 1, 2, 3, 400, 65535, {}, {{11, 12}}, {{21}}, {}, {{10=7, 20=6}}, {{3=1}}, 0)",
                wheelSlots(), gems)});
        // A presence of 2 shows that a nonzero value other than 1 also means that data follows,
        // and that it reaches scripts unchanged. The slots are sent even when all the lists are
        // empty.
        DestinyWheel bare{.presence = 2};
        std::iota(bare.slots.begin(), bare.slots.end(), uint16_t{1});
        EXPECT_EQ(dispatchWhole(harness, server.destinyWheel(bare).take()),
            Events{fmt::format("onDestinyWheel(268435457, 2, 0, 0, 0, 0, {}, {{}}, {{}}, {{}}, {{}}, {{}}, 0)", wheelSlots())});
    }
}

// Each count at its limit is read; one more is refused as soon as it is
// read, as is a gem quality past 3. A gem takes 6, 7 or 8 bytes by quality.
TEST_F(ProficiencyAndWheelMessagesTest, theWheelHoldsItsCountsToTheirLimits)
{
    struct Case
    {
        const char* name;
        // Changes one thing in a default wheel, so a refusal can come only from the count or
        // quality that the row names.
        std::function<void(DestinyWheel&)> adjust;
        // Null when it is read.
        const char* error;
    };
    // The inner function copies the count and the quality, because it runs after the outer call
    // has returned.
    const auto gems = [](size_t count, uint8_t quality = 0) {
        return [count, quality](DestinyWheel& wheel) { wheel.revealedGems.assign(count, {.id = 7, .quality = quality}); };
    };
    // The keys run from 0 to count - 1 and are all different, so no grade replaces another. The
    // largest count used is 47, well within a byte.
    const auto grades = [](size_t count) {
        std::vector<std::pair<uint8_t, uint8_t>> pairs;
        for (size_t key = 0; key < count; ++key)
            pairs.emplace_back(static_cast<uint8_t>(key), 1);
        return pairs;
    };
    const Case rows[] = {
        {"5 promotion scrolls", [](DestinyWheel& wheel) { wheel.promotionScrolls.assign(5, 1); }, nullptr},
        {"6 promotion scrolls", [](DestinyWheel& wheel) { wheel.promotionScrolls.assign(6, 1); },
            "invalid wheel promotion scroll count: 6"},
        {"4 active gems", [](DestinyWheel& wheel) { wheel.activeGems.assign(4, 1); }, nullptr},
        {"5 active gems", [](DestinyWheel& wheel) { wheel.activeGems.assign(5, 1); }, "invalid active wheel gem count: 5"},
        {"225 revealed gems", gems(225), nullptr},
        {"226 revealed gems", gems(226), "invalid revealed wheel gem count: 226"},
        {"a gem of quality 4", gems(1, 4), "invalid wheel gem quality: 4"},
        {"46 basic grades", [&](DestinyWheel& wheel) { wheel.basicGrades = grades(46); }, nullptr},
        {"47 basic grades", [&](DestinyWheel& wheel) { wheel.basicGrades = grades(47); }, "invalid basic wheel grade count: 47"},
        {"23 supreme grades", [&](DestinyWheel& wheel) { wheel.supremeGrades = grades(23); }, nullptr},
        {"24 supreme grades", [&](DestinyWheel& wheel) { wheel.supremeGrades = grades(24); }, "invalid supreme wheel grade count: 24"},
    };
    const GameProfile& profile = GameProfiles::named("latest");
    ServerMessageWriter server(profile);
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(profile);
        // A default wheel has presence 1, which is why the accepted rows expect 1 as the event's
        // second argument.
        DestinyWheel wheel;
        row.adjust(wheel);
        const std::string message = server.destinyWheel(wheel).take();
        if (row.error) {
            expectRefused(harness, message, row.error);
            continue;
        }
        const Events events = dispatchWhole(harness, message);
        ASSERT_EQ(events.size(), 1U);
        // Searching backwards from position 0 can match only at the start, so this checks the
        // event's beginning and leaves its long lists aside.
        EXPECT_EQ(events[0].rfind("onDestinyWheel(268435457, 1, ", 0), 0U) << events[0];
    }
    // The empty lists, then one gem of each quality.
    const size_t bare = server.destinyWheel({}).take().size();
    // The id's word, the lock, the domain, the quality and the lesser bonus make 6 bytes. Quality
    // 1 adds the regular bonus and quality 2 the supreme one, and quality 3 adds no more. Only the
    // first pair spells out its type, which the others take over.
    for (const auto& [quality, size] : {std::pair<uint8_t, size_t>{0, 6}, {1, 7}, {2, 8}, {3, 8}}) {
        SCOPED_TRACE(fmt::format("quality {}", quality));
        EXPECT_EQ(server.destinyWheel({.revealedGems = {{.quality = quality}}}).take().size(), bare + size);
    }
}

} // namespace
} // namespace proficiencywheeltest
