#pragma once

// A listening socket on the game I/O context, into which a Connection
// accepts (Connection::accept). Kept apart so that only the files that
// listen see asio's acceptor.

#include "iocontext.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

struct ConnectionAcceptor
{
    ConnectionAcceptor() : acceptor(g_ioContext) {}

    asio::ip::tcp::acceptor acceptor;
};
