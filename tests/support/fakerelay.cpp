#include "fakerelay.h"

#include <algorithm>
#include <deque>

namespace {

constexpr auto kPollStep = std::chrono::milliseconds(2);

void putU32(std::string& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}

namespace RelayPeerCodec {

uint32_t u32At(std::string_view bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value * 256 + static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

std::string encode(uint32_t session, uint32_t packet, uint32_t word, std::string_view payload, std::optional<uint16_t> size)
{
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
    int pingsAnswered = 0;
    // When each pending pong is due, with its bytes.
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>> pongs;
};

FakeRelay::FakeRelay() : m_service([this](ServerChannel& channel) { serve(channel); }) {}

FakeRelay::~FakeRelay()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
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
    if (m_latest)
        m_latest->send(bytes);
}

void FakeRelay::dropConnection()
{
    std::lock_guard lock(m_mutex);
    m_dropRequested = true;
}

void FakeRelay::serve(ServerChannel& channel)
{
    Connection connection;
    {
        std::lock_guard lock(m_mutex);
        connection.number = ++m_connections;
        m_latest = &channel;
        m_dropRequested = false;
    }
    m_changed.notify_all();
    std::string received;
    for (;;) {
        bool closed = false;
        received += channel.receive(64 * 1024, kPollStep, &closed);
        {
            std::lock_guard lock(m_mutex);
            while (std::optional<RelayPeerFrame> frame = RelayPeerCodec::take(received)) {
                frame->connection = connection.number;
                if (frame->session == 0 && m_pongDelay && (!m_pongsPerConnection || connection.pingsAnswered < *m_pongsPerConnection)) {
                    ++connection.pingsAnswered;
                    // The pong mirrors the ping.
                    connection.pongs.emplace_back(std::chrono::steady_clock::now() + *m_pongDelay,
                        RelayPeerCodec::encode(0, frame->packet, frame->word, frame->payload));
                }
                m_frames.push_back(std::move(*frame));
            }
            if (closed || m_stopping || m_dropRequested) {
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

void FakeRelay::answerPings(Connection& connection, ServerChannel& channel)
{
    while (!connection.pongs.empty() && connection.pongs.front().first <= std::chrono::steady_clock::now()) {
        channel.send(connection.pongs.front().second);
        connection.pongs.pop_front();
    }
}
