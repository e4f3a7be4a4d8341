// Recording a session against the test game server, then replaying it in
// place of the server, on a clock the test drives.

#include "scopedclientversion.h"

#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/net/connection.h>
#include <framework/net/inputmessage.h>
#include <framework/net/outputmessage.h>
#include <framework/net/packetplayer.h>
#include <framework/net/packetrecorder.h>
#include <framework/net/protocol.h>
#include <support/gamepeer.h>
#include <support/logcapture.h>
#include <support/pollnetwork.h>
#include <support/vfsfixture.h>

#include <asio/error.hpp>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr uint16_t kVersion = 1098;

// What the protocol was given, and when by the test's clock.
class TimedProtocol : public Protocol
{
public:
    // The defaulted comparison lets a test check payloads and arrival times together, as whole
    // vectors.
    struct Received
    {
        std::string payload;
        int64_t time;
        bool operator==(const Received&) const = default;
    };

    std::vector<Received> received;
    std::vector<std::error_code> errors;
    int connects = 0;

protected:
    void onConnect() override { ++connects; }
    void onRecv(const InputMessagePtr& message) override
    {
        // Takes only what lies after the read position, so bytes that were consumed before the
        // handler ran are not part of the payload.
        received.push_back({std::string(message->getBuffer().substr(static_cast<size_t>(message->getReadSize()))), g_clock.millis()});
        // Asks for the next message; recordSession calls recv once and relies on this for its
        // second and third.
        recv();
    }
    void onError(const std::error_code& error) override
    {
        errors.push_back(error);
        Protocol::onError(error);
    }
};

// Runs each test against files under a root of its own and a clock that moves only when the test
// sets it, so recorded and replayed times can be compared exactly.
class PacketReplayTest : public testing::Test, public VfsFixture
{
protected:
    void SetUp() override
    {
        // SetUp runs for every test, but the dispatcher is shared by the whole process and is
        // initialised once.
        static std::once_flag dispatcherReady;
        std::call_once(dispatcherReady, [] { g_dispatcher.init(); });
        setTime(100'000);
    }

    void TearDown() override
    {
        // Cancelled network operations complete during these rounds, before the next test starts.
        for (int pass = 0; pass < 10; ++pass)
            Connection::poll();
        g_dispatcher.poll();
        g_clock.update();
    }

    static void setTime(int64_t millis) { g_clock.setCurrentMicros(millis * 1000); }

    // The logic thread's round at that time: due events, then the network.
    static void runAt(int64_t millis)
    {
        // The time is set before the dispatcher is polled, because it decides which events are
        // due.
        setTime(millis);
        g_dispatcher.poll();
        Connection::poll();
    }

    static void send(Protocol& protocol, std::string_view body)
    {
        const auto message = OutputMessage::create();
        message->addBytes(body);
        protocol.send(message);
    }

    // A session with the test server: the login, one more message sent, and
    // three received at 0, 120 and 1120 ms after the recorder started.
    void recordSession(const std::string& name, const std::array<std::string, 3>& payloads = {"first", "second", "third"})
    {
        // The peer and the protocol must agree on sequenced framing, so it is switched on at both
        // ends.
        GamePeer peer(GameFraming{.sequenced = true});
        const auto protocol = std::make_shared<TimedProtocol>();
        protocol->enabledSequencedPackets();
        // The recorder is made while the clock still stands at the 100'000 of SetUp, which becomes
        // time 0 of the record: a message at 101'120 is written as 1120.
        protocol->setRecorder(std::make_shared<PacketRecorder>(name));
        protocol->connect("127.0.0.1", peer.port());
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(pollNetworkUntil([&] { return protocol->connects == 1; }));
        send(*protocol, "login");
        send(*protocol, "walk");
        protocol->recv();
        const std::pair<int64_t, std::string> exchange[] = {{100'000, payloads[0]}, {100'120, payloads[1]}, {101'120, payloads[2]}};
        for (size_t i = 0; i < std::size(exchange); ++i) {
            // The clock moves before the peer sends, and the loop waits for each message before
            // moving it again. Otherwise a late message would be recorded with the time of the
            // next one.
            setTime(exchange[i].first);
            peer.send(exchange[i].second);
            ASSERT_TRUE(pollNetworkUntil([&] { return protocol->received.size() == i + 1; }));
        }
        // Both sent messages must have reached the peer before the connection is closed.
        ASSERT_TRUE(pollNetworkUntil([&] { return peer.messageCount() == 2; }));
        protocol->disconnect();
    }

    std::filesystem::path recordsFolder() const { return root() / "write" / "records"; }
};

TEST_F(PacketReplayTest, recordsWhatWasSentBeforeFramingAndWhatArrivedAfter)
{
    // The clock has not moved when "walk" is sent, so its line has time 0. The payloads appear as
    // plain hex, 77616c6b for "walk", with no length or sequence number around them.
    recordSession("session.rec");
    // The first message sent (the login) is left out.
    EXPECT_EQ(readReal("write/records/session.rec"),
        "> 0 77616c6b\n"
        "< 0 6669727374\n"
        "< 120 7365636f6e64\n"
        "< 1120 7468697264\n");
    struct stat status
    {};
    ASSERT_EQ(::stat((recordsFolder() / "session.rec").c_str(), &status), 0);
    // Only the permission bits are compared: the file is for its owner to read and write, and the
    // folder below is open to its owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600U);
    ASSERT_EQ(::stat(recordsFolder().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700U);
}

TEST_F(PacketReplayTest, replaysThePayloadsAtTheirRecordedTimes)
{
    recordSession("session.rec");
    const ScopedClientVersion version(kVersion);
    const auto protocol = std::make_shared<TimedProtocol>();
    // A start far from the recording's own clock shows that the replay counts from the moment it
    // begins.
    setTime(500'000);
    // The connection is reported within this call, before any event or network round has run.
    protocol->playRecord(std::make_shared<PacketPlayer>("session.rec"));
    EXPECT_EQ(protocol->connects, 1);

    // The first step runs 50 ms after the start; each later one when its
    // message is due.
    for (const int64_t millis : {500'049, 500'050, 500'119, 500'120, 501'119, 501'120, 501'200})
        runAt(millis);
    // The message recorded at 0 waits for the first step at 50 ms. That delay is not added to the
    // others: the one recorded at 120 arrives at 500'120, not 500'170. The rounds 1 ms before each
    // due time would expose an early delivery.
    const std::vector<TimedProtocol::Received> expected = {{"first", 500'050}, {"second", 500'120}, {"third", 501'120}};
    EXPECT_EQ(protocol->received, expected);
    // The end of the record looks to the protocol like a server that closed the connection.
    EXPECT_EQ(protocol->errors, std::vector<std::error_code>{asio::error::make_error_code(asio::error::eof)});
    EXPECT_EQ(protocol->errors.front().value(), 2);
}

// A message sent unrecorded (a login) stays out of the record and counts as
// the first one, which the record leaves out anyway: the record starts after
// it, with or without the world-name line before it.
TEST_F(PacketReplayTest, aMessageSentUnrecordedStaysOutOfTheRecord)
{
    for (const bool worldNameLine : {false, true}) {
        SCOPED_TRACE(worldNameLine ? "after the world-name line" : "first");
        GamePeer peer(GameFraming{.sequenced = true}, worldNameLine ? GamePeer::WorldNameLine::Expected : GamePeer::WorldNameLine::Absent);
        const std::string name = worldNameLine ? "after-line.rec" : "first.rec";
        {
            const auto protocol = std::make_shared<TimedProtocol>();
            protocol->enabledSequencedPackets();
            protocol->setRecorder(std::make_shared<PacketRecorder>(name));
            protocol->connect("127.0.0.1", peer.port());
            ASSERT_TRUE(pollNetworkUntil([&] { return protocol->connects == 1; }));
            if (worldNameLine) {
                const auto line = OutputMessage::create();
                line->addBytes("world\n");
                // Sent raw, so the line goes out without framing and the peer does not count it
                // among its messages.
                protocol->send(line, true);
            }
            const auto login = OutputMessage::create();
            login->addBytes("login");
            protocol->sendUnrecorded(login);
            send(*protocol, "walk");
            ASSERT_TRUE(pollNetworkUntil([&] { return peer.messageCount() == 2; }));
            EXPECT_EQ(peer.takeMessages(), (std::vector<std::string>{"login", "walk"}));
            protocol->disconnect();
        }
        // The inner scope has ended by now, so the test holds neither the protocol nor its
        // recorder when it reads the file.
        EXPECT_EQ(readReal("write/records/" + name), "> 0 77616c6b\n");
    }
}

TEST_F(PacketReplayTest, anEmptyMessageIsRecordedAndReplayedInItsPlace)
{
    recordSession("empty.rec", {"first", "", "third"});
    EXPECT_EQ(readReal("write/records/empty.rec"),
        "> 0 77616c6b\n"
        "< 0 6669727374\n"
        "< 120 \n"
        "< 1120 7468697264\n");

    const auto protocol = std::make_shared<TimedProtocol>();
    setTime(500'000);
    protocol->playRecord(std::make_shared<PacketPlayer>("empty.rec"));
    for (const int64_t millis : {500'050, 500'120, 501'120})
        runAt(millis);
    // The empty payload is delivered as a message at its own time, not skipped or merged with the
    // next one.
    const std::vector<TimedProtocol::Received> expected = {{"first", 500'050}, {"", 500'120}, {"third", 501'120}};
    EXPECT_EQ(protocol->received, expected);
}

TEST_F(PacketReplayTest, sendsNothingDuringAReplayAndEndsItAtALogout)
{
    // A record written by hand, with messages due at 0 and 1000 ms.
    writeReal("write/records/short.rec", "< 0 0a\n< 1000 0b\n");
    const auto protocol = std::make_shared<TimedProtocol>();
    protocol->playRecord(std::make_shared<PacketPlayer>("short.rec"));
    runAt(100'050);
    ASSERT_EQ(protocol->received.size(), 1U);

    const auto message = OutputMessage::create();
    message->addU8(0x0F);
    protocol->send(message);
    // Left unchanged, and nothing ends.
    EXPECT_EQ(message->getMessageSize(), 1U);
    runAt(100'060);
    EXPECT_TRUE(protocol->errors.empty());

    // The message still holds 0x0F, since a replay leaves it as it was. Without the reset, 0x14
    // would be its second byte and not its first.
    message->reset();
    message->addU8(0x14);
    protocol->send(message);
    runAt(100'070);
    EXPECT_EQ(protocol->errors.size(), 1U);
    // The rest of the record never arrives.
    runAt(101'000);
    EXPECT_EQ(protocol->received.size(), 1U);
    EXPECT_EQ(protocol->errors.size(), 1U);
}

// A session that announces its world before its log-in leaves both out, so
// that no credentials reach the record.
TEST_F(PacketReplayTest, aRecorderLeavesOutAsManyFirstMessagesAsItIsTold)
{
    {
        // The count of 2 covers the world line and the login. The scope ends the recorder before
        // its file is read.
        PacketRecorder recorder("told.rec", 2);
        for (const std::string_view body : {"world\n", "login", "walk"}) {
            OutputMessage message;
            message.addBytes(body);
            recorder.addOutputPacket(message);
        }
    }
    EXPECT_EQ(readReal("write/records/told.rec"), "> 0 77616c6b\n");
}

TEST_F(PacketReplayTest, aMissingRecordEndsAtTheFirstStep)
{
    const auto protocol = std::make_shared<TimedProtocol>();
    protocol->playRecord(std::make_shared<PacketPlayer>("missing.rec"));
    runAt(100'049);
    EXPECT_TRUE(protocol->errors.empty());
    runAt(100'050);
    EXPECT_EQ(protocol->errors.size(), 1U);
}

TEST_F(PacketReplayTest, refusesANameThatIsNotAPlainFileName)
{
    for (const char* name : {"../escape.rec", "sub/dir.rec", "/tmp/absolute.rec", "..", "", "back\\slash.rec"}) {
        SCOPED_TRACE(name);
        // The round at the end of each pass moves the clock to 100'050, so it is put back for the
        // next name.
        setTime(100'000);
        const LogCapture log;
        PacketRecorder recorder(name);
        OutputMessage message;
        message.addU8(1);
        recorder.addOutputPacket(message);
        // The first message is left out of a record anyway; the second is one that a valid name
        // would have written.
        recorder.addOutputPacket(message);
        EXPECT_TRUE(log.saw(std::string("ERROR: Invalid record name '") + name + "'")) << log.text();

        // Started after the recorder's error, so that only the player's own error can satisfy the
        // check.
        const LogCapture playerLog;
        const auto protocol = std::make_shared<TimedProtocol>();
        protocol->playRecord(std::make_shared<PacketPlayer>(name));
        EXPECT_TRUE(playerLog.saw("ERROR: Invalid record name")) << playerLog.text();
        runAt(100'050);
        EXPECT_EQ(protocol->errors.size(), 1U);
    }
    // From inside the records folder, "../escape.rec" would have landed here. The folder itself
    // must not have been made either.
    EXPECT_FALSE(std::filesystem::exists(root() / "write" / "escape.rec"));
    EXPECT_FALSE(std::filesystem::exists(recordsFolder()));
}

}
