#pragma once

// A TCP listener for scripts. Each acceptNext takes one incoming connection
// and raises "onAccept" (self, connection, error text, error value) when it
// completes, successfully or not; a script calls acceptNext again to take
// the next one. Closing the server while an accept is pending completes it
// with the aborted error.
//
// It listens on 127.0.0.1 unless a script names another address: a
// server a script opens for a helper of its own is not reachable from
// other machines by accident.

#include "declarations.h"

#include <framework/lua/luaobject.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <system_error>

struct ConnectionAcceptor;

class Server : public LuaObject
{
public:
    static constexpr std::string_view kDefaultAddress = "127.0.0.1";

    // Listens on the IPv4 address (the default one when empty) and port.
    // Throws std::system_error when it cannot.
    Server(uint16_t port, std::string_view address);
    ~Server() override;

    // Null, with the reason logged, when the server cannot listen.
    static ServerPtr create(int port, std::string_view address);

    bool isOpen() const { return m_open; }
    // The port it listens on: the one the system chose for a server made on
    // port 0. 0 once closed.
    uint16_t getPort() const;
    void acceptNext();
    // Throws std::system_error when the socket cannot be closed.
    void close();

private:
    void onAccept(const ConnectionPtr& connection, const std::error_code& error);

    bool m_open = true;
    std::unique_ptr<ConnectionAcceptor> m_acceptor;
};
