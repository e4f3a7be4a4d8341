#pragma once

// Counts the calls that hand bytes to one socket (send and sendmsg, the two
// that asio makes), by standing in for the C library's functions in this
// test program and passing every call on.

#include <cstdint>

namespace SocketWrites {

uint64_t countOn(int socket);

// The descriptor of this process's IPv4 socket bound to the local port; -1
// when there is none.
int findByLocalPort(uint16_t port);

}
