/*
 * Serves each connection with the loop in serve(), which receives bytes, cuts them into frames,
 * acts on each frame and records it. Pings queue a pong for later, and other frames go to the hub
 * if there is one. The test's calls mostly change fields under m_mutex, which the loop picks up on
 * its next pass, and m_changed wakes the waiting calls. Writes take m_sendMutex, after m_mutex
 * where both are held.
 */
#include "fakerelay.h"

#include "relayhub.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <thread>

namespace {

constexpr auto kPollStep = std::chrono::milliseconds(2);

// Lowest byte first: 0x01020304 is appended as 04 03 02 01.
void putU32(std::string& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}

namespace RelayPeerCodec {

// Reads from the highest byte down: 2C 01 00 00 gives 1 * 256 + 44 = 300. The caller must make
// sure that four bytes exist from `at` on.
uint32_t u32At(std::string_view bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value * 256 + static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

std::string encode(uint32_t session, uint32_t packet, uint32_t word, std::string_view payload, std::optional<uint16_t> size)
{
    // The size leaves out its own two bytes: a payload of 5 gives 17 in a frame of 19 bytes. A
    // given size changes the field only, not the bytes that follow. The 16-bit field is true for
    // payloads up to 65523 bytes.
    const uint16_t sizeField = size.value_or(static_cast<uint16_t>(12 + payload.size()));
    std::string frame{static_cast<char>(sizeField & 0xFF), static_cast<char>(sizeField >> 8)};
    putU32(frame, session);
    putU32(frame, packet);
    putU32(frame, word);
    return frame + std::string(payload);
}

std::optional<RelayPeerFrame> take(std::string& bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    const size_t size = static_cast<uint8_t>(bytes[0]) + 256 * static_cast<uint8_t>(bytes[1]);
    // A size under 12 takes nothing either, because session, packet and word alone need 12. In
    // both cases the bytes stay as they were.
    if (bytes.size() < 2 + size || size < 12)
        return std::nullopt;
    RelayPeerFrame frame;
    frame.size = static_cast<uint16_t>(size);
    frame.session = u32At(bytes, 2);
    frame.packet = u32At(bytes, 6);
    frame.word = u32At(bytes, 10);
    frame.payload = bytes.substr(14, size - 12);
    bytes.erase(0, 2 + size);
    return frame;
}

}

struct FakeRelay::Connection
{
    int number = 0;
    // Unique among the connections of every relay, as the hub tells them apart.
    int carrier = 0;
    // Counts the pongs queued, whether or not they have been sent yet.
    int pingsAnswered = 0;
    // When each pending pong is due, with its bytes.
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>> pongs;
};

// m_service is the last member, so the mutex and the state that serve() uses exist before a
// connection can come in.
FakeRelay::FakeRelay() : m_service([this](ServerChannel& channel) { serve(channel); }) {}

FakeRelay::~FakeRelay()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Called without m_mutex, which serve() needs in order to see m_stopping and leave.
    m_service.stop();
}

void FakeRelay::setPongDelay(std::optional<std::chrono::milliseconds> delay)
{
    std::lock_guard lock(m_mutex);
    m_pongDelay = delay;
}

void FakeRelay::setPongsPerConnection(std::optional<int> count)
{
    std::lock_guard lock(m_mutex);
    m_pongsPerConnection = count;
}

FakeRelay::Frames FakeRelay::frames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

bool FakeRelay::waitFor(const std::function<bool(const Frames&)>& condition, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // The condition runs with m_mutex held, so it must not call the relay's own methods that lock
    // it. On a timeout the result is the condition's last answer.
    return m_changed.wait_for(lock, timeout, [&] { return condition(m_frames); });
}

bool FakeRelay::waitForConnections(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_connections >= count; });
}

void FakeRelay::send(std::string_view bytes)
{
    std::lock_guard lock(m_mutex);
    // Holding m_mutex keeps the channel alive during the write, since serve() clears m_latest
    // under it before returning. Without a connection the bytes are dropped.
    if (m_latest)
        sendOn(*m_latest, bytes);
}

void FakeRelay::sendOn(ServerChannel& channel, std::string_view bytes)
{
    std::lock_guard lock(m_sendMutex);
    channel.send(bytes);
}

void FakeRelay::relayTo(std::shared_ptr<RelayHub> hub)
{
    std::lock_guard lock(m_mutex);
    m_hub = std::move(hub);
}

void FakeRelay::setReading(bool reading)
{
    std::lock_guard lock(m_mutex);
    m_reading = reading;
}

void FakeRelay::dropConnection()
{
    std::lock_guard lock(m_mutex);
    // Only a request: serve() does the reset on its next pass, and the start of the next
    // connection clears the flag.
    m_dropRequested = true;
}

void FakeRelay::serve(ServerChannel& channel)
{
    Connection connection;
    {
        std::lock_guard lock(m_mutex);
        static std::atomic<int> s_carriers{0};
        connection.number = ++m_connections;
        connection.carrier = ++s_carriers;
        m_latest = &channel;
        m_dropRequested = false;
    }
    m_changed.notify_all();
    std::string received;
    for (;;) {
        bool closed = false;
        bool reading = true;
        {
            std::lock_guard lock(m_mutex);
            reading = m_reading;
        }
        // While reading is off, closed stays false, so a client that hangs up is noticed only once
        // reading is on again.
        if (reading)
            received += channel.receive(64 * 1024, kPollStep, &closed);
        else
            std::this_thread::sleep_for(kPollStep);
        {
            std::lock_guard lock(m_mutex);
            // Frames are taken before the checks for an end, so those that arrived together with
            // the close are still recorded.
            while (std::optional<RelayPeerFrame> frame = RelayPeerCodec::take(received)) {
                frame->connection = connection.number;
                handleFrame(connection, channel, *frame);
                m_frames.push_back(std::move(*frame));
            }
            if (closed || m_stopping || m_dropRequested) {
                // The hub's callback refers to this channel, which is gone once serve() returns,
                // so the carrier is dropped first.
                if (m_hub)
                    m_hub->dropCarrier(connection.carrier);
                if (m_dropRequested && m_latest == &channel)
                    channel.reset();
                if (m_latest == &channel)
                    m_latest = nullptr;
                m_changed.notify_all();
                return;
            }
            answerPings(connection, channel);
        }
        m_changed.notify_all();
    }
}

void FakeRelay::handleFrame(Connection& connection, ServerChannel& channel, RelayPeerFrame& frame)
{
    if (frame.session == 0) {
        // With a limit of 2, the third ping finds pingsAnswered at 2 and is only recorded. Pings
        // that come while no delay is set do not count towards the limit.
        if (m_pongDelay && (!m_pongsPerConnection || connection.pingsAnswered < *m_pongsPerConnection)) {
            ++connection.pingsAnswered;
            // The pong mirrors the ping.
            connection.pongs.emplace_back(
                std::chrono::steady_clock::now() + *m_pongDelay, RelayPeerCodec::encode(0, frame.packet, frame.word, frame.payload));
        }
        return;
    }
    if (!m_hub)
        return;
    // The packet field picks the action: 0 opens the session with the low 16 bits of word,
    // 0xFFFFFFFF closes it, and other values carry payload.
    if (frame.packet == 0)
        m_hub->open(frame.session, static_cast<uint16_t>(frame.word), connection.carrier,
            [this, &channel](const std::string& bytes) { sendOn(channel, bytes); });
    else if (frame.packet == 0xFFFFFFFF)
        m_hub->close(frame.session, connection.carrier);
    else
        m_hub->fromClient(frame.session, frame.packet, frame.payload);
}

void FakeRelay::answerPings(Connection& connection, ServerChannel& channel)
{
    // Only the front is checked, so pongs leave in the order of their pings even if the delay was
    // shortened in between. With a delay of 0 they go out in the pass that read the ping.
    while (!connection.pongs.empty() && connection.pongs.front().first <= std::chrono::steady_clock::now()) {
        sendOn(channel, connection.pongs.front().second);
        connection.pongs.pop_front();
    }
}
