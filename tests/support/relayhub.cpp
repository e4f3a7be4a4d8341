/*
 * Carries sessions between relay connections and a game server on loopback. The first open of a
 * session connects a socket and starts a reader thread; fromClient writes to that socket in packet
 * order, and the reader frames the server's answers for every current carrier. Both directions
 * meet in the session's Upstream under m_mutex, which is how the reader knows what to acknowledge.
 * Sessions stay in the map until the hub is destroyed, so the reference each reader holds remains
 * valid.
 */
#include "relayhub.h"

#include "fakerelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Apart from socket and reader, the fields are touched only with m_mutex held.
struct RelayHub::Upstream
{
    int socket = -1;
    uint32_t nextClientPacket = 1;
    // Client packets that arrived ahead of a gap, keyed by id so the lowest comes first.
    std::map<uint32_t, std::string> early;
    uint32_t nextServerPacket = 1;
    std::map<int, Sender> carriers;
    std::thread reader;
};

RelayHub::RelayHub(ServerSizes sizes) : m_serverSizes(sizes) {}

RelayHub::~RelayHub()
{
    // Set before joining, or a reader on a quiet connection would never end. The mutex is not
    // taken here because a reader may need it to finish, and the socket closes only after the join
    // because the reader polls it.
    m_stopping = true;
    for (auto& [session, upstream] : m_sessions) {
        upstream->reader.join();
        ::close(upstream->socket);
    }
}

void RelayHub::open(uint32_t session, uint16_t port, int carrier, Sender send)
{
    std::lock_guard lock(m_mutex);
    auto& upstream = m_sessions[session];
    if (!upstream) {
        upstream = std::make_unique<Upstream>();
        upstream->socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        ::connect(upstream->socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        const int on = 1;
        ::setsockopt(upstream->socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        upstream->reader = std::thread([this, session, raw = upstream.get()] { readUpstream(session, *raw); });
    }
    // Later opens only add a carrier, or replace the sender of the same one; their port is not
    // used.
    upstream->carriers[carrier] = std::move(send);
}

void RelayHub::fromClient(uint32_t session, uint32_t packet, const std::string& message)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_sessions.find(session);
    if (found == m_sessions.end())
        return;
    Upstream& upstream = *found->second;
    // Already forwarded, for instance a repeat through another carrier.
    if (packet < upstream.nextClientPacket)
        return;
    upstream.early.emplace(packet, message);
    // If 2 arrives before 1, it waits; when 1 comes, both go out and nextClientPacket becomes 3.
    while (!upstream.early.empty() && upstream.early.begin()->first == upstream.nextClientPacket) {
        const std::string& bytes = upstream.early.begin()->second;
        ::send(upstream.socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        m_forwarded.push_back(upstream.nextClientPacket++);
        upstream.early.erase(upstream.early.begin());
    }
}

void RelayHub::close(uint32_t session, int carrier)
{
    // Only the carrier goes; the server connection stays for others to carry on.
    std::lock_guard lock(m_mutex);
    if (const auto found = m_sessions.find(session); found != m_sessions.end())
        found->second->carriers.erase(carrier);
}

void RelayHub::dropCarrier(int carrier)
{
    std::lock_guard lock(m_mutex);
    for (auto& [session, upstream] : m_sessions)
        upstream->carriers.erase(carrier);
}

std::vector<uint32_t> RelayHub::forwarded() const
{
    std::lock_guard lock(m_mutex);
    return m_forwarded;
}

void RelayHub::readUpstream(uint32_t session, Upstream& upstream)
{
    std::string received;
    while (!m_stopping) {
        pollfd entry{upstream.socket, POLLIN, 0};
        // The 20 ms timeout bounds how long a stop goes unnoticed.
        if (::poll(&entry, 1, 20) <= 0)
            continue;
        char buffer[65536];
        const ssize_t got = ::recv(upstream.socket, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return;
        received.append(buffer, static_cast<size_t>(got));
        // Whole game messages: a u16 size, then the body it gives.
        while (received.size() >= 2) {
            const size_t size = static_cast<uint8_t>(received[0]) + 256 * static_cast<uint8_t>(received[1]);
            // In Blocks, a size of 3 means 3 * 8 + 4 = 28 body bytes, and 28 is written to the
            // frame.
            const size_t length = m_serverSizes == ServerSizes::Blocks ? size * 8 + 4 : size;
            if (received.size() < 2 + length)
                break;
            const std::string message =
                std::string{static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)} + received.substr(2, length);
            received.erase(0, 2 + length);
            std::lock_guard lock(m_mutex);
            // After client packets 1 and 2 this is 2; before any it is 0.
            const uint32_t ack = m_withholdAcks ? 0 : upstream.nextClientPacket - 1;
            const std::string frame = RelayPeerCodec::encode(session, upstream.nextServerPacket++, ack, message);
            // Runs under m_mutex, which is not recursive, so a sender must not call back into the
            // hub.
            for (const auto& [carrier, send] : upstream.carriers)
                send(frame);
        }
    }
}
