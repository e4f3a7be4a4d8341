#pragma once

// IPv4 addresses as scripts hold them: a number whose bytes are the address
// as a socket stores it in memory, so the first octet of "127.0.0.1" is the
// lowest byte. The network classes report remote addresses in this form.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ipv4 {

// A subnet of a shorter prefix would list more than 65536 addresses.
constexpr uint8_t kShortestListedPrefix = 16;

// "a.b.c.d", decimal octets without leading zeros.
std::string iptostring(uint32_t ip);
// Throws std::system_error (invalid argument) for a text that is no dotted
// IPv4 address.
uint32_t stringtoip(std::string_view text);
// The addresses of the subnet of `ip` whose network part is `prefix` bits
// long, ascending, without those whose last octet is 0 or 255; for a prefix
// of 32 or more, `ip` alone whatever it ends in. A prefix shorter than
// kShortestListedPrefix lists nothing and logs a warning.
std::vector<uint32_t> listSubnetAddresses(uint32_t ip, uint8_t prefix);

}
