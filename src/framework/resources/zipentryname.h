#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ZipArchive {

constexpr size_t kMaxEntryNameLength = 1023;

// The one rule by which entry names are let into or out of an archive: a
// name must stay inside the folder it is unpacked into, so it may not be
// absolute, name a drive, climb with "..", or hide a different name behind a
// zero byte (C strings would cut it there). Gives the name with every '\'
// turned into '/', or nothing when the name is refused.
std::optional<std::string> normalizeEntryName(std::string_view name);

}
