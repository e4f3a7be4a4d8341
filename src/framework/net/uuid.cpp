#include "uuid.h"

#include <framework/core/exception.h>

#include <boost/uuid/uuid_io.hpp>
#include <openssl/rand.h>

namespace {

std::optional<uint8_t> hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

}

namespace Uuid {

boost::uuids::uuid random()
{
    boost::uuids::uuid uuid;
    if (RAND_bytes(uuid.data, static_cast<int>(uuid.size())) != 1)
        throw stdext::exception("the system's random source failed");
    // RFC 4122: variant 10xx in byte 8, version 4 in the high nibble of byte 6.
    uuid.data[8] = static_cast<uint8_t>((uuid.data[8] & 0x3F) | 0x80);
    uuid.data[6] = static_cast<uint8_t>((uuid.data[6] & 0x0F) | 0x40);
    return uuid;
}

std::string toText(const boost::uuids::uuid& uuid)
{
    return boost::uuids::to_string(uuid);
}

std::optional<boost::uuids::uuid> fromText(std::string_view text)
{
    if (text.starts_with('{')) {
        if (!text.ends_with('}') || text.size() < 2)
            return std::nullopt;
        text = text.substr(1, text.size() - 2);
    }
    boost::uuids::uuid uuid;
    size_t digits = 0;
    for (const char c : text) {
        if (c == '-')
            continue;
        const std::optional<uint8_t> value = hexDigit(c);
        if (!value || digits == 2 * uuid.size())
            return std::nullopt;
        uint8_t& byte = uuid.data[digits / 2];
        byte = digits % 2 == 0 ? static_cast<uint8_t>(*value << 4) : static_cast<uint8_t>(byte | *value);
        ++digits;
    }
    if (digits != 2 * uuid.size())
        return std::nullopt;
    return uuid;
}

}
