/*
 * Writes the bytes into a cached FileStream and rewinds it, so that reading starts at the first
 * byte.
 */
#include "memorystream.h"

#include <framework/resources/filestream.h>

std::shared_ptr<FileStream> memoryStream(const std::string& bytes, std::string name)
{
    auto stream = std::make_shared<FileStream>(std::move(name), nullptr, false);
    stream->cache();
    stream->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream->seek(0);
    return stream;
}
