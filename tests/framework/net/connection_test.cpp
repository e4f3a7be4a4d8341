// Connections against a peer on the loopback interface, driven by polling
// the game I/O context as the logic thread does.

#include "socketwrites.h"

#include <framework/core/exception.h>
#include <framework/core/stats.h>
#include <framework/net/connection.h>
#include <framework/net/iocontext.h>
#include <framework/net/neterror.h>
#include <support/logcapture.h>
#include <support/loopbackpeer.h>

#include <gtest/gtest.h>

#include <asio/error.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

using namespace std::chrono_literals;

// One connection and its peer, both on the test's thread. Nothing happens on the connection's side
// unless Connection::poll runs, so a test waits by polling. Errors are collected in order, which
// lets a test check that a failure was reported exactly once.
class ConnectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_connection = std::make_shared<Connection>();
        m_connection->setErrorCallback([this](const std::error_code& error) { m_errors.push_back(error); });
    }

    void TearDown() override
    {
        // Pending operations may hold callbacks that point into the fixture, so they are ended
        // while it still exists.
        m_connection->close();
        // The cancelled operations complete now, so none outlives the test.
        for (int pass = 0; pass < 10; ++pass)
            Connection::poll();
    }

    // Polls until the condition holds; false when it still fails after the time-out.
    static bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // Checked before the first poll, so a condition that already holds costs no time. With a
        // condition that is always false, the function serves as a plain wait during which the
        // connection is still polled.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Connection::poll();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    void connectToPeer()
    {
        bool connected = false;
        m_connection->connect("127.0.0.1", m_listener.port(), [&] { connected = true; });
        // The system completes the handshake for a listening socket before anyone accepts, so one
        // thread can first wait for the connection and then accept it.
        ASSERT_TRUE(pollUntil([&] { return connected; }));
        // Replaces the peer of an earlier connection, which lets a test connect several times.
        m_peer.emplace(m_listener.accept());
        ASSERT_TRUE(m_connection->isConnected());
    }

    // The descriptor of the connection's own socket.
    int clientSocket() const { return SocketWrites::findByLocalPort(m_peer->remotePort()); }

    // Reads `count` bytes; what arrived once the read completed.
    std::optional<std::string> readBytes(uint16_t count)
    {
        std::optional<std::string> received;
        m_connection->read(
            count, [&](const uint8_t* bytes, uint16_t size) { received.emplace(reinterpret_cast<const char*>(bytes), size); });
        // An error ends the wait too, so a failed read returns nullopt at once. Errors left from
        // an earlier step would do the same, so a test that goes on after a failure has to clear
        // m_errors first.
        pollUntil([&] { return received.has_value() || !m_errors.empty(); });
        return received;
    }

    void write(std::string_view bytes) { m_connection->write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

    LoopbackListener m_listener;
    // Empty until connectToPeer has run; clientSocket needs it, because it finds the socket by the
    // port the peer sees.
    std::optional<LoopbackPeer> m_peer;
    ConnectionPtr m_connection;
    std::vector<std::error_code> m_errors;
};

TEST_F(ConnectionTest, ReadsExactlyTheBytesAskedFor)
{
    // Without an open connection there is no activity to measure, which is told by -1.
    EXPECT_EQ(m_connection->millisSinceActivity(), -1);
    connectToPeer();
    EXPECT_GE(m_connection->millisSinceActivity(), 0);
    m_peer->send("abcdefg");
    // Seven bytes arrive together and are split into 2 and 5: what a read does not ask for stays
    // for the next one.
    EXPECT_EQ(readBytes(2), "ab");
    EXPECT_EQ(readBytes(5), "cdefg");
    // Armed from inside the callback, as the framing layer does.
    m_peer->send("0123456789");
    std::string chained;
    m_connection->read(4, [&](const uint8_t* bytes, uint16_t size) {
        chained.assign(reinterpret_cast<const char*>(bytes), size);
        m_connection->read(
            6, [&](const uint8_t* more, uint16_t moreSize) { chained.append(reinterpret_cast<const char*>(more), moreSize); });
        // Added after the inner read was armed. The bar comes before the second part, which proves
        // that a read never calls its callback from within itself, even if the bytes are there
        // already; otherwise the text would be "0123456789|".
        chained += "|";
    });
    // 4 bytes, the bar and 6 bytes make 11.
    EXPECT_TRUE(pollUntil([&] { return chained.size() == 11; }));
    EXPECT_EQ(chained, "0123|456789");
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(ConnectionTest, SendsSmallMessagesAtOnce)
{
    connectToPeer();
    int noDelay = 0;
    socklen_t length = sizeof(noDelay);
    // TCP_NODELAY turns off the gathering of small packets, which would hold back a short message
    // until earlier ones are acknowledged.
    ASSERT_EQ(::getsockopt(clientSocket(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
    EXPECT_EQ(noDelay, 1);

    m_connection->setKeepAlive(true);
    int keepAlive = 0;
    ASSERT_EQ(::getsockopt(clientSocket(), SOL_SOCKET, SO_KEEPALIVE, &keepAlive, &length), 0);
    EXPECT_EQ(keepAlive, 1);
}

TEST_F(ConnectionTest, WritesOfOnePollLeaveInOneSocketWrite)
{
    connectToPeer();
    const int socket = clientSocket();
    ASSERT_GE(socket, 0);
    // Writes are counted from here, so those made while connecting do not matter.
    const uint64_t before = SocketWrites::countOn(socket);

    write("first ");
    write("second");
    // Both writes only joined the queue; this poll sends them together. The peer then gets 6 + 6 =
    // 12 bytes.
    Connection::poll();
    EXPECT_EQ(m_peer->receive(12), "first second");
    EXPECT_EQ(SocketWrites::countOn(socket), before + 1);

    // Writes of separate polls leave separately.
    write("third ");
    Connection::poll();
    write("fourth");
    Connection::poll();
    EXPECT_EQ(m_peer->receive(12), "third fourth");
    // One write for the first pair and one for each of the two later polls: 1 + 1 + 1 = 3.
    EXPECT_EQ(SocketWrites::countOn(socket), before + 3);
}

TEST_F(ConnectionTest, ReadTimeOutReportsTheTimeOutCodeAndCloses)
{
    // Set before connecting, so it applies to the steps that follow.
    m_connection->setTimeout(100ms);
    connectToPeer();
    m_peer->send("x");
    // One byte of the two arrives, and a part is never handed out: the read waits for the rest
    // until the time is up.
    EXPECT_EQ(readBytes(2), std::nullopt);
    ASSERT_EQ(m_errors.size(), 1U);
    EXPECT_EQ(m_errors[0], NetError::TimedOut);
    EXPECT_EQ(m_errors[0].value(), 10060);
    EXPECT_FALSE(m_connection->isConnected());
    EXPECT_EQ(m_connection->millisSinceActivity(), -1);
    // The peer has to see the end as well, which shows that the socket was shut and not just
    // marked as closed.
    bool closed = false;
    m_peer->receiveUntilClosed(closed);
    EXPECT_TRUE(closed);
    // Reported once.
    pollUntil([] { return false; }, 200ms);
    EXPECT_EQ(m_errors.size(), 1U);
}

TEST_F(ConnectionTest, EachStepHasItsOwnTimeOut)
{
    m_connection->setTimeout(100ms);
    connectToPeer();
    // Reads that complete in time, together longer than one time-out.
    for (int round = 0; round < 5; ++round) {
        // Five rounds of 60 ms make 300 ms, three times the time-out, so a limit counted from the
        // connect would strike in the middle.
        pollUntil([] { return false; }, 60ms);
        m_peer->send("r");
        EXPECT_EQ(readBytes(1), "r");
    }
    // No step under way: nothing to time out.
    pollUntil([] { return false; }, 250ms);
    // 250 ms passed with no read armed, and the connection is still open.
    EXPECT_TRUE(m_errors.empty());
    EXPECT_TRUE(m_connection->isConnected());

    // Now a read is waiting and nothing is sent, so the same time-out does strike.
    EXPECT_EQ(readBytes(1), std::nullopt);
    ASSERT_EQ(m_errors.size(), 1U);
    EXPECT_EQ(m_errors[0], NetError::TimedOut);
}

TEST_F(ConnectionTest, CloseWritesQueuedOutputBeforeItShutsTheSocket)
{
    connectToPeer();
    // More than the socket buffers hold, so the write is still under way
    // when close returns.
    std::string output(8 << 20, '\0');
    // Bytes that vary with their place, so that a lost or swapped piece shows: place 1 gives 31 >>
    // 3 = 3, place 8 gives 248 >> 3 = 31. The product is taken before the shift.
    for (size_t i = 0; i < output.size(); ++i)
        output[i] = static_cast<char>(i * 31 >> 3);
    write(output);
    m_connection->close();
    // Closed for the caller at once, although the output is still being sent.
    EXPECT_FALSE(m_connection->isConnected());

    std::string received;
    bool closed = false;
    std::atomic<bool> done = false;
    // The peer has to read while this thread polls. On one thread the buffers would fill up and
    // neither side could go on.
    std::thread reader([&] {
        received = m_peer->receiveUntilClosed(closed, 20s);
        done = true;
    });
    pollUntil([&] { return done.load(); }, 20s);
    // The text and the flag belong to the reader until it is joined, so they are looked at only
    // afterwards.
    reader.join();
    EXPECT_TRUE(closed);
    EXPECT_EQ(received.size(), output.size());
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts of 8 MiB on a failure.
    EXPECT_TRUE(received == output);
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(ConnectionTest, CloseOfAConnectionThatIsNotOpenDoesNothing)
{
    // A close before the connection exists must not spoil the connect that follows.
    m_connection->close();
    connectToPeer();
    m_connection->close();
    // The second close finds nothing open and must not report an error.
    m_connection->close();
    pollUntil([] { return false; }, 50ms);
    EXPECT_TRUE(m_errors.empty());
    bool closed = false;
    m_peer->receiveUntilClosed(closed);
    EXPECT_TRUE(closed);
}

TEST_F(ConnectionTest, GetIpHasTheFirstOctetInTheLowestByte)
{
    {
        const LogCapture log;
        // Not connected yet, so the address is 0 and a line is logged.
        EXPECT_EQ(m_connection->getIp(), 0U);
        EXPECT_TRUE(log.saw("Getting remote ip"));
    }
    connectToPeer();
    EXPECT_EQ(m_connection->getIp(), 0x0100007FU);
}

TEST_F(ConnectionTest, PeerFailuresEndTheConnectionWithOneError)
{
    const struct
    {
        const char* name;
        std::function<void(LoopbackPeer&)> fail;
        std::error_code expected;
    } rows[] = {
        {"reset mid-message",
            [](LoopbackPeer& peer) {
                peer.send("abcd");
                peer.reset();
            },
            asio::error::connection_reset},
        {"half-closed mid-message",
            [](LoopbackPeer& peer) {
                peer.send("abcd");
                peer.shutdownSending();
            },
            asio::error::eof},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // readBytes stops as soon as an error is listed, so the one from the previous row has to
        // go.
        m_errors.clear();
        // The failure of the previous row closed the old connection. A new one starts without an
        // error callback, so that is set again.
        m_connection = std::make_shared<Connection>();
        m_connection->setErrorCallback([this](const std::error_code& error) { m_errors.push_back(error); });
        connectToPeer();
        row.fail(*m_peer);
        // Four of the ten bytes were sent, so the read is still incomplete when the peer fails.
        EXPECT_EQ(readBytes(10), std::nullopt);
        // Leaves time for a second error to show up before they are counted.
        pollUntil([] { return false; }, 100ms);
        ASSERT_EQ(m_errors.size(), 1U);
        EXPECT_EQ(m_errors[0], row.expected) << m_errors[0].message();
        EXPECT_FALSE(m_connection->isConnected());
    }
}

TEST_F(ConnectionTest, AFailingHandlerClosesItsConnectionOnly)
{
    connectToPeer();
    m_peer->send("ab");
    const LogCapture log;
    // The exception is thrown inside a poll. It does not leave the poll, but ends this connection
    // with HandlerFailed.
    m_connection->read(2, [](const uint8_t*, uint16_t) { throw stdext::exception("InputMessage max buffer size reached"); });
    EXPECT_TRUE(pollUntil([&] { return !m_errors.empty(); }));
    EXPECT_TRUE(log.saw("Closing a connection whose handler failed: InputMessage max buffer size reached"));
    ASSERT_EQ(m_errors.size(), 1U);
    EXPECT_EQ(m_errors[0], NetError::HandlerFailed);
    EXPECT_FALSE(m_connection->isConnected());
    bool closed = false;
    m_peer->receiveUntilClosed(closed);
    EXPECT_TRUE(closed);
}

TEST_F(ConnectionTest, ASecondReadBeforeTheFirstCompletesIsRefused)
{
    connectToPeer();
    // Nothing is sent, so this read stays pending and the next one meets it.
    m_connection->read(4, [](const uint8_t*, uint16_t) {});
    // The refusal is thrown to the caller right away and does not go through the error callback.
    EXPECT_THROW(m_connection->read(4, [](const uint8_t*, uint16_t) {}), stdext::exception);
}

TEST_F(ConnectionTest, RefusedConnectReportsOnceAndLeavesItClosed)
{
    // The port is noted while the listener is open; once it is closed, nobody listens there and
    // the connect is refused.
    const uint16_t port = m_listener.port();
    m_listener.close();
    bool connected = false;
    m_connection->connect("127.0.0.1", port, [&] { connected = true; });
    // True before any poll has run, since connect only starts the attempt.
    EXPECT_TRUE(m_connection->isConnecting());
    EXPECT_TRUE(pollUntil([&] { return !m_errors.empty(); }));
    pollUntil([] { return false; }, 50ms);
    ASSERT_EQ(m_errors.size(), 1U);
    EXPECT_EQ(m_errors[0], asio::error::connection_refused);
    EXPECT_FALSE(connected);
    EXPECT_FALSE(m_connection->isConnecting());
    EXPECT_FALSE(m_connection->isConnected());
}

TEST_F(ConnectionTest, PollIsTimedAsPollConnection)
{
    // Drops the zones of earlier polls, so what is found below was measured by this one.
    g_stats.clear(StatsCategory::Polling);
    // A handler that takes a measurable time, so the zone's total is not 0.
    asio::post(g_ioContext, [] { std::this_thread::sleep_for(2ms); });
    Connection::poll();
    EXPECT_NE(g_stats.get(StatsCategory::Polling, 10, false).find("PollConnection"), std::string::npos);
}

TEST_F(ConnectionTest, RunOneUntilSleepsInTheSystemUntilAHandlerIsReady)
{
    using Clock = std::chrono::steady_clock;
    // Calls until the condition holds or the time comes; a wait that
    // returned early, to be asked again, would take many.
    const auto callsUntil = [](const std::function<bool()>& done, Clock::time_point until) {
        int calls = 0;
        while (!done() && Clock::now() < until) {
            // True means that there was work to wait for, also when the time ran out first.
            EXPECT_TRUE(Connection::runOneUntil(until));
            ++calls;
        }
        return calls;
    };

    // Nothing pending: nothing could end a wait, so there is none.
    const auto idleStart = Clock::now();
    // Asked before connecting, because a connection's pending operations would count as work. The
    // answer comes at once although two seconds were allowed.
    EXPECT_FALSE(Connection::runOneUntil(idleStart + 2s));
    EXPECT_LT(Clock::now() - idleStart, 500ms);

    connectToPeer();
    bool received = false;
    m_connection->read(3, [&](const uint8_t*, uint16_t) { received = true; });
    // A pending read and nothing arriving: asleep until the time.
    EXPECT_LE(callsUntil([] { return false; }, Clock::now() + 40ms), 3);
    // The few calls above spent the 40 ms asleep, since no byte had been sent.
    EXPECT_FALSE(received);

    // The reply ends the wait as it arrives.
    std::thread sender([this] {
        // The delay lets the wait below begin before the bytes arrive.
        std::this_thread::sleep_for(50ms);
        m_peer->send("abc");
    });
    const auto start = Clock::now();
    EXPECT_LE(callsUntil([&] { return received; }, start + 5s), 3);
    sender.join();
    EXPECT_TRUE(received);
    // Far below the five seconds allowed, so it was the arrival and not the deadline that ended
    // the wait.
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(ConnectionTest, RunOneUntilLogsAFailingHandlerAndRunsTheNextOneAfterIt)
{
    const LogCapture log;
    bool ranAfter = false;
    // Both handlers are queued before the first call, and a call runs just one of them.
    asio::post(g_ioContext, [] { throw stdext::exception("corrupt message"); });
    asio::post(g_ioContext, [&] { ranAfter = true; });
    const auto until = std::chrono::steady_clock::now() + 1s;
    // A handler that throws counts as run: the call logs the message and returns true, and the
    // exception goes no further.
    EXPECT_TRUE(Connection::runOneUntil(until));
    EXPECT_TRUE(log.saw("A network handler failed: corrupt message"));
    EXPECT_TRUE(Connection::runOneUntil(until));
    EXPECT_TRUE(ranAfter);
}

TEST(NetError, carriesTheValuesScriptsKnow)
{
    // Scripts compare these numbers, so they are checked as literals: renumbering the enumeration
    // must fail here.
    EXPECT_EQ(std::error_code(NetError::TimedOut).value(), 10060);
    EXPECT_EQ(std::error_code(NetError::OperationAborted).value(), 995);
    EXPECT_EQ(std::error_code(NetError::TimedOut).message(), "the connection timed out");
    EXPECT_STREQ(netErrorCategory().name(), "net");
}

}
