#pragma once

// The work directory of a fuzz target: a fresh folder under the temporary
// directory, mounted as the resource manager's search path, where inputs are
// written as files before the code under test opens them. It is the write
// directory too, so that what the code writes (the record of a message that
// failed to parse) stays in it rather than in the current directory.

#include <framework/core/logger.h>
#include <framework/resources/resourcemanager.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <stdlib.h>

namespace fuzzwork {

inline std::filesystem::path& directory()
{
    static std::filesystem::path path;
    return path;
}

// Logs only fatal errors, makes and mounts the folder; at exit `releaseFirst`
// lets go of what the target loaded from it, then the resources end and the
// folder goes.
inline void open(void (*releaseFirst)() = nullptr)
{
    g_logger.setLevel(Fw::LogFatal);
    std::string pattern = (std::filesystem::temp_directory_path() / "zbfuzz-XXXXXX").string();
    directory() = mkdtemp(pattern.data());
    g_resources.init(nullptr);
    g_resources.setWriteDir(directory().string());
    static void (*release)() = nullptr;
    release = releaseFirst;
    std::atexit([] {
        if (release)
            release();
        g_resources.terminate();
        std::filesystem::remove_all(directory());
    });
}

// The bytes as the file `name` of the folder, replacing what it held.
inline void writeFile(const std::string& name, std::string_view bytes)
{
    std::ofstream(directory() / name, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void writeFile(const std::string& name, const uint8_t* data, size_t size)
{
    writeFile(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

} // namespace fuzzwork
