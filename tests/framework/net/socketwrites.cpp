/*
 * Defines send and sendmsg in the program itself, so calls that bind to these symbols add one to a
 * counter for their descriptor before going on to the next definition in lookup order. A test
 * finds its descriptor by local port and reads the counter. Counts run on for the life of the
 * process, so a reused descriptor number continues the old count.
 */
#include "socketwrites.h"

#include <array>
#include <atomic>

#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

std::array<std::atomic<uint64_t>, 4096> s_writes{};

void countWrite(int socket)
{
    // Descriptors below 0 or from 4096 up go uncounted, but their calls are still forwarded.
    if (socket >= 0 && static_cast<size_t>(socket) < s_writes.size())
        s_writes[static_cast<size_t>(socket)].fetch_add(1, std::memory_order_relaxed);
}

template<typename Function>
Function next(const char* name)
{
    // RTLD_NEXT skips this program's own definition; finding that again would recurse without end.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}

extern "C" ssize_t send(int socket, const void* bytes, size_t size, int flags)
{
    using Send = ssize_t (*)(int, const void*, size_t, int);
    static const Send real = next<Send>("send");
    countWrite(socket);
    return real(socket, bytes, size, flags);
}

extern "C" ssize_t sendmsg(int socket, const msghdr* message, int flags)
{
    using SendMessage = ssize_t (*)(int, const msghdr*, int);
    static const SendMessage real = next<SendMessage>("sendmsg");
    countWrite(socket);
    return real(socket, message, flags);
}

namespace SocketWrites {

uint64_t countOn(int socket)
{
    // at() throws for a descriptor out of range, including the -1 of a failed findByLocalPort,
    // which converts to a huge index.
    return s_writes.at(static_cast<size_t>(socket)).load(std::memory_order_relaxed);
}

int findByLocalPort(uint16_t port)
{
    for (int socket = 0; socket < static_cast<int>(s_writes.size()); ++socket) {
        sockaddr_in address{};
        // getsockname overwrites the length, so it is set afresh for each descriptor.
        socklen_t length = sizeof(address);
        if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.sin_family == AF_INET &&
            ntohs(address.sin_port) == port)
            return socket;
    }
    return -1;
}

}
