// The dispatcher's walk through a buffer: the order of its messages, the
// unhandled opcodes, the handler of failed parses and its packet log, the
// game start, the scripts' "onOpcode" and the table of parsers itself.

#include "freshzonereports.h"
#include "servermessagetest.h"

#include <client/protocol/messagedispatcher.h>
#include <client/protocol/opcodetable.h>
#include <client/protocol/packetlog.h>
#include <framework/core/stats.h>
#include <framework/core/time.h>
#include <framework/net/inputmessage.h>
#include <framework/net/messagelimits.h>
#include <framework/resources/resourcemanager.h>
#include <support/logcapture.h>
#include <support/scopedenvironment.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using MessageDispatcherTest = ServerMessageTest;
using Events = std::vector<std::string>;
using Lines = std::vector<std::string>;

// The bytes 00 01 02 ... of the given count.
std::string countingBytes(int count)
{
    std::string bytes;
    // The cast keeps the low byte, so the values start over after FF: a count of 300 gives 00 to
    // FF and then 00 to 2B.
    for (int i = 0; i < count; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

// "{:02X} " for each byte.
std::string hexText(std::string_view bytes)
{
    std::string text;
    // Formatted through uint8_t, since a plain char may be signed: the byte AB would then print as
    // a negative number instead of its two digits.
    for (const char byte : bytes)
        text += fmt::format("{:02X} ", static_cast<uint8_t>(byte));
    return text;
}

// A previous opcode of -1 stands for none and prints as "0x-1 (-1)", as the two digit format
// leaves the minus sign in. With nothing ahead the line ends right after "next bytes: ".
std::string unhandledLine(uint16_t version, int opcode, int unread, int previous, std::string_view ahead)
{
    return fmt::format("WARNING: [{}] Unhandled opcode 0x{:02X} ({}) with {} unread bytes; previous opcode: 0x{:02X} ({}); next bytes: {}",
        version, opcode, opcode, unread, previous, previous, hexText(ahead));
}

TEST_F(MessageDispatcherTest, readsTheMessagesOfABufferInTurnEachAfterTheOneBefore)
{
    DispatchHarness& harness = speak("1098");
    const std::string buffer = writer("1098").u8(0x14).string("first").u8(0x15).string("second").u8(0x0C).u8(0xAB).take();
    const DispatchOutcome outcome = harness.dispatch(buffer);
    EXPECT_EQ(outcome.events, (Events{R"(onLoginError("first"))", R"(onLoginAdvice("second"))"}));
    // Each pair is an opcode and the offset where its message starts. The first message takes one
    // opcode byte, two of string length and five of text, so the second starts at 8; that one
    // takes 1 + 2 + 6 bytes, so the third starts at 17.
    EXPECT_EQ(outcome.opcodes, (std::vector<std::pair<int, int>>{{0x14, 0}, {0x15, 8}, {0x0C, 17}}));
    EXPECT_EQ(outcome.log, Lines{unhandledLine(1098, 0x0C, 1, 0x15, "\xAB")}) << "the third sees the second as the one before";
}

// Unhandled opcodes show at most 32 of the bytes ahead and end the buffer:
// the valid messages in what they skip are never read.
TEST_F(MessageDispatcherTest, anUnhandledOpcodeIsLoggedWithItsNext32BytesAndEndsTheBuffer)
{
    // The field following is the exact number of bytes put after the opcode, and so also the
    // unread count that the warning must show.
    struct Case
    {
        const char* name;
        uint8_t opcode;
        int following;
    };
    const Case rows[] = {
        {"0x0C, without a parser", 0x0C, 40},
        {"0xFF, above the table", 0xFF, 40},
        {"0x09, below the table", 0x09, 40},
        {"0x00", 0x00, 40},
        {"0xF7, the last without a parser", 0xF7, 3},
        {"nothing after it", 0x0C, 0},
    };
    for (const GameProfile& profile : GameProfiles::all()) {
        DispatchHarness& harness = speakInGame(profile);
        for (const Case& row : rows) {
            SCOPED_TRACE(fmt::format("{}, {}", profile.name, row.name));
            // The bytes that follow hold a login error, which is never raised.
            std::string after = ServerMessageWriter(profile).u8(0x14).string("skipped").take() + countingBytes(row.following);
            // The login error takes 10 bytes, so a row of 40 keeps it whole with 30 counted bytes
            // behind it, a row of 3 keeps only its start, and a row of 0 keeps nothing.
            after.resize(row.following);
            const DispatchOutcome outcome = harness.dispatch(std::string(1, static_cast<char>(row.opcode)) + after);
            EXPECT_EQ(outcome.events, Events{});
            // The previous opcode is -1 because every dispatch begins anew, although the harness
            // has already read other buffers under this profile. The substr call shortens itself
            // when fewer than 32 bytes follow.
            EXPECT_EQ(outcome.log,
                Lines{unhandledLine(profile.clientVersion, row.opcode, row.following, -1, std::string_view(after).substr(0, 32))});
        }
    }
}

TEST_F(MessageDispatcherTest, aShortMessageEndsInOneErrorLineAndOneRecordAndTheNextBufferIsReadAsUsual)
{
    const GameProfile& profile = GameProfiles::named("1098");
    DispatchHarness& harness = speak(profile);
    // The login wait without its time byte, after a message read whole.
    const std::string buffer = writer("1098").u8(0x1A).u8(1).u8(0x16).string("wait").take();
    // The string "wait" still reads whole; the failure comes at the time byte after it. All 9
    // bytes are used up by then, which is why the error reports 0 unread and shows no next bytes.
    const DispatchOutcome failed = harness.dispatch(buffer);
    EXPECT_EQ(failed.events, Events{}) << "nothing raised for the message cut short";
    // Positions in the error count from the start of the message's storage, so the room reserved
    // for the header, which depends on the client version, comes on top of the bytes read.
    const int position = MessageLimits::headerReserveFor(profile.clientVersion) + static_cast<int>(buffer.size());
    EXPECT_EQ(failed.log,
        Lines{fmt::format("ERROR: ProtocolGame parse message exception (9 bytes, 0 unread at pos {}, last opcode: 0x16 (22), prev "
                          "opcode: 0x1A (26), protocol: 1098): InputMessage eof reached\nNext unread bytes: \n",
            position)});
    EXPECT_EQ(readReal("write/packet.log"),
        fmt::format("[EXCEPTION] 0 unread bytes at pos: {}, protocol: 1098, current: 0x16 (22), prev: 0x1A (26), error: InputMessage eof "
                    "reached\nBytes: \n",
            position));
    EXPECT_TRUE(g_game.canReportBugs()) << "what went before the failure stays";

    // The same harness and connection go on: a failed parse gives up the rest of its own buffer
    // and nothing more. The empty log also shows that the earlier error is not reported again.
    const DispatchOutcome next = harness.dispatch(writer("1098").u8(0x14).string("next").take());
    EXPECT_EQ(next.events, Events{R"(onLoginError("next"))"});
    EXPECT_EQ(next.log, Lines{});
}

// The error names the protocol version, not the client version, and shows
// at most 255 of the bytes ahead, in the log as in the record.
TEST_F(MessageDispatcherTest, theFailureShowsTheProtocolVersionAndAtMost255BytesAhead)
{
    GameProfile profile = GameProfiles::named("1281");
    // The two versions differ by one on purpose. The error text must show 1280, while the header
    // reserve in the expected position still follows the client version, 1281.
    profile.protocolVersion = 1280;
    DispatchHarness& harness = speak(profile);
    const std::string ahead = countingBytes(300);
    // A dropped block that claims more than there is.
    const DispatchOutcome outcome = harness.dispatch(ServerMessageWriter(profile).u8(0x63).u32(1000).raw(ahead).take());
    ASSERT_EQ(outcome.log.size(), 1U);
    // Of the 300 bytes ahead, those from 00 to FE are shown. The same text is expected in the log
    // line and in the packet log, so both are held to one limit.
    const std::string shown = hexText(std::string_view(ahead).substr(0, 255));
    EXPECT_EQ(outcome.log[0],
        fmt::format("ERROR: ProtocolGame parse message exception (305 bytes, 300 unread at pos {}, last opcode: "
                    "0x63 (99), prev opcode: 0x-1 (-1), protocol: 1280): a dropped block of 1000 bytes runs past "
                    "the message's end (300 unread)\nNext unread bytes: {}\n",
            MessageLimits::headerReserveFor(1281) + 5, shown));
    EXPECT_NE(readReal("write/packet.log")
                  .find(", protocol: 1280, current: 0x63 (99), prev: 0x-1 (-1), error: a dropped block of 1000 "
                        "bytes runs past the message's end (300 unread)\nBytes: " +
                      shown + "\n"),
        std::string::npos);
}

// Not only the parsers' own errors: whatever a parser throws ends the
// buffer in the handler, never the client.
TEST_F(MessageDispatcherTest, anyStandardErrorOfAParserEndsInTheHandler)
{
    speak("1098");
    OpcodeTable table;
    // Replaces one parser in a table of the test's own, leaving the program's shared table
    // untouched. The exception is a standard one that no protocol code would have to declare.
    table.set(0x1A, [](ProtocolGame&, InputMessage&) { throw std::out_of_range("invalid bitset position"); });
    const auto message = std::make_shared<InputMessage>();
    message->setBuffer("\x1A\x01\x14\x00\x00");
    // The header position is where the first opcode lies. The harness is bypassed here so that the
    // dispatcher can be given another table, so the test has to place the reader itself.
    message->setReadPos(message->getHeaderPos());
    const LogCapture log;
    MessageDispatcher(*m_harness->protocol(), table).parseMessage(message);
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_NE(
        log.lines()[0].find("last opcode: 0x1A (26), prev opcode: 0x-1 (-1), protocol: 1098): invalid bitset position"), std::string::npos);
}

// The log lies in the write directory, or without one in the process's
// current directory, and moves aside at its limit in either.
TEST_F(MessageDispatcherTest, thePacketLogMovesAsideWhenItWouldPassItsLimit)
{
    speak("1098");
    makeDir("current");
    const ScopedCurrentDir current(root() / "current");
    // Just over a third of the limit: two entries fit, a third would pass it. With a limit of 300
    // an entry has 101 bytes, two make 202 and three would make 303, so the third append first
    // moves the two aside.
    const std::string entry(PacketLog::kSizeLimit / 3 + 1, 'x');
    for (const std::string_view folder : {"write", "current"}) {
        SCOPED_TRACE(folder);
        // Taking the write directory away makes the second round fall back to the current
        // directory, which was set to its own folder above. Both rounds thus start without a log,
        // and the sizes count from zero in each.
        if (folder == "current")
            m_resources.restoreWriteDir("");
        for (int i = 0; i < 3; ++i)
            PacketLog::append(entry);
        const std::string file = std::string(folder) + "/packet.log";
        EXPECT_EQ(readReal(file), entry);
        // The moved file holds the first two entries whole, and the third begins the new file. No
        // entry is split between the files.
        EXPECT_EQ(readReal(file + ".1"), entry + entry);
        PacketLog::append(entry);
        EXPECT_EQ(readReal(file), entry + entry);
    }
}

// 0x53 at client versions 860 to 1199 with feature 121 is skipped whole and
// silently; elsewhere it is the item price list.
TEST_F(MessageDispatcherTest, thePriceListIsSkippedWholeOnlyFrom860To1199WithFeature121)
{
    struct Case
    {
        GameProfile profile;
        bool skipped;
    };
    // The rows stand on both sides of the upper bound, 1199 and 1200, and on the lower bound
    // itself, with one row inside the range that lacks the feature.
    const Case rows[] = {
        {{"1000 with 121", 1000, 1000, {Zmb::GameSkippedPriceList}}, true},
        {{"860 with 121", 860, 860, {Zmb::GameSkippedPriceList}}, true},
        {{"1199 with 121", 1199, 1199, {Zmb::GameSkippedPriceList}}, true},
        {{"1200 with 121", 1200, 1200, {Zmb::GameSkippedPriceList}}, false},
        {{"1000 without", 1000, 1000, {}}, false},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.profile.name);
        DispatchHarness& harness = speakInGame(row.profile);
        const DispatchOutcome outcome =
            harness.dispatch(ServerMessageWriter(row.profile).itemsPriceList({{.id = 102, .name = "x", .value = 20, .flag = 1}}).take());
        EXPECT_EQ(outcome.log, Lines{});
        if (row.skipped) {
            EXPECT_EQ(outcome.events, Events{});
            // One opcode recorded means that none of the list's own bytes was taken for the start
            // of another message.
            EXPECT_EQ(outcome.opcodes.size(), 1U) << "nothing after it is read";
        } else {
            EXPECT_EQ(outcome.events, Events{"onItemsPriceList({{102, \"x\", 20, 1}})"});
        }
    }
}

// While feature 35 is off, the first message above 50 starts the game, once
// a connection and before the script's hook sees that message.
TEST_F(MessageDispatcherTest, theFirstGameMessageStartsTheGameOnceUnlessTheLoginIsPending)
{
    const GameProfile pending = GameProfiles::named("1098").with(Zmb::GameLoginPending);
    // Pointers avoid copying the profiles. The changed one is a named local above because its
    // address has to stay valid throughout the loop.
    for (const GameProfile* profile : {&GameProfiles::named("1098"), &pending}) {
        const bool starts = !profile->has(Zmb::GameLoginPending);
        SCOPED_TRACE(starts ? "feature 35 off" : "feature 35 on");
        DispatchHarness& harness = speak(*profile);
        // The hook returns nothing, so the parsers still read every message. Recording whether the
        // game is online at that moment is what proves that the start comes before the hook and
        // not merely before the parser.
        harness.setScriptHook(
            "function(protocol, opcode) __dispatchRecord('hook ' .. opcode .. (g_game.isOnline() and ' online' or '')) end");
        ServerMessageWriter server(*profile);
        // A login error (0x14) and a ping reply (0x32 is 50) start nothing.
        server.u8(0x14).string("x").u8(0x32).u8(9).string("").u8(0x98).u32(1).u8(2).u8(0x9D).u32(3);
        const DispatchOutcome first = harness.dispatch(server.take());
        Events expected{"hook 20", R"(onLoginError("x"))", "hook 50"};
        if (starts) {
            // The order is part of the check: the message is sent first, then the script hears of
            // the start, and only then does the hook see opcode 152. Opcode 157 is above 50 as
            // well, yet starts nothing again.
            expected.insert(expected.end(), {"send A0 02 00 01 00", "onGameStart()", "hook 152 online", "hook 157 online"});
        } else {
            expected.insert(expected.end(), {"hook 152", "hook 157"});
        }
        EXPECT_EQ(first.events, expected);
        EXPECT_EQ(first.log, Lines{});
        EXPECT_EQ(harness.protocol()->isGameStarted(), starts);

        // The writer is empty after take(), so this buffer holds a single message. It goes over
        // the same connection, where a second start would show up as additional events.
        const DispatchOutcome second = harness.dispatch(server.u8(0x9D).u32(4).take());
        EXPECT_EQ(second.events, Events{starts ? "hook 157 online" : "hook 157"});
    }
}

// What the script's hook answers decides who read the message; the read
// position is the script's only when it says it read it.
TEST_F(MessageDispatcherTest, theScriptsHookReadsAMessageOnlyWhenItSaysSo)
{
    struct Case
    {
        const char* name;
        const char* hook;
        Events events;
        Lines log;
    };
    // In the first row the warning gives -1 as the previous opcode, because a message that the
    // script read does not count as one the parsers went through. In the others it is 0x14. The
    // last row shows that the final result decides: true followed by nil is not a yes.
    const Case rows[] = {
        {"true: the parser never runs, and the next opcode comes where the script stopped",
            "if opcode == 0x14 then __dispatchRecord('hook read ' .. message:getString()) return true end", {"hook read x"},
            {unhandledLine(1098, 0x0C, 2, -1, "\x01\x02")}},
        {"false after reading: the parser reads the message from its start", "if opcode == 0x14 then message:getU16() return false end",
            {R"(onLoginError("x"))"}, {unhandledLine(1098, 0x0C, 2, 0x14, "\x01\x02")}},
        {"nothing after reading", "if opcode == 0x14 then message:getU16() end", {R"(onLoginError("x"))"},
            {unhandledLine(1098, 0x0C, 2, 0x14, "\x01\x02")}},
        {"two results, the last nil", "if opcode == 0x14 then message:getU16() return true, nil end", {R"(onLoginError("x"))"},
            {unhandledLine(1098, 0x0C, 2, 0x14, "\x01\x02")}},
    };
    DispatchHarness& harness = speak("1098");
    // The bytes are 14 01 00 78 0C 01 02. The closing unhandled opcode makes the dispatcher report
    // where it stands: 2 unread bytes there mean that the first message was left at exactly its
    // end.
    const std::string buffer = writer("1098").u8(0x14).string("x").u8(0x0C).u8(1).u8(2).take();
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row supplies only the body; setting a hook replaces the one of the row before.
        harness.setScriptHook(std::string("function(protocol, opcode, message) ") + row.hook + " end");
        const DispatchOutcome outcome = harness.dispatch(buffer);
        EXPECT_EQ(outcome.events, row.events);
        EXPECT_EQ(outcome.log, row.log);
    }
}

TEST_F(MessageDispatcherTest, aHookThatFailsIsLoggedAndTheParserReadsTheMessage)
{
    DispatchHarness& harness = speak("1098");
    // The hook moves the read position by two bytes before it fails, so the login error can come
    // out right only if the dispatcher puts the position back after the failed call.
    harness.setScriptHook("function(protocol, opcode, message) message:getU16() error('hook broke') end");
    const DispatchOutcome outcome = harness.dispatch(writer("1098").u8(0x14).string("x").take());
    EXPECT_EQ(outcome.events, Events{R"(onLoginError("x"))"});
    ASSERT_EQ(outcome.log.size(), 1U);
    // Searching backwards from position 0 finds only a match at the very start, so this checks how
    // the line begins. The rest may hold a Lua traceback and is searched for the message alone.
    EXPECT_EQ(outcome.log[0].rfind("ERROR: protected lua call failed: LUA ERROR:\n", 0), 0U) << outcome.log[0];
    EXPECT_NE(outcome.log[0].find("hook broke"), std::string::npos);
    // A failed call must leave nothing on the Lua stack, neither its arguments nor the error
    // value, or each further failure would make the stack grow.
    EXPECT_EQ(g_lua.stackSize(), 0);
}

// Off the Lua thread scripts are not asked: the parsers still read every
// message, and what they keep natively is kept.
TEST_F(MessageDispatcherTest, offTheLuaThreadTheHookIsRefusedAndTheParsersRunAlone)
{
    DispatchHarness& harness = speak("1098");
    // This message is chosen because its effect is a native flag, which can be checked without any
    // script being called.
    const std::string buffer = writer("1098").u8(0x1A).u8(1).take();
    DispatchOutcome outcome;
    // The join comes before the outcome is read, so the two threads never touch it at the same
    // time.
    std::thread([&] { outcome = harness.dispatch(buffer); }).join();
    EXPECT_TRUE(g_game.canReportBugs());
    EXPECT_EQ(outcome.log, Lines{"WARNING: luaCallLuaField(onOpcode) is being called outside the context of the lua call."});
}

// Each message is a zone of the server messages named by its opcode,
// closed also when the script read the message.
TEST_F(MessageDispatcherTest, eachMessageIsTimedUnderItsOpcode)
{
    DispatchHarness& harness = speak("1098");
    // The statistics are global to the process, so what earlier tests counted has to go before the
    // exact counts below can hold.
    g_stats.clear(StatsCategory::ServerMessages);
    // A zone of no measurable length would not show in the report.
    harness.setScriptHook("function(protocol, opcode, message) local start = os.clock() repeat until os.clock() - start > 0.002 "
                          "return opcode == 0x0C end");
    // The hook claims only 0x0C, which has no parser. It therefore counts as read rather than
    // unhandled, and its zone has to be closed on the path that skips the parsers.
    harness.dispatch(writer("1098").u8(0x1A).u8(0).u8(0x1A).u8(1).u8(0x0C).take());
    const std::string report = g_stats.get(StatsCategory::ServerMessages, 10, false);
    EXPECT_NE(report.find("\n26 (0x1A)|2|"), std::string::npos) << report;
    EXPECT_NE(report.find("\n12 (0x0C)|1|"), std::string::npos) << report;
}

// Without a script hook: each message is a zone of its own, the one that
// fails too, and each offer to the hook a call of its zone, although the
// lookup answers from the cache of missing fields.
TEST_F(MessageDispatcherTest, withoutAHookEachMessageAndEachLookupCountsAsItsOwnZone)
{
    speak("1098");
    const FreshZoneReports reports;
    // A plain protocol object instead of the harness's, so that no onOpcode field is there to be
    // found.
    const auto protocol = ProtocolGame::create();
    const auto message = std::make_shared<InputMessage>();
    // The last message claims a string of 9 bytes and brings none, so it fails. It still counts:
    // both opcodes appear twice, and the hook was looked up 4 times.
    message->setBuffer(writer("1098").u8(0x1A).u8(0).u8(0x14).string("x").u8(0x1A).u8(1).u8(0x14).u16(9).take());
    message->setReadPos(message->getHeaderPos());
    {
        // Catches the error line that the failing message writes.
        const LogCapture log;
        EXPECT_EQ(MessageDispatcher(*protocol).parseMessage(message), MessageDispatcher::End::Failed);
    }
    const std::string messages = FreshZoneReports::totals(StatsCategory::ServerMessages);
    EXPECT_NE(messages.find("\n26 (0x1A)|2|"), std::string::npos) << messages;
    EXPECT_NE(messages.find("\n20 (0x14)|2|"), std::string::npos) << messages;
    const std::string callbacks = FreshZoneReports::totals(StatsCategory::ScriptCallbacks);
    EXPECT_NE(callbacks.find("\nProtocolGame:onOpcode|4|0\n"), std::string::npos) << callbacks;
}

// A hook that takes 2 ms over one message: that message alone is slow, and
// the hook's call is timed under its own name.
TEST_F(MessageDispatcherTest, aSlowMessageKeepsItsRecordAmongQuickOnes)
{
    DispatchHarness& harness = speak("1098");
    const FreshZoneReports reports;
    // Peeking leaves the read position alone. Only the second message has 7 as its first byte; the
    // others start with 0, 1 and the low byte of a string length of 1, so the wait happens once.
    harness.setScriptHook("function(protocol, opcode, message) if message:peekU8() == 7 then local start = os.clock() "
                          "repeat until os.clock() - start > 0.002 end return false end");
    harness.dispatch(writer("1098").u8(0x1A).u8(0).u8(0x1A).u8(7).u8(0x1A).u8(1).u8(0x14).string("x").take());
    const std::string messages = FreshZoneReports::totals(StatsCategory::ServerMessages);
    EXPECT_NE(messages.find("\n26 (0x1A)|3|"), std::string::npos) << messages;
    EXPECT_NE(messages.find("\n20 (0x14)|1|"), std::string::npos) << messages;
    const std::string slow = FreshZoneReports::slow(StatsCategory::ServerMessages);
    // The report's first line is its heading, so the comparison starts after the first line break.
    // Two line breaks in all then mean the heading and exactly one record.
    EXPECT_EQ(slow.substr(slow.find('\n') + 1).rfind("26 (0x1A)|", 0), 0U) << slow;
    EXPECT_EQ(std::count(slow.begin(), slow.end(), '\n'), 2) << slow;
    const std::string callbacks = FreshZoneReports::totals(StatsCategory::ScriptCallbacks);
    // The callback is counted under the class of the object it was called on, here the harness's
    // own protocol class, and once for each of the four messages.
    EXPECT_NE(callbacks.find("\nDispatchHarnessProtocol:onOpcode|4|"), std::string::npos) << callbacks;
}

TEST(OpcodeTableTest, holdsAParserFor183OpcodesAndNoneForTheRest)
{
    const OpcodeTable& table = OpcodeTable::standard();
    // The gaps within the range from 0x0A to 0xFE. The range has 245 opcodes, and without these 62
    // there remain the 183 counted below; a new parser has to change both this list and the
    // numbers.
    const std::vector<int> unparsed = {0x0C, 0x0D, 0x0E, 0x10, 0x12, 0x13, 0x1B, 0x1C, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x2C,
        0x2E, 0x2F, 0x30, 0x31, 0x39, 0x3A, 0x3B, 0x3E, 0x3F, 0x41, 0x42, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4C, 0x4D, 0x4E, 0x4F,
        0x50, 0x51, 0x52, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x60, 0x74, 0x80, 0x81, 0x99, 0x9A, 0xBC, 0xC2, 0xC5, 0xC9, 0xCB, 0xDB, 0xE3,
        0xF7};
    ASSERT_EQ(unparsed.size(), 62U);
    std::vector<int> handled;
    // Counts in an int, as a uint8_t would wrap from 255 to 0 and never reach the end of the loop.
    for (int opcode = 0; opcode < 256; ++opcode) {
        const bool listed = std::find(unparsed.begin(), unparsed.end(), opcode) != unparsed.end();
        const bool inRange = opcode >= 0x0A && opcode <= 0xFE;
        EXPECT_EQ(table.isHandled(static_cast<uint8_t>(opcode)), inRange && !listed) << fmt::format("0x{:02X}", opcode);
        if (table.isHandled(static_cast<uint8_t>(opcode)))
            handled.push_back(opcode);
    }
    EXPECT_EQ(handled.size(), 183U);
    std::vector<int> twoForms;
    for (int opcode = 0; opcode < 256; ++opcode) {
        if (table.hasTwoForms(static_cast<uint8_t>(opcode)))
            twoForms.push_back(opcode);
    }
    EXPECT_EQ(twoForms, (std::vector<int>{0x0A, 0x1D, 0x1E, 0x3D, 0x53, 0x84, 0x85, 0x86, 0x87, 0x8A, 0xB1, 0xE6, 0xF6}));
}

TEST(OpcodeTableTest, refusesAParserWhereTheOpcodeHasNoSuchForm)
{
    // The table knows from the start which opcodes are handled and which have two forms, even with
    // no parser set. A registration that does not fit throws at once instead of being ignored or
    // overwriting something.
    OpcodeTable table;
    const MessageParser none = [](ProtocolGame&, InputMessage&) {};
    EXPECT_THROW(table.set(0x0C, none), std::logic_error) << "unhandled";
    EXPECT_THROW(table.set(0x1D, none), std::logic_error) << "two forms";
    EXPECT_THROW(table.set(0x14, OpcodeTable::Form::Otherwise, none), std::logic_error) << "one form";
}

// Two empty functions that are only compared by address and never called.
void whenTestedForm(ProtocolGame&, InputMessage&) {}
void otherwiseForm(ProtocolGame&, InputMessage&) {}

// Each two-form opcode's choice, by version, feature or the bytes ahead,
// told by a table whose forms are known apart.
TEST(OpcodeTableTest, twoFormOpcodesPickTheirFormWhenTheMessageArrives)
{
    // The field ahead holds the bytes after the opcode, and whenTested tells which of the two
    // forms must be picked.
    struct Case
    {
        const char* name;
        GameProfile profile;
        uint8_t opcode;
        std::string ahead;
        bool whenTested;
    };
    const GameProfile old{"old", 860, 860, {}};
    const GameProfile latest = GameProfiles::named("latest");
    const std::string fifthIs3 = std::string("\x01\x02\x03\x04\x03", 5);
    // Where a version decides, the rows take the first version of the newer form and the one just
    // before it, such as 1281 and 1280, so that a bound shifted by one fails.
    const Case rows[] = {
        {"0x0A with feature 35: the pending game", old.with(Zmb::GameLoginPending), 0x0A, "", true},
        {"0x0A without it: the login answer", old, 0x0A, "", false},
        {"0x1D with feature 24: ping", old.with(Zmb::GamePing), 0x1D, "", true},
        {"0x1D without it: ping reply", old, 0x1D, "", false},
        {"0x1E with feature 24: ping reply", old.with(Zmb::GamePing), 0x1E, "", true},
        {"0x1E without it: ping", old, 0x1E, "", false},
        {"0x3D with 14 bytes ahead, the fifth 3: the proficiency reshape", latest, 0x3D, fifthIs3 + std::string(9, '\0'), true},
        {"0x3D with 13 bytes ahead: the paperdoll's detach", latest, 0x3D, fifthIs3 + std::string(8, '\0'), false},
        {"0x3D with the fifth byte 2", latest, 0x3D, std::string("\x01\x02\x03\x04\x02", 5) + std::string(9, '\0'), false},
        {"0x53 at 860 with feature 121: skipped", old.with(Zmb::GameSkippedPriceList), 0x53, "", true},
        {"0x53 at 1200 with feature 121: the price list", {"1200", 1200, 1200, {Zmb::GameSkippedPriceList}}, 0x53, "", false},
        {"0x84 from 1320: remove effect", {"1320", 1320, 1320, {}}, 0x84, "", true},
        {"0x84 before 1320: animated text", {"1319", 1319, 1319, {}}, 0x84, "", false},
        {"0x85 with feature 95: the dropped notice", old.with(Zmb::GameMissileNotice), 0x85, "", true},
        {"0x85 without it: the missile", old, 0x85, "", false},
        {"0x86 from 1281: the forge", {"1281", 1281, 1281, {}}, 0x86, "", true},
        {"0x86 before 1281: the creature mark", {"1280", 1280, 1280, {}}, 0x86, "", false},
        {"0x87 from 1281", {"1281", 1281, 1281, {}}, 0x87, "", true},
        {"0x87 before 1281", {"1280", 1280, 1280, {}}, 0x87, "", false},
        {"0x8A from 1281", {"1281", 1281, 1281, {}}, 0x8A, "", true},
        {"0x8A before 1281", {"1280", 1280, 1280, {}}, 0x8A, "", false},
        {"0xB1 from 1310: highscores", {"1310", 1310, 1310, {}}, 0xB1, "\x05", true},
        {"0xB1 before 1310 with 0 ahead: highscores", {"1309", 1309, 1309, {}}, 0xB1, std::string(1, '\0'), true},
        {"0xB1 before 1310 with 1 ahead: highscores", {"1309", 1309, 1309, {}}, 0xB1, "\x01", true},
        {"0xB1 before 1310 with 2 ahead: the rule-violation lock", {"1309", 1309, 1309, {}}, 0xB1, "\x02", false},
        {"0xB1 before 1310 with nothing ahead: the lock", {"1309", 1309, 1309, {}}, 0xB1, "", false},
        {"0xE6 with feature 97: the dropped word", old.with(Zmb::GameWidePreyFields), 0xE6, "", true},
        {"0xE6 without it: the free rerolls", old, 0xE6, "", false},
        {"0xF6 from 1281: the market", {"1281", 1281, 1281, {}}, 0xF6, "", true},
        {"0xF6 before 1281: its older form", {"1280", 1280, 1280, {}}, 0xF6, "", false},
    };
    OpcodeTable table;
    // The same thirteen opcodes that the standard table reports as having two forms. One missing
    // here would leave its rows without the two marker functions to compare.
    for (const int opcode : {0x0A, 0x1D, 0x1E, 0x3D, 0x53, 0x84, 0x85, 0x86, 0x87, 0x8A, 0xB1, 0xE6, 0xF6}) {
        table.set(static_cast<uint8_t>(opcode), OpcodeTable::Form::WhenTested, whenTestedForm);
        table.set(static_cast<uint8_t>(opcode), OpcodeTable::Form::Otherwise, otherwiseForm);
    }
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        // The table is given only the opcode and the message, so the version and the features have
        // to come from the profile in force, which this sets for the length of one row.
        const ScopedGameProfile speaking(row.profile);
        InputMessage message;
        message.setBuffer(std::string(1, static_cast<char>(row.opcode)) + row.ahead);
        // The position is one past the opcode, as it is when a parser is about to run, so the
        // forms that look ahead see the row's bytes first.
        message.setReadPos(message.getHeaderPos() + 1);
        EXPECT_EQ(table.parserFor(row.opcode, message), row.whenTested ? &whenTestedForm : &otherwiseForm);
    }
}

// The forms that the dispatcher reads itself.
TEST_F(MessageDispatcherTest, theDispatchersOwnFormsReadWhatTheyMust)
{
    // The field consumed includes the opcode byte: 1 means that the form read nothing more, and 5
    // for 0xE6 means four bytes after it.
    struct Case
    {
        const char* name;
        GameProfile profile;
        std::string message;
        Events events;
        int consumed;
    };
    const GameProfile old = GameProfiles::named("old");
    const Case rows[] = {
        {"0x85 with feature 95, kind 3", old.with(Zmb::GameMissileNotice), "\x85\x03", {}, 2},
        {"0x8A before 1281 reads nothing", old, "\x8A", {}, 1},
        // The sentinel is the byte ahead.
        {"0xB1 before 1310 ahead of a byte of 2 or more", old, "\xB1", {"onRuleViolationLock()"}, 1},
        {"0xE6 with feature 97", old.with(Zmb::GameWidePreyFields), std::string("\xE6\x01\x02\x03\x04", 5), {}, 5},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(row.profile);
        // The extra byte behind the message gives a form that reads too far something to take, so
        // the mistake shows in the consumed count instead of ending as an error.
        const DispatchOutcome outcome = harness.dispatchWithSentinel(row.message);
        EXPECT_EQ(outcome.events, row.events);
        EXPECT_EQ(outcome.consumed, row.consumed);
        EXPECT_EQ(outcome.log, Lines{});
    }
}

// A table that no family filled stands in for each parser: the message
// reads nothing and ends the buffer in the handler.
TEST_F(MessageDispatcherTest, aParserNotBuiltEndsTheBufferInTheHandler)
{
    speak("old");
    const OpcodeTable table;
    const auto message = std::make_shared<InputMessage>();
    // The explicit length keeps the zero byte in the message. The final 0x0C would be logged as
    // unhandled if the dispatcher went on after the failure, and the single log line below rules
    // that out.
    message->setBuffer(std::string("\xF0\x01\x00\x0C", 4));
    message->setReadPos(message->getHeaderPos());
    const LogCapture log;
    EXPECT_EQ(MessageDispatcher(*m_harness->protocol(), table).parseMessage(message), MessageDispatcher::End::Failed);
    ASSERT_EQ(log.lines().size(), 1U);
    // Only the opcode was read, so 3 of the 4 bytes are unread and the position is one past the
    // header reserve.
    EXPECT_NE(log.lines()[0].find(fmt::format("3 unread at pos {}, last opcode: 0xF0", MessageLimits::headerReserveFor(860) + 1)),
        std::string::npos)
        << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("): parser not built\n"), std::string::npos) << log.lines()[0];
}

// Every family registered: no message of the program's table ends in the
// stand-in, while a table no family filled has it for every handled opcode.
TEST_F(MessageDispatcherTest, theProgramsTableHasAParserForEveryHandledOpcode)
{
    EXPECT_EQ(OpcodeTable::standard().unbuiltOpcodes(), std::vector<uint8_t>{});
    const OpcodeTable bare;
    size_t handled = 0;
    // The condition adds one for each opcode that it holds for, leaving out 0x1F, since that one
    // is never reported as unbuilt.
    for (int opcode = 0; opcode < 256; ++opcode)
        handled += bare.isHandled(static_cast<uint8_t>(opcode)) && opcode != 0x1F;
    EXPECT_EQ(bare.unbuiltOpcodes().size(), handled) << "every handled opcode but the challenge, which the table reads itself";
}

} // namespace
