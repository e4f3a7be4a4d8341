// A protocol against the test game server on the loopback interface, driven
// by polling the game I/O context as the logic thread does.

#include "scopedclientversion.h"

#include <framework/net/connection.h>
#include <framework/net/inputmessage.h>
#include <framework/net/neterror.h>
#include <framework/net/outputmessage.h>
#include <framework/net/protocol.h>
#include <framework/net/proxyroute.h>
#include <support/gamepeer.h>
#include <support/logcapture.h>
#include <support/pollnetwork.h>

#include <gtest/gtest.h>

#include <asio/error.hpp>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;

// Shared by both ends: start gives it to the peer and to the protocol, so that each can read what
// the other encrypts.
constexpr std::array<uint32_t, 4> kProtocolKey = {0xA1B2C3D4, 0x01020304, 0xDEADBEEF, 0x13579BDF};

// The framing options of a conversation. start applies them to the peer and the protocol alike,
// because a difference between the two would break every frame.
struct Switches
{
    bool checksum = false;
    bool sequenced = false;
    bool xtea = false;
};

// Records what the protocol reports, and reads on after every message as
// the game protocol does. It sets the framing switches itself, so the
// base's greeting on connect (the world-name line) is left out.
class RecordingProtocol : public Protocol
{
public:
    std::vector<std::string> received;
    std::vector<std::error_code> errors;
    int connects = 0;
    // Counts calls of send and not deliveries: a message dropped while disconnected is counted
    // too.
    int sends = 0;

protected:
    void onConnect() override { ++connects; }
    void onRecv(const InputMessagePtr& message) override
    {
        // Copies the payload from the read position on, which leaves out whatever was consumed
        // before the handler.
        received.emplace_back(message->getBuffer().substr(static_cast<size_t>(message->getReadSize())));
        recv();
    }
    void onError(const std::error_code& error) override
    {
        errors.push_back(error);
        // The error is stored first, then the base still does its own handling.
        Protocol::onError(error);
    }
    void onSend() override { ++sends; }
};

// Gives each test a peer and a protocol with matching framing, joined over loopback. Nothing
// arrives unless the test polls, so checks on received data come after a pollNetworkUntil or a
// Connection::poll.
class ProtocolTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The protocol goes before the polling, so operations that complete there find no protocol
        // to report to.
        m_protocol.reset();
        // The cancelled operations complete now, so none outlives the test.
        for (int pass = 0; pass < 10; ++pass)
            Connection::poll();
    }

    // Can be called again within one test: the old peer is destroyed and the old protocol released
    // as the new ones replace them, and the counters start from zero.
    void start(uint16_t version, Switches switches, GamePeer::WorldNameLine worldNameLine = GamePeer::WorldNameLine::Absent)
    {
        // The version is set before anything is built, because messages size their header reserve
        // by it. 1405 is the first version given the new framing.
        m_version.set(version);
        m_peer.emplace(GameFraming{.generation = version < 1405 ? GameFraming::Generation::Old : GameFraming::Generation::New,
                           .checksum = switches.checksum,
                           .sequenced = switches.sequenced,
                           .xtea = switches.xtea,
                           .key = kProtocolKey},
            worldNameLine);
        m_protocol = std::make_shared<RecordingProtocol>();
        // Set even when encryption stays off; the key takes effect only with the switch below.
        m_protocol->setXteaKey(kProtocolKey[0], kProtocolKey[1], kProtocolKey[2], kProtocolKey[3]);
        if (switches.checksum)
            m_protocol->enableChecksum();
        if (switches.sequenced)
            m_protocol->enabledSequencedPackets();
        if (switches.xtea)
            m_protocol->enableXteaEncryption();
        m_protocol->connect("127.0.0.1", m_peer->port());
        // Waits for both sides, since the client can see its connection complete before the peer
        // has accepted it.
        ASSERT_TRUE(pollNetworkUntil([&] { return m_protocol->connects == 1 && m_peer->hasClient(); }));
        EXPECT_TRUE(m_protocol->isConnected());
    }

    void send(std::string_view body, bool raw = false)
    {
        const auto message = OutputMessage::create();
        message->addBytes(body);
        m_protocol->send(message, raw);
        // Holds for a dropped message as well, as the test that sends while disconnected shows.
        EXPECT_EQ(message->getMessageSize(), 0U) << "a sent message is reset";
    }

    // Also returns true on an error, which saves waiting for messages that can no longer come. A
    // caller therefore still has to compare what was received: an error after two of four messages
    // ends the wait as well.
    bool waitForReceived(size_t count)
    {
        return pollNetworkUntil([&] { return m_protocol->received.size() >= count || !m_protocol->errors.empty(); });
    }

    ScopedClientVersion m_version{0};
    std::optional<GamePeer> m_peer;
    // Declared after the peer and the version, so it would be destroyed before them.
    std::shared_ptr<RecordingProtocol> m_protocol;
};

struct ProtocolExchangeCase
{
    const char* name;
    uint16_t version;
    Switches switches;
    // Applies only to what the peer sends; the client's own messages go out the same way in every
    // row.
    PeerCompression compression;
};

TEST_F(ProtocolTest, exchangesFramesInEachGenerationAndMode)
{
    const ProtocolExchangeCase rows[] = {
        {"old, bare", kOldVersion, {}, PeerCompression::None},
        {"old, checksum and xtea", kOldVersion, {.checksum = true, .xtea = true}, PeerCompression::None},
        {"old, sequenced, whole streams", kOldVersion, {.sequenced = true}, PeerCompression::WholeStream},
        {"old, sequenced and xtea, sync flushes", kOldVersion, {.sequenced = true, .xtea = true}, PeerCompression::SyncFlush},
        {"new, checksum", kNewVersion, {.checksum = true, .xtea = true}, PeerCompression::None},
        {"new, whole streams", kNewVersion, {.sequenced = true, .xtea = true}, PeerCompression::WholeStream},
        {"new, sync flushes", kNewVersion, {.sequenced = true, .xtea = true}, PeerCompression::SyncFlush},
        {"new, sync flushes without the tail", kNewVersion, {.sequenced = true, .xtea = true}, PeerCompression::SyncFlushWithoutTail},
    };
    // The long payload checks a frame far bigger than the others. The four bytes 00 00 ff ff are
    // also what ends a deflate sync flush, so a payload equal to them must not be taken for that
    // tail.
    const std::vector<std::string> payloads = {"first"s, std::string(20000, 'm'), "\x00\x00\xff\xff"s, "last"s};
    for (const ProtocolExchangeCase& row : rows) {
        SCOPED_TRACE(row.name);
        start(row.version, row.switches);
        // Started after the connection is made, so the check for an empty log covers the exchange
        // alone.
        const LogCapture log;

        for (const std::string& payload : payloads)
            send(payload);
        // Known before any polling: onSend runs within the call to send.
        EXPECT_EQ(m_protocol->sends, 4);
        ASSERT_TRUE(pollNetworkUntil([&] { return m_peer->messageCount() == payloads.size(); }));
        EXPECT_EQ(m_peer->takeMessages(), payloads);

        // One call is enough for all the payloads, because onRecv asks for the next message each
        // time.
        m_protocol->recv();
        for (const std::string& payload : payloads)
            m_peer->send(payload, row.compression);
        ASSERT_TRUE(waitForReceived(payloads.size()));
        // Needed even after a successful wait, which an error would have ended too.
        EXPECT_EQ(m_protocol->received, payloads);

        // The peer checks the sequence numbers 0, 1, 2, ..., the checksums and the padding.
        EXPECT_TRUE(m_peer->problems().empty()) << m_peer->problems().front();
        EXPECT_TRUE(m_protocol->errors.empty());
        EXPECT_TRUE(log.lines().empty()) << log.text();
        m_protocol->disconnect();
        EXPECT_TRUE(pollNetworkUntil([&] { return m_peer->clientClosed(); }));
    }
}

TEST_F(ProtocolTest, rawSendsCarryNoFramingAndAreNotCounted)
{
    // The peer has to be told to expect the line, since unframed bytes would otherwise be read as
    // the start of a frame.
    start(kNewVersion, {.sequenced = true, .xtea = true}, GamePeer::WorldNameLine::Expected);
    send("Morvane\n", true);
    send("after the line");
    send("and one more");
    // onSend counts the raw message as well; only the sequence numbers pass over it.
    EXPECT_EQ(m_protocol->sends, 3);
    ASSERT_TRUE(pollNetworkUntil([&] { return m_peer->messageCount() == 2; }));
    EXPECT_EQ(m_peer->worldName(), "Morvane");
    // The line is the very first thing on the wire, with no length or checksum in front of it.
    EXPECT_TRUE(m_peer->receivedBytes().starts_with("Morvane\n"));
    // The first framed message still carries sequence number 0.
    EXPECT_EQ(m_peer->takeMessages(), (std::vector<std::string>{"after the line", "and one more"}));
    EXPECT_TRUE(m_peer->problems().empty()) << m_peer->problems().front();
}

struct ProtocolFaultCase
{
    const char* name;
    uint16_t version;
    Switches switches;
    PeerCompression compression;
    FrameFault fault;
    // A part of the logged line is enough, as in the row that ends at "the output exceeds".
    const char* logged;
};

TEST_F(ProtocolTest, aBrokenFrameEndsTheConversation)
{
    const Switches sequencedXtea{.sequenced = true, .xtea = true};
    // The same fault can be caught at different points. A zero length is refused as a packet size
    // in the old framing, but in the new one only when there are no blocks to decrypt.
    // InnerLengthBeyondBody likewise damages the inner length in the old framing and the padding
    // count in the new one.
    const ProtocolFaultCase rows[] = {
        {"zero length", kOldVersion, {}, PeerCompression::None, FrameFault::ZeroLength, "ERROR: invalid packet size = 0"},
        {"no blocks", kNewVersion, sequencedXtea, PeerCompression::None, FrameFault::ZeroLength,
            "ERROR: invalid encrypted network message"},
        {"bad checksum", kOldVersion, {.checksum = true, .xtea = true}, PeerCompression::None, FrameFault::BadChecksum,
            "ERROR: got a network message with invalid checksum"},
        {"bad checksum, new framing", kNewVersion, {.checksum = true, .xtea = true}, PeerCompression::None, FrameFault::BadChecksum,
            "ERROR: got a network message with invalid checksum"},
        {"ragged blocks", kOldVersion, sequencedXtea, PeerCompression::None, FrameFault::RaggedBlocks,
            "ERROR: invalid encrypted network message"},
        {"inner length beyond the body", kOldVersion, sequencedXtea, PeerCompression::None, FrameFault::InnerLengthBeyondBody,
            "ERROR: invalid decrypted network message"},
        {"padding count beyond the body", kNewVersion, sequencedXtea, PeerCompression::None, FrameFault::InnerLengthBeyondBody,
            "ERROR: invalid decrypted network message"},
        {"corrupt deflate", kNewVersion, sequencedXtea, PeerCompression::WholeStream, FrameFault::CorruptDeflate,
            "ERROR: failed to decompress message - invalid block type"},
        {"inflated beyond the buffer", kNewVersion, sequencedXtea, PeerCompression::SyncFlush, FrameFault::InflatedBeyondBuffer,
            "ERROR: failed to decompress message - the output exceeds"},
        {"length beyond the room", kOldVersion, {.sequenced = true}, PeerCompression::None, FrameFault::LengthBeyondRoom,
            "ERROR: invalid packet size = 65535"},
        {"block count beyond the room", kNewVersion, sequencedXtea, PeerCompression::None, FrameFault::LengthBeyondRoom,
            "ERROR: invalid packet size = 65540"},
    };
    for (const ProtocolFaultCase& row : rows) {
        SCOPED_TRACE(row.name);
        start(row.version, row.switches);
        const LogCapture log;
        m_protocol->recv();
        // The good frame shows that the conversation worked up to the fault. The third is sent
        // without waiting, so it may already have arrived when the second is refused.
        m_peer->send("before", row.compression);
        m_peer->send("broken", row.compression, row.fault);
        m_peer->send("after", row.compression);

        ASSERT_TRUE(pollNetworkUntil([&] { return !m_protocol->errors.empty(); }));
        // Whatever the fault was, the protocol reports one general error; the log alone tells the
        // cases apart.
        EXPECT_EQ(m_protocol->errors, std::vector<std::error_code>{make_error_code(NetError::HandlerFailed)});
        EXPECT_EQ(m_protocol->received, std::vector<std::string>{"before"});
        EXPECT_TRUE(log.saw(row.logged)) << log.text();
        EXPECT_FALSE(m_protocol->isConnected());
        EXPECT_EQ(m_protocol->getConnection(), nullptr);
        EXPECT_TRUE(pollNetworkUntil([&] { return m_peer->clientClosed(); }));
        // Nothing more arrives after the broken frame.
        Connection::poll();
        EXPECT_EQ(m_protocol->received.size(), 1U);
        EXPECT_EQ(m_protocol->errors.size(), 1U);
    }
}

TEST_F(ProtocolTest, aServerThatHangsUpEndsTheConversation)
{
    start(kOldVersion, {.sequenced = true});
    // A read is under way when the peer closes, and it is through this read that the protocol
    // learns of the end.
    m_protocol->recv();
    m_peer->close();
    ASSERT_TRUE(pollNetworkUntil([&] { return !m_protocol->errors.empty(); }));
    EXPECT_EQ(m_protocol->errors.size(), 1U);
    EXPECT_FALSE(m_protocol->isConnected());
    EXPECT_TRUE(m_protocol->received.empty());
}

TEST_F(ProtocolTest, aMessageSentWhileDisconnectedIsDropped)
{
    start(kOldVersion, {.sequenced = true});
    m_protocol->disconnect();
    EXPECT_FALSE(m_protocol->isConnected());
    send("nobody hears this");
    EXPECT_EQ(m_protocol->sends, 1);
    // Once the peer has seen the close, no more bytes can arrive, so the empty result below is
    // final.
    EXPECT_TRUE(pollNetworkUntil([&] { return m_peer->clientClosed(); }));
    EXPECT_EQ(m_peer->receivedBytes(), "");
}

TEST_F(ProtocolTest, connectingAgainAfterADisconnectReportsTheConnection)
{
    start(kOldVersion, {});
    m_protocol->disconnect();
    // A second peer with the default framing, which matches a protocol started without switches.
    // The count of 2 includes the connection made by start.
    GamePeer second(GameFraming{});
    m_protocol->connect("127.0.0.1", second.port());
    ASSERT_TRUE(pollNetworkUntil([&] { return m_protocol->connects == 2; }));
    EXPECT_TRUE(m_protocol->isConnected());
    send("again");
    EXPECT_TRUE(pollNetworkUntil([&] { return second.messageCount() == 1; }));
}

TEST_F(ProtocolTest, aReleasedProtocolIsNeverCalledBack)
{
    start(kOldVersion, {});
    m_protocol->recv();
    // The weak pointer expires at once although a read is pending, which shows that the pending
    // operation does not keep the protocol alive.
    std::weak_ptr<RecordingProtocol> released = m_protocol;
    m_protocol.reset();
    EXPECT_TRUE(released.expired());
    m_peer->send("too late");
    EXPECT_TRUE(pollNetworkUntil([&] { return m_peer->clientClosed(); }));
}

TEST_F(ProtocolTest, makesANewRandomKeyOnRequest)
{
    start(kOldVersion, {});
    m_protocol->setXteaKey(1, 2, 3, 4);
    EXPECT_EQ(m_protocol->getXteaKey(), (std::vector<uint32_t>{1, 2, 3, 4}));
    m_protocol->generateXteaKey();
    const std::vector<uint32_t> first = m_protocol->getXteaKey();
    // Two generated keys are compared with each other, so the fixed key set above cannot make the
    // test pass. Four random 32-bit words repeat with a chance of 1 in 2^128.
    m_protocol->generateXteaKey();
    EXPECT_EQ(first.size(), 4U);
    EXPECT_NE(m_protocol->getXteaKey(), first);
}

// A relay route of the test's own: it keeps what the protocol gives it and
// lets the test deliver frames and end the session, from another thread as
// the proxy layer does.
class FakeRoute : public ProxyRoute
{
public:
    // Every session gets this id, so tests can check that the protocol passes it back when it
    // sends and closes.
    static constexpr uint32_t kSessionId = 7;

    // The current route is saved by the initialiser, before the body puts this one in its place.
    FakeRoute() : m_previous(proxyRoute()) { setProxyRoute(this); }
    // The program's own route comes back.
    ~FakeRoute() override { setProxyRoute(m_previous); }

    uint32_t openSession(uint16_t port, ReceiveCallback onReceive, DisconnectCallback onDisconnect) override
    {
        ports.push_back(port);
        // The callbacks are only stored. A test calls them when it wants a frame or an end of
        // session to happen.
        receive = std::move(onReceive);
        end = std::move(onDisconnect);
        return kSessionId;
    }
    void send(uint32_t sessionId, std::shared_ptr<std::vector<uint8_t>> frame) override
    {
        sent.emplace_back(sessionId, std::string(frame->begin(), frame->end()));
    }
    void closeSession(uint32_t sessionId) override
    {
        closed.push_back(sessionId);
        // The session lets go of the protocol it held.
        receive = nullptr;
        end = nullptr;
    }

    void deliverFromRelayThread(const std::string& frame) const
    {
        // The thread works on its own copy of the callback and is joined before the return, so the
        // frame has been handed over by then and the next poll can deal with it.
        std::thread([callback = receive, frame] { callback(std::make_shared<std::vector<uint8_t>>(frame.begin(), frame.end())); }).join();
    }

    std::vector<uint16_t> ports;
    std::vector<std::pair<uint32_t, std::string>> sent;
    std::vector<uint32_t> closed;
    ReceiveCallback receive;
    DisconnectCallback end;

private:
    ProxyRoute* const m_previous;
};

class ProxiedProtocolTest : public ProtocolTest
{
protected:
    void TearDown() override
    {
        // The stored callbacks can hold the protocol, so they are cleared first; otherwise the
        // reset in the base's TearDown would not release it.
        m_route.receive = nullptr;
        m_route.end = nullptr;
        ProtocolTest::TearDown();
    }

    // Destroyed before the members of the base class, so the protocol must already be gone by
    // then, which TearDown sees to.
    FakeRoute m_route;
};

TEST_F(ProxiedProtocolTest, theProxyHostGoesThroughTheRouteAndIsConnectedAtOnce)
{
    m_version.set(kOldVersion);
    m_protocol = std::make_shared<RecordingProtocol>();
    m_protocol->enabledSequencedPackets();
    // The host name "proxy" selects the route. No peer is listening, and the connection is
    // reported within the call.
    m_protocol->connect("proxy", 7171);
    EXPECT_EQ(m_route.ports, std::vector<uint16_t>{7171});
    EXPECT_EQ(m_protocol->connects, 1);
    EXPECT_TRUE(m_protocol->isConnected());
    EXPECT_FALSE(m_protocol->isConnecting());
    // A relayed protocol is connected without having a Connection, so a null here does not mean
    // disconnected.
    EXPECT_EQ(m_protocol->getConnection(), nullptr);

    send("to the relay");
    ASSERT_EQ(m_route.sent.size(), 1U);
    EXPECT_EQ(m_route.sent[0].first, FakeRoute::kSessionId);
    // Plays the server's side of the framing, since the route receives finished frames and not
    // payloads.
    GameFrameCodec server(GameFraming{.sequenced = true});
    std::string stream = m_route.sent[0].second;
    EXPECT_EQ(server.takeClientFrame(stream), "to the relay");

    // The relay pushes its frames; recv arms nothing.
    m_protocol->recv();
    m_route.deliverFromRelayThread(server.encode("from the relay"));
    ASSERT_TRUE(pollNetworkUntil([&] { return !m_protocol->received.empty(); }));
    EXPECT_EQ(m_protocol->received, std::vector<std::string>{"from the relay"});

    // Copied before the disconnect, because closeSession clears the route's own callback.
    const ProxyRoute::ReceiveCallback late = m_route.receive;
    m_protocol->disconnect();
    EXPECT_EQ(m_route.closed, std::vector<uint32_t>{FakeRoute::kSessionId});
    EXPECT_FALSE(m_protocol->isConnected());
    // Nothing that arrives after the disconnect is parsed.
    late(std::make_shared<std::vector<uint8_t>>(1, 0));
    Connection::poll();
    EXPECT_EQ(m_protocol->received.size(), 1U);
    EXPECT_TRUE(m_protocol->errors.empty());
}

TEST_F(ProxiedProtocolTest, theEndOfASessionIsReportedOnce)
{
    m_protocol = std::make_shared<RecordingProtocol>();
    m_protocol->connect("proxy", 7171);
    // A copy, so that the second call still works if the first leads to the session being closed.
    const ProxyRoute::DisconnectCallback end = m_route.end;
    end(asio::error::make_error_code(asio::error::eof));
    // Both ends are signalled before the poll, so two reports are waiting and only one may reach
    // onError.
    end(asio::error::make_error_code(asio::error::eof));
    Connection::poll();
    EXPECT_EQ(m_protocol->errors, std::vector<std::error_code>{asio::error::make_error_code(asio::error::eof)});
    EXPECT_FALSE(m_protocol->isConnected());
}

TEST_F(ProxiedProtocolTest, aBrokenRelayedFrameEndsTheConversation)
{
    m_protocol = std::make_shared<RecordingProtocol>();
    m_protocol->enableChecksum();
    m_protocol->connect("proxy", 7171);
    GameFrameCodec server(GameFraming{.checksum = true});
    const LogCapture log;
    m_route.deliverFromRelayThread(server.encode("broken", PeerCompression::None, FrameFault::BadChecksum));
    Connection::poll();
    EXPECT_EQ(m_protocol->errors, std::vector<std::error_code>{make_error_code(NetError::HandlerFailed)});
    // The protocol closes the relay session itself after a bad frame, just as it closes a direct
    // connection.
    EXPECT_EQ(m_route.closed, std::vector<uint32_t>{FakeRoute::kSessionId});
    EXPECT_TRUE(m_protocol->received.empty());
}

TEST_F(ProxiedProtocolTest, aLoopbackAddressNeverGoesThroughTheRelays)
{
    for (const char* host : {"127.0.0.1", "0.0.0.0"}) {
        SCOPED_TRACE(host);
        start(kOldVersion, {});
        GamePeer local(GameFraming{});
        m_protocol->connect(host, local.port());
        // The count is 2 because start has already connected this protocol once. The route is
        // installed the whole time, so its empty list of ports shows that it was passed over.
        EXPECT_TRUE(pollNetworkUntil([&] { return local.hasClient() && m_protocol->connects == 2; }));
        EXPECT_TRUE(m_route.ports.empty());
        EXPECT_NE(m_protocol->getConnection(), nullptr);
    }
}

}
