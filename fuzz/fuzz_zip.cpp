// Unpacking a ZIP archive held in memory, as scripts hand downloads to it.

#include <framework/core/logger.h>
#include <framework/resources/ziparchive.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every malformed input logs an error line; writing them would be most
    // of the work.
    g_logger.setLevel(Fw::LogFatal);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Not a path of the file system: the input is always the archive itself.
    const ZipArchive::FileSource noFiles{
        [](const std::string&) { return false; },
        [](const std::string&) { return std::string(); },
    };
    const std::string_view archive(reinterpret_cast<const char*>(data), size);
    const ZipArchive::Files files = ZipArchive::decompressArchive(archive, noFiles);
    // What came out packs again.
    if (!files.empty())
        (void)ZipArchive::createArchive(files);
    return 0;
}
