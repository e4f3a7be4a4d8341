#pragma once

// Where recorded sessions are kept: the folder "records" of the write
// directory. A record is named by a plain file name, so that a name can
// never reach a file outside that folder; the folder and the records are
// readable by their owner only, since records hold deciphered traffic.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace RecordFiles {

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The record's path; none, with the reason logged, for a name that is not a
// plain file name, or while there is no write directory.
std::optional<std::filesystem::path> pathOf(std::string_view name);

// Makes the folder when needed and opens the record for writing, emptied;
// null, with the reason logged, when that fails. The record is never a
// link to elsewhere.
File create(const std::filesystem::path& path);

}
