#pragma once

// The record of the server messages that failed to parse, one entry per
// failed buffer, kept as "packet.log" in the user write directory for
// whoever looks into a fault. The server chooses what fails, so the file is
// capped: an entry that would take it past kSizeLimit first moves it to
// "packet.log.1" (in place of an older one) and starts a new file. Without
// a write directory the files are kept in the process's current directory;
// a file that cannot be written is skipped silently, since the error itself
// is in the log already.

#include <cstdint>
#include <string_view>

namespace PacketLog {

constexpr std::string_view kFileName = "packet.log";
constexpr std::string_view kPreviousFileName = "packet.log.1";
constexpr uintmax_t kSizeLimit = 1024 * 1024;

void append(std::string_view entry);

}
