// What creatures say, the channels and the server's text messages: the
// callbacks with the client's modes, the numbers some texts put on the map,
// and the stream kept in step, across the profiles.

#include "servermessagetest.h"

#include <client/map/map.h>
#include <client/things/animatedtext.h>
#include <framework/core/color.h>
#include <framework/events/eventdispatcher.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace talkmessagestest {
namespace {

using Events = std::vector<std::string>;
using Lines = std::vector<std::string>;

// A number as the tests compare it: its text, its colour and its square.
std::string number(const std::string& text, const Color& colour, const Position& position)
{
    // Gives one string to compare, so a wrong text, colour or square shows up in the same failure.
    // Each colour channel is two hex digits: a pure red 15 starts with "15 ff0000 at ".
    return fmt::format("{} {:02x}{:02x}{:02x} at {}", text, colour.r(), colour.g(), colour.b(), position.toString());
}

// Shorthand for a number on the square 100, 100, 7, where the rows that set no position of their
// own expect it. The palette index is turned into a colour the same way for each of them.
std::string number(const std::string& text, int paletteIndex)
{
    return number(text, Color::from8bit(paletteIndex), Position(100, 100, 7));
}

// Fixture for messages that end in callbacks, in map texts or in both. expectRead checks the
// callbacks and the length read, while numbersOnTheMap is a separate check that the text message
// tests make afterwards.
class TalkMessagesTest : public ServerMessageTest
{
protected:
    void SetUp() override
    {
        ServerMessageTest::SetUp();
        // The dispatcher is global and outlives each test, so it is initialised once per process,
        // while the map is set up again for every test.
        static std::once_flag ready;
        std::call_once(ready, [] { g_foregroundMapDispatcher.init(); });
        g_map.init();
    }

    void TearDown() override
    {
        // The order matters: texts go first, then the map work still queued is run, and only then
        // is the map cleaned, so that no queued work is left to run against the next test's map.
        g_map.cleanTexts();
        g_foregroundMapDispatcher.poll();
        g_map.clean();
        ServerMessageTest::TearDown();
    }

    // The numbers the messages put on the map so far, oldest first.
    static std::vector<std::string> numbersOnTheMap()
    {
        // Runs the queued map work before looking, as a number raised by a message may still be
        // waiting in the dispatcher. This also lets a test claim that no number was added.
        g_foregroundMapDispatcher.poll();
        std::vector<std::string> shown;
        // Reading does not remove the texts. A test that sends several messages calls cleanTexts
        // between them, or the numbers of one row would be counted in the next.
        for (const AnimatedTextPtr& text : g_map.getTexts().getAnimatedTexts())
            shown.push_back(number(text->getText(), text->getColor(), text->getPosition()));
        return shown;
    }

    // Each message after the next: its callbacks, and the sentinel read
    // right where it ends.
    void expectRead(const GameProfile& profile, const std::string& message, const Events& events)
    {
        DispatchHarness& harness = speakInGame(profile);
        const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.events, events);
        // Exact in both directions: a field read too few or too many moves the point where the
        // sentinel is found, even if the callback looks right.
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        // An empty log is part of the expectation, so a message that is read in full but logs
        // something still fails.
        EXPECT_EQ(outcome.log, Lines{});
    }
};

// One talk and the callback it must raise, written as a Lua call: name, level, mode, text, channel
// id and square. Fields a row leaves out take the writer's defaults, which is why "Aldric",
// "hello" and the square 100, 100, 7 appear in events whose rows never set them.
struct TalkCase
{
    const char* name;
    ServerMessageWriter::Talk talk;
    const char* event;
    // Features added on top of each profile. The default lets a row without extras end at its
    // event.
    std::vector<Zmb::GameFeature> features = {};
};

// The statement id and level by features 45 and 46 (with the byte after
// the name that a statement id brings from 1281), the fields of each kind
// of mode, and the name as feature 22 shows it.
TEST_F(TalkMessagesTest, aTalkReadsTheFieldsOfItsFeaturesVersionAndMode)
{
    using F = Zmb::GameFeature;
    // The modes fall into three groups here: 1 and 51 bring a square, 7 and 13 a channel id, and 4
    // and 47 raise neither. Channel 513 has two different bytes, 01 and 02, so reading them in the
    // wrong order would give 258.
    const TalkCase rows[] = {
        {"45 and 46 off: the name first, level 0; mode 1 at a square", {.mode = 1, .position = {101, 102, 6}, .text = "hi"},
            R"(onTalk("Aldric", 0, 1, "hi", 0, {x=101, y=102, z=6}))"},
        {"statement id 7 and a level", {.statementId = 7, .level = 312, .mode = 1},
            R"(onTalk("Aldric", 312, 1, "hello", 0, {x=100, y=100, z=7}))", {F::GameMessageStatements, F::GameMessageLevel}},
        {"statement id 0: no byte after the name", {.statementId = 0, .level = 9, .mode = 1},
            R"(onTalk("Aldric", 9, 1, "hello", 0, {x=100, y=100, z=7}))", {F::GameMessageStatements, F::GameMessageLevel}},
        {"mode 7 in a channel, no square", {.mode = 7, .channelId = 513, .text = "trade"}, R"(onTalk("Aldric", 0, 7, "trade", 513, nil))"},
        {"mode 13 in a channel", {.mode = 13, .channelId = 9}, R"(onTalk("Aldric", 0, 13, "hello", 9, nil))"},
        {"mode 4 carries nothing", {.mode = 4, .text = ""}, R"(onTalk("Aldric", 0, 4, "", 0, nil))"},
        {"mode 47 drops a value", {.mode = 47}, R"(onTalk("Aldric", 0, 47, "hello", 0, nil))"},
        {"mode 51 at a square", {.mode = 51}, R"(onTalk("Aldric", 0, 51, "hello", 0, {x=100, y=100, z=7}))"},
        {"feature 22 capitalises the name", {.name = "old brenna", .mode = 4}, R"(onTalk("Old Brenna", 0, 4, "hello", 0, nil))",
            {F::GameFormatCreatureName}},
    };
    for (const GameProfile& named : GameProfiles::all()) {
        for (const TalkCase& row : rows) {
            // A fresh copy for each row, so features added for one row do not reach the next.
            GameProfile profile = named;
            for (const Zmb::GameFeature feature : row.features)
                profile = profile.with(feature);
            ServerMessageWriter server(profile);
            // Not every version has every mode. A row whose mode the profile lacks is skipped, not
            // failed.
            if (!server.hasMode(row.talk.mode))
                continue;
            SCOPED_TRACE(fmt::format("{}: {}", profile.name, row.name));
            expectRead(profile, server.talk(row.talk).take(), {row.event});
        }
    }
}

// Refused whole, with the byte as received: 15 (below 900 it shares its
// byte with 14, which reads as 14, so the old profile refuses 16), and a
// byte that no mode has.
TEST_F(TalkMessagesTest, aTalkOfARefusedModeRaisesNothingAndNamesTheByteReceived)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        ServerMessageWriter server(profile);
        const uint8_t refusedMode = profile.protocolVersion < 900 ? 16 : 15;
        // The dereference relies on the refused mode having a byte at this version. The braces on
        // 200 keep both list elements uint8_t, which the deduced list type needs.
        for (const uint8_t byte : {*ServerMessageWriter::serverModeByte(profile.protocolVersion, refusedMode), uint8_t{200}}) {
            SCOPED_TRACE(fmt::format("{}: byte {}", profile.name, byte));
            DispatchHarness& harness = speakInGame(profile);
            // serverByte puts a raw byte in the mode's place, so a byte that belongs to no mode
            // can be sent too.
            const DispatchOutcome outcome = harness.dispatchWithSentinel(server.talk({.serverByte = byte}).take());
            EXPECT_EQ(outcome.events, Events{});
            // -1 marks a message that was not read through to the sentinel, in contrast to the
            // length that expectRead asks for.
            EXPECT_EQ(outcome.consumed, -1);
            // An assertion rather than an expectation, because the next check indexes the first
            // log line.
            ASSERT_EQ(outcome.log.size(), 1U);
            // The newline in the pattern closes the number: without it, a search for mode 20 would
            // also match a line about mode 200.
            EXPECT_NE(outcome.log[0].find(fmt::format("ProtocolGame::parseTalk: unknown message mode {}\n", byte)), std::string::npos)
                << outcome.log[0];
        }
    }
}

TEST_F(TalkMessagesTest, theChannelMessagesRaiseWhatTheyCarry)
{
    struct Case
    {
        const char* name;
        // Writes the row's message into the writer it is given, so one table can hold messages of
        // different kinds.
        std::function<void(ServerMessageWriter&)> write;
        const char* event;
        std::vector<Zmb::GameFeature> features = {};
    };
    using F = Zmb::GameFeature;
    // The rows include the edges of the fields: id 65535 is the largest in 16 bits, and a name of
    // 300 characters needs both bytes of its length. With feature 22 a private channel's name is
    // capitalised, but that of a channel event is not.
    const Case rows[] = {
        {"an empty channel list", [](auto& w) { w.channelList({}); }, "onChannelList({})"},
        {"a channel list in message order",
            [](auto& w) {
                w.channelList({{7, "Trade"}, {0, "Guild"}, {65535, ""}});
            },
            R"(onChannelList({{7, "Trade"}, {0, "Guild"}, {65535, ""}}))"},
        {"an opened channel", [](auto& w) { w.openChannel(7, "Trade"); }, R"(onOpenChannel(7, "Trade"))"},
        {"an opened channel with empty lists", [](auto& w) { w.openChannel(7, "Trade"); }, R"(onOpenChannel(7, "Trade"))",
            {F::GameChannelPlayerList}},
        {"an opened channel with its lists dropped",
            [](auto& w) {
                w.openChannel(7, "Trade", {"Aldric", "Brenna", ""}, {std::string(300, 'x')});
            },
            R"(onOpenChannel(7, "Trade"))", {F::GameChannelPlayerList}},
        {"a private channel", [](auto& w) { w.openPrivateChannel("old brenna"); }, R"(onOpenPrivateChannel("old brenna"))"},
        {"a private channel with feature 22", [](auto& w) { w.openPrivateChannel("old brenna"); }, R"(onOpenPrivateChannel("Old Brenna"))",
            {F::GameFormatCreatureName}},
        {"a channel event, the name as received", [](auto& w) { w.channelEvent(7, "old brenna", 3); },
            R"(onChannelEvent(7, "old brenna", 3))", {F::GameFormatCreatureName}},
    };
    for (const GameProfile& named : GameProfiles::all()) {
        for (const Case& row : rows) {
            SCOPED_TRACE(fmt::format("{}: {}", named.name, row.name));
            GameProfile profile = named;
            for (const Zmb::GameFeature feature : row.features)
                profile = profile.with(feature);
            // Built only after the features are added, since the writer and the reader must work
            // from the same profile to agree on the layout.
            ServerMessageWriter server(profile);
            row.write(server);
            expectRead(profile, server.take(), {row.event});
        }
    }
}

struct TextCase
{
    const char* name;
    ServerMessageWriter::TextMessage message;
    const char* event;
    // The numbers expected on the map, oldest first. An empty list is a check as well: the message
    // must add none.
    std::vector<std::string> numbers;
};

// The modes with values put their numbers on the map, in decimal, in the
// pair's colour, value 1 first; the two-value modes skip a 0. The modes
// without values put none.
TEST_F(TalkMessagesTest, aTextMessageReadsItsModesFieldsAndPutsItsNumbersOnTheMap)
{
    // In the first row value 1 is 0 and is skipped, so only 15 appears, in colour 30; mode 26 has
    // a single value and shows its 0. The 4294967295 of mode 21 is the largest 32-bit value and
    // would come out as -1 if it were read as signed.
    const TextCase rows[] = {
        {"mode 22: value 1 is 0, value 2 is 15",
            {.mode = 22, .value = 0, .colour = 180, .secondValue = 15, .secondColour = 30, .text = "You gain 15 hitpoints."},
            R"(onTextMessage(22, "You gain 15 hitpoints."))", {number("15", 30)}},
        {"mode 21: both values, the first first", {.mode = 21, .value = 4294967295, .colour = 5, .secondValue = 9, .secondColour = 30},
            R"(onTextMessage(21, "You see a rat."))", {number("4294967295", 5), number("9", 30)}},
        {"mode 25: no values, no numbers", {.mode = 25, .colour = 5, .secondColour = 30}, R"(onTextMessage(25, "You see a rat."))", {}},
        {"mode 26: a value of 0 shows", {.mode = 26, .position = {99, 98, 7}, .value = 0, .colour = 215},
            R"(onTextMessage(26, "You see a rat."))", {number("0", Color::from8bit(215), Position(99, 98, 7))}},
        {"mode 41: one value", {.mode = 41, .value = 70000, .colour = 1}, R"(onTextMessage(41, "You see a rat."))", {number("70000", 1)}},
        {"mode 27: one wide value", {.mode = 27, .value = 12, .colour = 2}, R"(onTextMessage(27, "You see a rat."))", {number("12", 2)}},
        {"mode 6: a channel id, dropped", {.mode = 6, .channelId = 7, .text = "In the channel."}, R"(onTextMessage(6, "In the channel."))",
            {}},
        {"mode 17: the text alone", {.mode = 17, .text = "Welcome."}, R"(onTextMessage(17, "Welcome."))", {}},
    };
    for (const GameProfile& profile : GameProfiles::all()) {
        for (const TextCase& row : rows) {
            ServerMessageWriter server(profile);
            if (!server.hasMode(row.message.mode))
                continue;
            SCOPED_TRACE(fmt::format("{}: {}", profile.name, row.name));
            expectRead(profile, server.textMessage(row.message).take(), {row.event});
            EXPECT_EQ(numbersOnTheMap(), row.numbers);
            // expectRead leaves the map alone, so the row clears its own numbers before the next
            // one is compared.
            g_map.cleanTexts();
        }
    }
}

// Modes 24 and 27 carry a 64-bit value from client version 1332: only then
// can a number pass 2^32 - 1.
TEST_F(TalkMessagesTest, aWideValueIs64BitFromClientVersion1332)
{
    struct Case
    {
        uint16_t clientVersion;
        uint64_t value;
        const char* shown;
    };
    // Each value sits at the edge of its width: 4294967295 is the most that 32 bits hold, and
    // 4294967296 cut to 32 bits would show as 0.
    const Case rows[] = {{1331, 4294967295, "4294967295"}, {1332, 4294967296, "4294967296"}};
    for (const Case& row : rows) {
        SCOPED_TRACE(row.clientVersion);
        // A copy, so the named profile keeps its own version. Only the client version changes
        // between the two rows; the protocol version stays the same, which shows that the width
        // depends on the former.
        GameProfile profile = GameProfiles::named("1281");
        profile.clientVersion = row.clientVersion;
        ServerMessageWriter server(profile);
        expectRead(
            profile, server.textMessage({.mode = 24, .value = row.value, .colour = 7, .text = "x"}).take(), {R"(onTextMessage(24, "x"))"});
        EXPECT_EQ(numbersOnTheMap(), std::vector<std::string>{number(row.shown, 7)});
        g_map.cleanTexts();
    }
}

// An empty text is read once, whether the mode's fields hold it or it
// follows alone: the message after it is read as a message of its own.
TEST_F(TalkMessagesTest, anEmptyTextIsReadOnce)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        // One mode of each shape: 17 has the text alone, 6 has a channel id before it and 23 has
        // values before it.
        for (const uint8_t mode : {uint8_t{17}, uint8_t{6}, uint8_t{23}}) {
            ServerMessageWriter server(profile);
            if (!server.hasMode(mode))
                continue;
            SCOPED_TRACE(fmt::format("{}: mode {}", profile.name, mode));
            const std::string text = server.textMessage({.mode = mode, .value = 3, .text = ""}).take();
            // The writer is used again: take hands over the bytes written so far and starts empty,
            // so this string holds the second message only.
            const std::string next = server.channelEvent(1, "next", 2).take();
            DispatchHarness& harness = speakInGame(profile);
            const DispatchOutcome outcome = harness.dispatchWithSentinel(text + next);
            // The outer parentheses keep the macro from splitting its argument at the commas
            // inside the braces.
            EXPECT_EQ(outcome.events, (Events{fmt::format(R"(onTextMessage({}, ""))", mode), R"(onChannelEvent(1, "next", 2))"}));
            const int end = static_cast<int>(text.size() + next.size());
            // Each opcode is paired with the offset where it was read. If the empty text were read
            // twice, the second read would take bytes of the next message, and 0xF3 would not be
            // found right at the end of the first.
            EXPECT_EQ(outcome.opcodes,
                (std::vector<std::pair<int, int>>{{0xB4, 0}, {0xF3, static_cast<int>(text.size())}, {DispatchHarness::kSentinel, end}}));
            EXPECT_EQ(outcome.log, Lines{});
            // The value 3 is passed for all three modes, but only mode 23 carries it, in the
            // default colour 0.
            EXPECT_EQ(numbersOnTheMap(), mode == 23 ? std::vector<std::string>{number("3", 0)} : std::vector<std::string>{});
            g_map.cleanTexts();
        }
    }
}

// A message cut after its values raises nothing and leaves nothing on the
// map; a mode byte without a mode is refused with the byte received.
TEST_F(TalkMessagesTest, aCutOrRefusedTextMessageRaisesNothingAndAddsNoNumber)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        // The cut message is built from mode 22, so a profile without that mode is left out of
        // both rows.
        if (!ServerMessageWriter(profile).hasMode(22))
            continue;
        SCOPED_TRACE(profile.name);
        ServerMessageWriter server(profile);
        std::string cut = server.textMessage({.mode = 22, .value = 5, .colour = 1, .secondValue = 6, .secondColour = 2}).take();
        // Removes the text and its two-byte length: "You see a rat." has 14 characters, so 16
        // bytes go and both values stay. The literal must match the writer's default text, which
        // this message uses, or the cut would fall elsewhere.
        cut.resize(cut.size() - std::string_view("You see a rat.").size() - 2);
        struct Case
        {
            std::string message;
            const char* error;
        };
        // The cut row has its values 5 and 6 complete when the text runs out, so it shows that
        // numbers may go on the map only once the whole message has been read.
        const Case rows[] = {
            {cut, "InputMessage eof reached"},
            {server.textMessage({.serverByte = 200}).take(), "ProtocolGame::parseTextMessage: unknown message mode 200\n"},
        };
        for (const Case& row : rows) {
            DispatchHarness& harness = speakInGame(profile);
            const DispatchOutcome outcome = harness.dispatchWithSentinel(row.message);
            EXPECT_EQ(outcome.events, Events{});
            EXPECT_EQ(outcome.consumed, -1);
            ASSERT_EQ(outcome.log.size(), 1U);
            EXPECT_NE(outcome.log[0].find(row.error), std::string::npos) << outcome.log[0];
            // Needs no cleanTexts afterwards, as nothing may be there. The poll inside the helper
            // also brings out a number that was only queued.
            EXPECT_EQ(numbersOnTheMap(), std::vector<std::string>{});
        }
    }
}

} // namespace
} // namespace talkmessagestest
