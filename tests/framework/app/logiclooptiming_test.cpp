// The logic loop's pacing waits serve the game connections: against a peer
// on the loopback interface.

#include <framework/app/logiclooptiming.h>
#include <framework/net/connection.h>
#include <support/loopbackpeer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(LogicLoopTiming, wakesAtItsTimeAndRunsTheRepliesThatArriveMeanwhile)
{
    LogicLoopTiming& timing = LogicLoopTiming::instance();
    // Nothing pending: a plain sleep.
    int64_t wakeUp = timing.micros() + 20'000;
    timing.sleepUntil(wakeUp);
    EXPECT_GE(timing.micros(), wakeUp);
    EXPECT_LT(timing.micros(), wakeUp + 500'000);

    LoopbackListener listener;
    const auto connection = std::make_shared<Connection>();
    bool connected = false;
    connection->connect("127.0.0.1", listener.port(), [&] { connected = true; });
    const auto connectBy = std::chrono::steady_clock::now() + 5s;
    while (!connected && std::chrono::steady_clock::now() < connectBy)
        Connection::poll();
    ASSERT_TRUE(connected);
    LoopbackPeer peer = listener.accept();

    int64_t receivedAt = -1;
    connection->read(3, [&](const uint8_t*, uint16_t) { receivedAt = timing.micros(); });
    std::thread sender([&peer] {
        std::this_thread::sleep_for(30ms);
        peer.send("abc");
    });
    const int64_t start = timing.micros();
    wakeUp = start + 400'000;
    timing.sleepUntil(wakeUp);
    sender.join();
    // Handled as it arrived, and the wait still lasted its time.
    EXPECT_GE(receivedAt, start);
    EXPECT_LT(receivedAt, start + 250'000);
    EXPECT_GE(timing.micros(), wakeUp);

    connection->close();
    for (int pass = 0; pass < 10; ++pass)
        Connection::poll();
}

}
