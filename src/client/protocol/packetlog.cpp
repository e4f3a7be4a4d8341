#include "packetlog.h"

#include <framework/resources/resourcemanager.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace PacketLog {

void append(std::string_view entry)
{
    const std::string& writeDir = g_resources.getWriteDir();
    if (writeDir.empty())
        return;
    const std::filesystem::path path = std::filesystem::path(writeDir) / kFileName;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size + entry.size() > kSizeLimit)
        std::filesystem::rename(path, std::filesystem::path(writeDir) / kPreviousFileName, error);
    std::ofstream file(path, std::ios::binary | std::ios::app);
    if (file)
        file.write(entry.data(), static_cast<std::streamsize>(entry.size()));
}

}
