#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/uuid/uuid.hpp>

namespace Uuid {

// A version 4 UUID from the operating system's random source.
boost::uuids::uuid random();

// 36 characters: lower-case hexadecimal with hyphens after the 4th, 6th,
// 8th and 10th byte.
std::string toText(const boost::uuids::uuid& uuid);

// Reads UUID text leniently, as stored texts have always been read: braces
// around it are allowed, hyphens anywhere are skipped, and the hexadecimal
// digits of either case must give exactly 16 bytes.
std::optional<boost::uuids::uuid> fromText(std::string_view text);

}
