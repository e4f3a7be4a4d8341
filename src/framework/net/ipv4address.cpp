#include "ipv4address.h"

#include <framework/core/logger.h>

#include <arpa/inet.h>

#include <system_error>

namespace ipv4 {

std::string iptostring(uint32_t ip)
{
    in_addr address{};
    address.s_addr = ip;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof(text));
    return text;
}

uint32_t stringtoip(std::string_view text)
{
    in_addr address{};
    if (inet_pton(AF_INET, std::string(text).c_str(), &address) != 1)
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), "stringtoip");
    return address.s_addr;
}

std::vector<uint32_t> listSubnetAddresses(uint32_t ip, uint8_t prefix)
{
    if (prefix >= 32)
        return {ip};
    if (prefix < kShortestListedPrefix) {
        g_logger.warning("listSubnetAddresses: the prefix {} is shorter than {}; its subnet is not listed", prefix, kShortestListedPrefix);
        return {};
    }

    const uint32_t hostMask = 0xffffffffu >> prefix;
    // The address number holds its bytes in network order; the arithmetic
    // on the subnet needs them in host order.
    const uint32_t network = ntohl(ip) & ~hostMask;
    std::vector<uint32_t> addresses;
    addresses.reserve(hostMask + 1);
    for (uint32_t host = 0; host <= hostMask; ++host) {
        const uint32_t candidate = network | host;
        // The filter looks at the last octet alone, whatever the prefix.
        const uint32_t lastOctet = candidate & 0xff;
        if (lastOctet == 0 || lastOctet == 255)
            continue;
        addresses.push_back(htonl(candidate));
    }
    return addresses;
}

}
