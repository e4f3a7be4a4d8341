// Proxied sessions of a proxy manager of the test's own against fake
// relays that the test scripts, at a fraction of the real timings: the
// frames a session sends and when, its choice of relays, what it delivers
// of what relays bring, its end, and its bounds.

#include "waituntil.h"

#include <framework/net/neterror.h>
#include <framework/net/proxy/proxy.h>
#include <framework/net/proxy/proxymanager.h>
#include <framework/net/proxy/session.h>

#include <support/fakerelay.h>

#include <asio/error.hpp>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Drives sessions over loopback from the test thread while the manager works on the proxy thread.
// A test adds fake relays, opens a session with a Probe's callbacks, sends messages or scripts
// relay frames, and polls what the relay recorded or the Probe collected until it fits or a
// time-out passes. Where something must not happen, a sleep of several session checks gives it
// time to show itself. Tests that need other timings or limits run a manager of their own beside
// the fixture's and terminate it before its Probe goes away.
ProxyTimings sessionTestTimings()
{
    ProxyTimings timings;
    timings.checkInterval = 20ms;
    timings.connectLimit = 400ms;
    timings.pongLimit = 300ms;
    timings.sessionCheckInterval = 10ms;
    timings.sessionIdleLimit = 2000ms;
    timings.terminateGrace = 100ms;
    return timings;
}

// What a session hands its creator, from the proxy thread.
class Probe
{
public:
    // The callback keeps a bare pointer to the Probe, so the Probe must live until its session has
    // ended or the manager is terminated.
    Session::ReceiveCallback onReceive()
    {
        return [this](std::shared_ptr<std::vector<uint8_t>> message) {
            std::lock_guard lock(m_mutex);
            m_received.emplace_back(message->begin(), message->end());
        };
    }
    // Ends are appended, not overwritten, so a session that reported its end twice would leave two
    // entries.
    Session::DisconnectCallback onDisconnect()
    {
        return [this](const std::error_code& error) {
            std::lock_guard lock(m_mutex);
            m_ends.push_back(error);
        };
    }
    // Returns a copy taken under the lock, since the proxy thread may append while the test still
    // looks at the result.
    std::vector<std::string> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    std::vector<std::error_code> ends() const
    {
        std::lock_guard lock(m_mutex);
        return m_ends;
    }

private:
    // Mutable because the const getters lock it too.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_received;
    std::vector<std::error_code> m_ends;
};

// A game message as the protocol frames it: its u16 length, then the bytes.
std::string message(std::string_view body)
{
    // Low byte first: "first" gets 05 00 in front. The braces matter: they make a string of these
    // two characters, where parentheses would mean a count and a fill character.
    return std::string{static_cast<char>(body.size() & 0xFF), static_cast<char>(body.size() >> 8)} + std::string(body);
}

std::shared_ptr<std::vector<uint8_t>> bytes(const std::string& text)
{
    return std::make_shared<std::vector<uint8_t>>(text.begin(), text.end());
}

// The frames of one session a relay received, pings left out.
FakeRelay::Frames sessionFrames(const FakeRelay::Frames& frames, uint32_t session)
{
    FakeRelay::Frames found;
    for (const RelayPeerFrame& frame : frames) {
        if (frame.session == session)
            found.push_back(frame);
    }
    return found;
}

// For use outside waitFor(), whose predicate is handed the frames already.
FakeRelay::Frames sessionFrames(const FakeRelay& relay, uint32_t session)
{
    return sessionFrames(relay.frames(), session);
}

// An open frame is known by packet 0. The relay's record runs on across connections, so this stays
// true after the session has left the relay.
bool opened(const FakeRelay& relay, uint32_t session)
{
    const FakeRelay::Frames frames = sessionFrames(relay, session);
    return std::any_of(frames.begin(), frames.end(), [](const RelayPeerFrame& f) { return f.packet == 0; });
}

// A close frame is known by packet 0xFFFFFFFF. Together with opened() it tells a relay still in
// use from one that was swapped out.
bool closed(const FakeRelay& relay, uint32_t session)
{
    const FakeRelay::Frames frames = sessionFrames(relay, session);
    return std::any_of(frames.begin(), frames.end(), [](const RelayPeerFrame& f) { return f.packet == 0xFFFFFFFF; });
}

class SessionTest : public testing::Test
{
protected:
    SessionTest()
    {
        m_manager.setTimings(sessionTestTimings());
        m_manager.init();
    }
    // Stops the manager while m_probe still exists: m_probe is declared after m_manager, so it is
    // destroyed first, and the session callbacks point at it.
    ~SessionTest() override { m_manager.terminate(); }

    // Returns the manager's proxy for the relay, so that a test can wait for isReady(). Written in
    // a lambda's init capture, as in waitUntil([p = add(relay)] ...), it runs once, however often
    // the condition is asked.
    std::shared_ptr<Proxy> add(const FakeRelay& relay, int priority = 0)
    {
        m_manager.addProxy("127.0.0.1", relay.port(), priority);
        return m_manager.findProxy("127.0.0.1", relay.port());
    }
    uint32_t open(uint16_t port = 7171) { return m_manager.openSession(port, m_probe.onReceive(), m_probe.onDisconnect()); }

    ProxyManager m_manager;
    Probe m_probe;
};

TEST_F(SessionTest, MessagesBeforeAnyRelayLeaveInOrderAfterTheOpenFrame)
{
    FakeRelay relay;
    // Holds back the pong, so that the session opens and both messages are sent while no relay is
    // ready; they have to wait in the session.
    relay.setPongDelay(80ms);
    add(relay);
    const uint32_t id = open(7272);
    EXPECT_NE(id, 0u);
    m_manager.send(id, bytes(message("first")));
    m_manager.send(id, bytes(message("second")));
    ASSERT_TRUE(relay.waitFor([&](const FakeRelay::Frames& frames) { return sessionFrames(frames, id).size() >= 3; }));
    const FakeRelay::Frames frames = sessionFrames(relay, id);
    // The open frame: packet 0, the port as its word, nothing after.
    EXPECT_EQ(frames[0].packet, 0u);
    EXPECT_EQ(frames[0].word, 7272u);
    // The size counts the three 4-byte words and not its own two bytes, so 12 means an empty
    // payload.
    EXPECT_EQ(frames[0].size, 12);
    EXPECT_EQ(frames[1].packet, 1u);
    EXPECT_EQ(frames[1].word, 0u) << "nothing received yet: acknowledgement 0";
    EXPECT_EQ(frames[1].payload, message("first"));
    EXPECT_EQ(frames[2].packet, 2u);
    EXPECT_EQ(frames[2].payload, message("second"));
}

TEST_F(SessionTest, ARelayThatConnectsAgainBetweenTwoChecksIsOpenedAgain)
{
    // The relay drops and is ready again long before the session's next check.
    ProxyTimings timings = sessionTestTimings();
    // At 400 ms against the proxy's 20 ms check, the relay can look ready at two session checks in
    // a row although its connection changed in between. A session that compared readiness alone
    // would never open itself on the new connection.
    timings.sessionCheckInterval = 400ms;
    ProxyManager manager;
    manager.setTimings(timings);
    manager.init();
    manager.setMaxActiveProxies(1);
    FakeRelay relay;
    manager.addProxy("127.0.0.1", relay.port(), 0);
    const auto proxy = manager.findProxy("127.0.0.1", relay.port());
    ASSERT_TRUE(waitUntil([&] { return proxy->isReady(); }));
    Probe probe;
    const uint32_t id = manager.openSession(7171, probe.onReceive(), probe.onDisconnect());
    manager.send(id, bytes(message("kept")));
    // Open frame and message have both arrived before the drop, so frames 2 and 3 below can come
    // only from the session opening the relay again.
    ASSERT_TRUE(relay.waitFor([&](const FakeRelay::Frames& frames) { return sessionFrames(frames, id).size() == 2; }));

    relay.dropConnection();
    ASSERT_TRUE(relay.waitForConnections(2));
    // The new connection knows nothing of the session: it gets its open
    // frame and the unacknowledged message.
    ASSERT_TRUE(relay.waitFor([&](const FakeRelay::Frames& frames) { return sessionFrames(frames, id).size() == 4; }));
    const FakeRelay::Frames frames = sessionFrames(relay, id);
    // Greater than 1 rather than equal to 2, because it does not matter which later connection
    // carried the frames.
    EXPECT_GT(frames[2].connection, 1);
    EXPECT_EQ(frames[2].packet, 0u);
    EXPECT_EQ(frames[3].packet, 1u);
    EXPECT_EQ(frames[3].payload, message("kept"));
    manager.terminate();
}

TEST_F(SessionTest, ChoosesItsRelaysByScore)
{
    struct Case
    {
        const char* name;
        int maxProxies;
        std::vector<int> first;
        int later;
        // Which relays the session uses in the end, by priority.
        std::vector<int> uses;
    };
    // Far apart, so that the loopback pings in the scores change nothing.
    const Case cases[] = {
        {"250 replaces 500", 2, {300, 500, 1000}, 250, {250, 300}},
        {"700 does not", 2, {300, 500, 1000}, 700, {300, 500}},
        {"one relay is kept", 1, {500}, 250, {500}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ProxyManager manager;
        manager.setTimings(sessionTestTimings());
        manager.init();
        manager.setMaxActiveProxies(row.maxProxies);
        // Keyed by priority, so the walk below collects the relays in ascending order, as the
        // expected lists are written.
        std::map<int, std::unique_ptr<FakeRelay>> relays;
        auto addRelay = [&](int priority) {
            auto& relay = relays[priority] = std::make_unique<FakeRelay>();
            manager.addProxy("127.0.0.1", relay->port(), priority);
            return manager.findProxy("127.0.0.1", relay->port());
        };
        // The first relays are all ready before the session opens, so its first check can already
        // pick the best of them. The init capture adds the relay once, not at each poll of the
        // condition.
        for (const int priority : row.first)
            ASSERT_TRUE(waitUntil([proxy = addRelay(priority)] { return proxy->isReady(); }));
        Probe probe;
        const uint32_t id = manager.openSession(7171, probe.onReceive(), probe.onDisconnect());
        // It takes one relay a check, the best first.
        const size_t expected = std::min<size_t>(row.maxProxies, row.first.size());
        ASSERT_TRUE(waitUntil([&] {
            return static_cast<size_t>(std::count_if(relays.begin(), relays.end(), [&](const auto& r) { return opened(*r.second, id); })) ==
                expected;
        }));
        ASSERT_TRUE(waitUntil([proxy = addRelay(row.later)] { return proxy->isReady(); }));
        // Ten session checks: time enough for a swap that should happen and for one that should
        // not.
        std::this_thread::sleep_for(100ms);
        std::vector<int> uses;
        for (const auto& [priority, relay] : relays) {
            // A relay that was swapped out has both an open and a close frame, as 500 has in the
            // first row.
            if (opened(*relay, id) && !closed(*relay, id))
                uses.push_back(priority);
        }
        EXPECT_EQ(uses, row.uses);
        manager.terminate();
    }
}

TEST_F(SessionTest, DeliversOnceInOrderWhicheverRelayBringsIt)
{
    FakeRelay first;
    FakeRelay second;
    FakeRelay stranger;
    // Both are ready before the session opens, and it joins both, so either of them can bring its
    // packets.
    ASSERT_TRUE(waitUntil([a = add(first), b = add(second)] { return a->isReady() && b->isReady(); }));
    const uint32_t id = open();
    ASSERT_TRUE(waitUntil([&] { return opened(first, id) && opened(second, id); }));
    // A relay the session never opened does not speak for it.
    ASSERT_TRUE(waitUntil([p = add(stranger)] { return p->isReady(); }));
    // Packet 1 is the one the session waits for: were it accepted here, "forged" would be
    // delivered first and the real packet 1 dropped as a repeat.
    stranger.send(RelayPeerCodec::encode(id, 1, 0, message("forged")));
    // Packets 2 and 3 arrive before 1 and must be held, with the second copy of 2 counting as
    // nothing new. Packet 1 then releases five, six and seven in one go.
    first.send(RelayPeerCodec::encode(id, 2, 0, message("six")));
    second.send(RelayPeerCodec::encode(id, 2, 0, message("six")));
    first.send(RelayPeerCodec::encode(id, 3, 0, message("seven")));
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(m_probe.received().empty()) << "delivered before the first message came";
    second.send(RelayPeerCodec::encode(id, 1, 0, message("five")));
    ASSERT_TRUE(waitUntil([&] { return m_probe.received().size() >= 3; }));
    // This repeat comes after delivery, when packet 3 is no longer held, so the session has to
    // know it by its number.
    first.send(RelayPeerCodec::encode(id, 3, 0, message("seven")));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m_probe.received(), (std::vector<std::string>{message("five"), message("six"), message("seven")}));
    EXPECT_TRUE(m_probe.ends().empty());
}

TEST_F(SessionTest, AcknowledgedFramesAreNotSentAgain)
{
    struct Case
    {
        uint32_t acknowledgement;
        std::vector<uint32_t> resent;
    };
    // An acknowledgement covers that packet and those before it: 2 settles packets 1 and 2 and
    // leaves 3, while 0 settles none.
    const Case cases[] = {{0, {1, 2, 3}}, {2, {3}}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.acknowledgement);
        ProxyManager manager;
        manager.setTimings(sessionTestTimings());
        manager.init();
        // With one relay at a time, the second gets nothing of the session until the first is
        // removed, so what it receives is exactly what was sent again.
        manager.setMaxActiveProxies(1);
        FakeRelay first;
        FakeRelay second;
        manager.addProxy("127.0.0.1", first.port(), 0);
        ASSERT_TRUE(waitUntil([p = manager.findProxy("127.0.0.1", first.port())] { return p->isReady(); }));
        Probe probe;
        const uint32_t id = manager.openSession(7171, probe.onReceive(), probe.onDisconnect());
        for (const char* text : {"a", "b", "c"})
            manager.send(id, bytes(message(text)));
        ASSERT_TRUE(first.waitFor([&](const FakeRelay::Frames& frames) { return sessionFrames(frames, id).size() == 4; }));
        // The reply carries the acknowledgement in the same frame, so its arrival at the probe
        // tells the test that the session has read that frame.
        first.send(RelayPeerCodec::encode(id, 1, row.acknowledgement, message("reply")));
        ASSERT_TRUE(waitUntil([&] { return probe.received().size() == 1; }));
        // The relay goes; the next one gets what is not acknowledged.
        manager.addProxy("127.0.0.1", second.port(), 0);
        ASSERT_TRUE(waitUntil([p = manager.findProxy("127.0.0.1", second.port())] { return p->isReady(); }));
        manager.removeProxy("127.0.0.1", first.port());
        ASSERT_TRUE(waitUntil([&] { return opened(second, id); }));
        // The open frame comes first; the wait lets the stored messages follow, and also one that
        // should not have been sent again.
        std::this_thread::sleep_for(50ms);
        std::vector<uint32_t> resent;
        // The session has received packet 1 by now, yet the frames sent again still carry
        // acknowledgement 0, the value from when they were built.
        for (const RelayPeerFrame& frame : sessionFrames(second, id)) {
            if (frame.packet != 0) {
                resent.push_back(frame.packet);
                // The same bytes as first sent: one frame serves every relay and the store.
                EXPECT_EQ(frame.word, 0u);
            }
        }
        EXPECT_EQ(resent, row.resent);
        manager.terminate();
    }
}

TEST_F(SessionTest, PayloadsOfOneToMaxBytes)
{
    FakeRelay relay;
    ASSERT_TRUE(waitUntil([p = add(relay)] { return p->isReady(); }));
    const uint32_t id = open();
    // The largest payload: with the 12 bytes of words it makes the size 65533 checked below. The
    // session does not look into the payload, so it needs no length prefix of its own here.
    m_manager.send(id, bytes(std::string(65521, 'x')));
    ASSERT_TRUE(relay.waitFor([&](const FakeRelay::Frames& frames) { return sessionFrames(frames, id).size() == 2; }));
    EXPECT_EQ(sessionFrames(relay, id)[1].size, 65533);
    EXPECT_TRUE(m_probe.ends().empty());

    // One byte below the smallest payload and one above the largest. Each gets a session and a
    // probe of its own, since the bad message ends the session it is sent on, with end of stream.
    for (const std::string& wrong : {std::string(), std::string(65522, 'x')}) {
        SCOPED_TRACE(wrong.size());
        Probe probe;
        const uint32_t other = m_manager.openSession(7171, probe.onReceive(), probe.onDisconnect());
        m_manager.send(other, bytes(wrong));
        ASSERT_TRUE(waitUntil([&] { return !probe.ends().empty(); }));
        EXPECT_EQ(probe.ends(), std::vector<std::error_code>{asio::error::make_error_code(asio::error::eof)});
    }
}

TEST_F(SessionTest, EndsOnceWhoeverEndsIt)
{
    FakeRelay relay;
    ASSERT_TRUE(waitUntil([p = add(relay)] { return p->isReady(); }));
    const uint32_t id = open();
    ASSERT_TRUE(waitUntil([&] { return opened(relay, id); }));
    // Holding the session itself lets two threads end it at the same moment; whichever comes
    // first, the creator must hear of one end.
    const auto session = m_manager.findSession(id);
    std::thread other([&] { session->terminate(asio::error::eof); });
    session->terminate(asio::error::eof);
    other.join();
    ASSERT_TRUE(waitUntil([&] { return closed(relay, id); }));
    // Three session checks, in which a second end would have reached the probe.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(m_probe.ends().size(), 1u);

    // A closed notice from its relay ends a session with end of stream.
    Probe probe;
    const uint32_t noticed = m_manager.openSession(7171, probe.onReceive(), probe.onDisconnect());
    ASSERT_TRUE(waitUntil([&] { return opened(relay, noticed); }));
    // The relay ends the session from its side, and it still gets a close frame back, as the last
    // check shows.
    relay.send(RelayPeerCodec::encode(noticed, 0xFFFFFFFF, 0));
    ASSERT_TRUE(waitUntil([&] { return !probe.ends().empty(); }));
    EXPECT_EQ(probe.ends(), std::vector<std::error_code>{asio::error::make_error_code(asio::error::eof)});
    EXPECT_TRUE(waitUntil([&] { return closed(relay, noticed); })) << "close frames go to every relay of the set";
}

TEST_F(SessionTest, SilenceEndsItAndDataKeepsIt)
{
    ProxyTimings timings = sessionTestTimings();
    // Six ticks 60 ms apart last 360 ms, more than twice this limit, while a single gap stays well
    // under it. So the ticks alone keep the one session alive, and the other runs out.
    timings.sessionIdleLimit = 150ms;
    ProxyManager manager;
    manager.setTimings(timings);
    manager.init();
    FakeRelay relay;
    manager.addProxy("127.0.0.1", relay.port(), 0);
    ASSERT_TRUE(waitUntil([p = manager.findProxy("127.0.0.1", relay.port())] { return p->isReady(); }));
    Probe kept;
    Probe silent;
    const uint32_t keptId = manager.openSession(7171, kept.onReceive(), kept.onDisconnect());
    // Its id is not needed, since nothing is ever sent to it. It shares the relay with the kept
    // session, so data for one session does not count for another.
    manager.openSession(7171, silent.onReceive(), silent.onDisconnect());
    ASSERT_TRUE(waitUntil([&] { return opened(relay, keptId); }));
    for (uint32_t packet = 1; packet <= 6; ++packet) {
        relay.send(RelayPeerCodec::encode(keptId, packet, 0, message("tick")));
        std::this_thread::sleep_for(60ms);
    }
    EXPECT_EQ(silent.ends(), std::vector<std::error_code>{make_error_code(NetError::TimedOut)});
    EXPECT_TRUE(kept.ends().empty());
    manager.terminate();
}

TEST(SessionSilenceTest, EndsOnlyPastTheLimitInWholeMilliseconds)
{
    struct Case
    {
        std::chrono::nanoseconds silence;
        bool ends;
    };
    // 30000 ms and 999 us is cut to 30000 whole milliseconds, which is not past the limit; 30001
    // is. In the last row 2^32 + 5 milliseconds wrap to 5, far below it.
    const Case cases[] = {
        {0ns, false},
        {30000ms, false},
        {30000ms + 999us, false},
        {30001ms, true},
        // The whole milliseconds wrap as 32-bit numbers.
        {std::chrono::milliseconds(0x100000000LL + 5), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.silence.count());
        EXPECT_EQ(sessionSilentTooLong(row.silence, 30000ms), row.ends);
    }
}

TEST_F(SessionTest, BoundsEndTheSessionWithNoBufferSpace)
{
    // Never acknowledged, nowhere to go: the store fills.
    Probe sending;
    const uint32_t id = m_manager.openSession(7171, sending.onReceive(), sending.onDisconnect());
    // One message more than the store holds. The fixture has no relay yet, so nothing can be sent
    // or acknowledged to make room.
    for (size_t i = 0; i <= Session::kMaxStoredMessages; ++i)
        m_manager.send(id, bytes(message("m")));
    ASSERT_TRUE(waitUntil([&] { return !sending.ends().empty(); }));
    EXPECT_EQ(sending.ends(), std::vector<std::error_code>{std::make_error_code(std::errc::no_buffer_space)});

    // Messages that wait for a missing one. On a loaded machine the burst
    // may take longer than the idle limit to arrive and be read; the session
    // must end for its store, not for its silence.
    ProxyTimings patient = sessionTestTimings();
    patient.sessionIdleLimit = 60s;
    // Set before the second session opens; the manager is already running, and the new limit
    // applies to its later checks.
    m_manager.setTimings(patient);
    FakeRelay relay;
    ASSERT_TRUE(waitUntil([p = add(relay)] { return p->isReady(); }));
    const uint32_t waiting = open();
    ASSERT_TRUE(waitUntil([&] { return opened(relay, waiting); }));
    std::string burst;
    // Packet 1 is left out, so nothing can be delivered and everything is held. From 2 to
    // kMaxStoredMessages + 2 makes one message more than the store takes.
    for (uint32_t packet = 2; packet <= Session::kMaxStoredMessages + 2; ++packet)
        burst += RelayPeerCodec::encode(waiting, packet, 0, message("w"));
    relay.send(burst);
    ASSERT_TRUE(waitUntil([&] { return !m_probe.ends().empty(); }));
    EXPECT_EQ(m_probe.ends(), std::vector<std::error_code>{std::make_error_code(std::errc::no_buffer_space)});
    EXPECT_TRUE(m_probe.received().empty());
}

TEST_F(SessionTest, ARelayThatTakesNothingIsDropped)
{
    ProxyTimings timings = sessionTestTimings();
    // The limit is 262144 bytes, so a fifth message of 60000 bytes waiting in the queue already
    // passes it; the hundred sent below come to 6000000.
    timings.maxSendQueueBytes = 256 * 1024;
    ProxyManager manager;
    manager.setTimings(timings);
    manager.init();
    FakeRelay relay;
    manager.addProxy("127.0.0.1", relay.port(), 0);
    const auto proxy = manager.findProxy("127.0.0.1", relay.port());
    ASSERT_TRUE(waitUntil([&] { return proxy->isReady(); }));
    Probe probe;
    const uint32_t id = manager.openSession(7171, probe.onReceive(), probe.onDisconnect());
    // The open frame has to be read before the relay stops reading, or the test could not tell
    // that the session uses it.
    ASSERT_TRUE(waitUntil([&] { return opened(relay, id); }));
    relay.setReading(false);
    // Far more than the socket buffers take.
    for (int i = 0; i < 100; ++i)
        manager.send(id, bytes(std::string(60000, 'q')));
    // The drop is seen through the ping value, which the proxy sets to this constant when it loses
    // its relay.
    EXPECT_TRUE(waitUntil([&] { return proxy->getPing() == Proxy::kPingAfterDrop; }));
    relay.setReading(true);
    manager.terminate();
}

} // namespace
