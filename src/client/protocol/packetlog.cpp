#include "packetlog.h"

#include <framework/resources/resourcemanager.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace PacketLog {

void append(std::string_view entry)
{
    // Without a write directory, the process's current directory: a parse
    // fault always leaves its record.
    const std::filesystem::path folder = g_resources.getWriteDir();
    const std::filesystem::path path = folder / kFileName;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size + entry.size() > kSizeLimit)
        std::filesystem::rename(path, folder / kPreviousFileName, error);
    std::ofstream file(path, std::ios::binary | std::ios::app);
    if (file)
        file.write(entry.data(), static_cast<std::streamsize>(entry.size()));
}

}
