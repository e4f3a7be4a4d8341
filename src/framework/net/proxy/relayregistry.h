#pragma once

// What the relay connections and the proxied sessions share on the proxy
// thread, and only there.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>

class Proxy;

// Where a relay connection hands what it reads for a session.
class RelaySessionSink
{
public:
    virtual ~RelaySessionSink() = default;
    // One data frame's packet id, acknowledgement and game message (with its
    // u16 length); the bytes live until the call returns.
    virtual void onRelayedPacket(Proxy& from, uint32_t packetId, uint32_t acknowledgement, std::span<const uint8_t> message) = 0;
    // The relay says the session closed.
    virtual void onRelayClosedSession(Proxy& from) = 0;
};

struct RelayRegistry
{
    // The owners of the running relay connections, in the order of their
    // addresses, which sessions walk to choose.
    std::set<std::shared_ptr<Proxy>> liveProxies;
    std::map<uint32_t, std::weak_ptr<RelaySessionSink>> sessionsById;
};
