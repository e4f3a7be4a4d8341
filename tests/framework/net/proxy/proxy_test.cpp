// Relay connections of a proxy manager of the test's own against the fake
// relay, at a fraction of the real timings: the walk to ready, the drops at
// each limit and on each malformed frame with the reconnect after them, the
// pings they send, and the manager's list.

#include "waituntil.h"

#include <framework/net/proxy/proxy.h>
#include <framework/net/proxy/proxymanager.h>

#include <support/fakerelay.h>
#include <support/unusedport.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

// A check every 20 ms; a connected relay drops after 150 ms without its
// first pong, a ready one after 70 ms without the next.
ProxyTimings relayTestTimings()
{
    ProxyTimings timings;
    timings.checkInterval = 20ms;
    timings.connectLimit = 200ms;
    timings.pongLimit = 120ms;
    timings.terminateGrace = 100ms;
    return timings;
}

// The ping frames a relay received on one of its connections.
std::vector<RelayPeerFrame> pingsOn(const FakeRelay::Frames& frames, int connection)
{
    std::vector<RelayPeerFrame> pings;
    for (const RelayPeerFrame& frame : frames) {
        if (frame.session == 0 && frame.connection == connection)
            pings.push_back(frame);
    }
    return pings;
}

class ProxyTest : public testing::Test
{
protected:
    ProxyTest()
    {
        m_manager.setTimings(relayTestTimings());
        m_manager.init();
    }
    ~ProxyTest() override { m_manager.terminate(); }

    std::shared_ptr<Proxy> add(const FakeRelay& relay, int priority = 0)
    {
        m_manager.addProxy("127.0.0.1", relay.port(), priority);
        return m_manager.findProxy("127.0.0.1", relay.port());
    }

    ProxyManager m_manager;
};

TEST_F(ProxyTest, WalksToReadyAtTheFirstPong)
{
    FakeRelay relay;
    relay.setPongDelay(50ms);
    const auto proxy = add(relay);
    ASSERT_TRUE(proxy);
    // Connected while the first pong is on its way.
    ASSERT_TRUE(waitUntil([&] { return proxy->getState() == Proxy::Connected; }));
    EXPECT_EQ(proxy->getPing(), 0u);
    ASSERT_TRUE(waitUntil([&] { return proxy->getState() == Proxy::Ready; }));
    EXPECT_TRUE(waitUntil([&] { return proxy->getPing() >= 50; }));
    EXPECT_LT(proxy->getPing(), 1000u);

    // The first ping: 16 bytes after the size, session 0, this client's id, no measured time yet.
    const std::vector<RelayPeerFrame> pings = pingsOn(relay.frames(), 1);
    ASSERT_FALSE(pings.empty());
    EXPECT_EQ(pings[0].size, 16);
    EXPECT_EQ(pings[0].packet, 0u);
    EXPECT_EQ(pings[0].payload, std::string(4, '\0'));
    // Ready and answered: it pings again at the next checks.
    EXPECT_TRUE(relay.waitFor([](const FakeRelay::Frames& frames) { return pingsOn(frames, 1).size() >= 3; }));
    EXPECT_EQ(relay.connectionCount(), 1);
}

TEST_F(ProxyTest, DropsAtEachLimitAndConnectsAgain)
{
    struct Case
    {
        const char* name;
        std::optional<std::chrono::milliseconds> pongDelay;
        std::optional<int> pongsPerConnection;
        Proxy::State before;
    };
    const Case cases[] = {
        {"no first pong", std::nullopt, std::nullopt, Proxy::Connected},
        {"no later pong", 0ms, 1, Proxy::Ready},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        FakeRelay relay;
        relay.setPongDelay(row.pongDelay);
        relay.setPongsPerConnection(row.pongsPerConnection);
        const auto proxy = add(relay);
        ASSERT_TRUE(waitUntil([&] { return proxy->getState() == row.before; }));
        const auto reached = std::chrono::steady_clock::now();
        ASSERT_TRUE(waitUntil([&] { return proxy->getPing() == Proxy::kPingAfterDrop; }));
        const auto waited = std::chrono::steady_clock::now() - reached;
        // Not before the limit, less the slack.
        EXPECT_GE(waited, row.before == Proxy::Ready ? 40ms : 100ms);
        ASSERT_TRUE(relay.waitForConnections(2));
        // After a drop the ping says so.
        ASSERT_TRUE(relay.waitFor([](const FakeRelay::Frames& frames) { return !pingsOn(frames, 2).empty(); }));
        const RelayPeerFrame first = pingsOn(relay.frames(), 1).front();
        const RelayPeerFrame again = pingsOn(relay.frames(), 2).front();
        EXPECT_EQ(again.payload, std::string("\x88\x13\0\0", 4));
        EXPECT_EQ(again.word, first.word) << "the instance id changed";
        m_manager.removeProxy("127.0.0.1", relay.port());
    }
}

TEST_F(ProxyTest, MalformedFramesDropTheConnection)
{
    struct Case
    {
        const char* name;
        std::string frame;
        bool drops;
    };
    const Case cases[] = {
        {"size 11", RelayPeerCodec::encode(0, 0, 0, {}, 11), true},
        {"bad L", RelayPeerCodec::encode(7, 1, 0, std::string("\x40\0ab", 4)), true},
        {"data without its length", RelayPeerCodec::encode(7, 1, 0), true},
        {"a bare 12-byte pong", RelayPeerCodec::encode(0, 0, 0), false},
        {"a closed notice", RelayPeerCodec::encode(7, 0xFFFFFFFF, 0), false},
        // No session of that id: the frame is dropped, not the connection.
        {"data for nobody", RelayPeerCodec::encode(7, 1, 0, std::string("\2\0ab", 4)), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        FakeRelay relay;
        const auto proxy = add(relay);
        ASSERT_TRUE(waitUntil([&] { return proxy->isReady(); }));
        relay.send(row.frame);
        if (row.drops) {
            ASSERT_TRUE(relay.waitForConnections(2));
            EXPECT_TRUE(waitUntil([&] { return proxy->isReady(); })) << "it did not come back";
        } else {
            std::this_thread::sleep_for(100ms);
            EXPECT_EQ(relay.connectionCount(), 1);
            EXPECT_TRUE(proxy->isReady());
        }
        m_manager.removeProxy("127.0.0.1", relay.port());
    }
    // A body cut short by the relay's end drops it as well.
    FakeRelay relay;
    const auto proxy = add(relay);
    ASSERT_TRUE(waitUntil([&] { return proxy->isReady(); }));
    relay.send(RelayPeerCodec::encode(0, 0, 0, {}, 40));
    relay.dropConnection();
    EXPECT_TRUE(relay.waitForConnections(2));
}

TEST_F(ProxyTest, TheListKeepsOneProxyPerHostAndPort)
{
    FakeRelay relay;
    const std::string key = "127.0.0.1:" + std::to_string(relay.port());
    m_manager.addProxy("127.0.0.1", relay.port(), 10);
    m_manager.addProxy("127.0.0.1", relay.port(), 99);
    EXPECT_EQ(m_manager.findProxy("127.0.0.1", relay.port())->getPriority(), 10u);
    // Hosts are compared byte for byte.
    m_manager.addProxy("LOCALHOST", relay.port(), 1);
    m_manager.addProxy("localhost", relay.port(), 1);
    EXPECT_EQ(m_manager.getProxies().size(), 3u);

    m_manager.removeProxy("127.0.0.1", relay.port() + 1);
    EXPECT_EQ(m_manager.getProxies().size(), 3u);
    m_manager.removeProxy("LOCALHOST", relay.port());
    const auto listed = m_manager.getProxies();
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_TRUE(listed.contains(key));
    EXPECT_TRUE(listed.contains("localhost:" + std::to_string(relay.port())));
    EXPECT_TRUE(m_manager.hasProxies());
    m_manager.clear();
    EXPECT_FALSE(m_manager.hasProxies());
    EXPECT_TRUE(m_manager.getProxies().empty());

    for (const int asked : {0, -3}) {
        m_manager.setMaxActiveProxies(5);
        m_manager.setMaxActiveProxies(asked);
        EXPECT_EQ(m_manager.getMaxActiveProxies(), 1);
    }
}

TEST_F(ProxyTest, PingIsTheSmallestMeasured)
{
    FakeRelay slow;
    FakeRelay fast;
    slow.setPongDelay(40ms);
    fast.setPongDelay(25ms);
    // Never connects: its ping stays 0 and does not count.
    const uint16_t refused = unusedLoopbackPort();
    m_manager.addProxy("127.0.0.1", refused, 0);
    const auto slowProxy = add(slow);
    const auto fastProxy = add(fast);
    ASSERT_TRUE(waitUntil([&] { return slowProxy->isReady() && fastProxy->isReady(); }));
    EXPECT_EQ(m_manager.getProxies().at("127.0.0.1:" + std::to_string(refused)), 0u);
    EXPECT_EQ(m_manager.getPing(), static_cast<int>(fastProxy->getPing()));
    EXPECT_GE(m_manager.getPing(), 25);
    EXPECT_LT(static_cast<uint32_t>(m_manager.getPing()), slowProxy->getPing());
}

TEST_F(ProxyTest, TerminatedProxiesNeverConnectAgain)
{
    FakeRelay relay;
    const auto proxy = add(relay);
    ASSERT_TRUE(waitUntil([&] { return proxy->isReady(); }));
    m_manager.clear();
    ASSERT_TRUE(waitUntil([&] { return proxy->getState() == Proxy::Idle; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(relay.connectionCount(), 1);
    EXPECT_TRUE(proxy->isTerminated());
}

TEST(ProxyScoreTest, WrapsAndShowsSigned)
{
    const uint32_t minus100 = static_cast<uint32_t>(-100);
    EXPECT_EQ(proxyScore(minus100, 150), 50u);
    EXPECT_EQ(proxyScore(minus100, 40), 4294967236u);
    ProxyStats stats;
    stats.priority = minus100;
    stats.ping = 40;
    stats.framesIn = 3;
    stats.bytesIn = 50;
    stats.framesOut = 2;
    stats.bytesOut = 36;
    stats.connects = 1;
    stats.sessions = -1;
    stats.address = "127.0.0.1";
    EXPECT_EQ(proxyDebugLine(stats), "P: -60 RP: 40 In: 3 (50)  Out: 2 (36) Conns: 1 Sess: 4294967295 R: 127.0.0.1");
}

} // namespace
