#pragma once

// The far side that fake relays share when they relay: one connection to
// the game server (127.0.0.1 at the port of the open frame) per session,
// whichever relay opened it. Client data frames are forwarded in packet
// order, once, as the raw game messages they carry; what the game server
// sends is split into its messages, each sent as a data frame with the
// hub's own packet ids and the acknowledgement of the client's packets
// through every relay connection that carries the session.
//
// A client's relay frame gives the length of its message in bytes. Where the
// game server's own size field counts blocks (the newer framing), the hub
// writes the body's byte length in its place, as relays do.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RelayHub
{
public:
    using Sender = std::function<void(const std::string& frame)>;

    enum class ServerSizes {
        Bytes,
        // Blocks of 8 bytes, after a 4-byte word.
        Blocks,
    };

    explicit RelayHub(ServerSizes sizes = ServerSizes::Bytes);
    ~RelayHub();
    RelayHub(const RelayHub&) = delete;
    RelayHub& operator=(const RelayHub&) = delete;

    // Acknowledgements of 0 from now on.
    void withholdAcknowledgements(bool withhold) { m_withholdAcks = withhold; }

    // A relay connection carries the session from now on.
    void open(uint32_t session, uint16_t port, int carrier, Sender send);
    void fromClient(uint32_t session, uint32_t packet, const std::string& message);
    void close(uint32_t session, int carrier);
    // The relay connection ended.
    void dropCarrier(int carrier);
    // The client packet ids forwarded so far, in order.
    std::vector<uint32_t> forwarded() const;

private:
    struct Upstream;

    void readUpstream(uint32_t session, Upstream& upstream);

    mutable std::mutex m_mutex;
    std::map<uint32_t, std::unique_ptr<Upstream>> m_sessions;
    std::vector<uint32_t> m_forwarded;
    const ServerSizes m_serverSizes;
    std::atomic<bool> m_withholdAcks{false};
    std::atomic<bool> m_stopping{false};
};
