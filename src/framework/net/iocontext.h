#pragma once

// The game I/O context: the game connections, the script-visible server and
// what other threads hand to a protocol all run on it. No thread of its own
// runs it; the logic thread runs its ready handlers with Connection::poll.
// NOTE: it is built before and destroyed after every manager that may hold
// a connection.

namespace asio {
class io_context;
}

extern asio::io_context g_ioContext;
