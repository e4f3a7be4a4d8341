// Small little-endian reads from a file stream, straight from the file and
// from its cached copy, as the sprite and thing loaders do them.

#include <framework/resources/filestream.h>
#include <framework/resources/resourcemanager.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr uint32_t kFileSize = 64 * 1024;

// A file of kFileSize bytes mounted at the root of a file system of its own.
class MountedFile
{
public:
    MountedFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        std::ofstream(m_dir / "data.bin", std::ios::binary) << std::string(kFileSize, '\x5a');
        m_resources.init(nullptr);
        m_resources.addSearchPath(m_dir.string());
    }
    ~MountedFile()
    {
        m_resources.terminate();
        std::filesystem::remove_all(m_dir);
    }

    FileStreamPtr open() { return m_resources.openFile("/data.bin"); }

private:
    std::filesystem::path m_dir;
    ResourceManager m_resources;
};

template<typename Read>
void readWholeFile(benchmark::State& state, bool cached, uint32_t width, Read read)
{
    MountedFile file;
    const FileStreamPtr stream = file.open();
    if (cached)
        stream->cache();
    uint64_t sum = 0;
    for (auto _ : state) {
        stream->seek(0);
        for (uint32_t offset = 0; offset + width <= kFileSize; offset += width)
            sum += read(*stream);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * (kFileSize / width));
}

void BM_FileStreamGetU8(benchmark::State& state)
{
    readWholeFile(state, state.range(0) != 0, 1, [](FileStream& s) { return s.getU8(); });
}

void BM_FileStreamGetU16(benchmark::State& state)
{
    readWholeFile(state, state.range(0) != 0, 2, [](FileStream& s) { return s.getU16(); });
}

void BM_FileStreamGetU32(benchmark::State& state)
{
    readWholeFile(state, state.range(0) != 0, 4, [](FileStream& s) { return s.getU32(); });
}

}

// Argument: 0 reads from the file, 1 from the cached copy.
BENCHMARK(BM_FileStreamGetU8)->Arg(0)->Arg(1);
BENCHMARK(BM_FileStreamGetU16)->Arg(0)->Arg(1);
BENCHMARK(BM_FileStreamGetU32)->Arg(0)->Arg(1);
