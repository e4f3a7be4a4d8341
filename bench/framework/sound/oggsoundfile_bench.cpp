// The streaming refill: 102,400 decoded bytes at a time from a 30 s stereo
// file, through OggSoundFile over a cached FileStream, beside vorbisfile
// reading the same bytes through plain memory callbacks.

#include <support/oggwriter.h>

#include <framework/resources/resourcemanager.h>
#include <framework/sound/soundfile.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

namespace {

// Times filling a fixed buffer from a looping Vorbis tone, once through SoundFile and once by
// calling vorbisfile directly. Both decode the same encoded bytes: MountedSound writes them to a
// temporary directory for the resource system, while Memory and its three callbacks serve them
// from RAM. When a refill comes up short, either loop rewinds to the start and carries on.
constexpr int32_t kRefillBytes = 102400;

const std::string& thirtySecondsOfStereo()
{
    // Encoded once, on the first call; the reference stays valid, so Memory can point at the
    // string.
    static const std::string bytes = encodeOggTone({.channels = 2, .rate = 44100, .frames = framesOf(30.0, 44100)});
    return bytes;
}

// The file mounted at the root of g_resources, which the loader reads.
class MountedSound
{
public:
    MountedSound()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        std::ofstream(m_dir / "tone.ogg", std::ios::binary) << thirtySecondsOfStereo();
        g_resources.init(nullptr);
        g_resources.addSearchPath(m_dir.string());
    }
    ~MountedSound()
    {
        g_resources.terminate();
        std::filesystem::remove_all(m_dir);
    }

    MountedSound(const MountedSound&) = delete;
    MountedSound& operator=(const MountedSound&) = delete;

private:
    std::filesystem::path m_dir;
};

void BM_OggSoundFileRefill(benchmark::State& state)
{
    const MountedSound mounted;
    const SoundFilePtr file = SoundFile::loadSoundFile("/tone.ogg");
    std::vector<char> scratch(kRefillBytes);
    for (auto _ : state) {
        if (file->read(scratch.data(), kRefillBytes) < kRefillBytes)
            file->reset();
        benchmark::DoNotOptimize(scratch.data());
    }
    state.SetBytesProcessed(state.iterations() * kRefillBytes);
}
BENCHMARK(BM_OggSoundFileRefill);

struct Memory
{
    const std::string* bytes;
    size_t position;
};

size_t memoryRead(void* buffer, size_t size, size_t count, void* source)
{
    auto* memory = static_cast<Memory*>(source);
    // Hands out whole items only: with 10 bytes left and a size of 4, two items or 8 bytes.
    // position never passes the end, which keeps the subtraction from wrapping; at the end the
    // result is 0.
    const size_t items = std::min(count, (memory->bytes->size() - memory->position) / size);
    std::memcpy(buffer, memory->bytes->data() + memory->position, items * size);
    memory->position += items * size;
    return items;
}

int memorySeek(void* source, ogg_int64_t offset, int whence)
{
    auto* memory = static_cast<Memory*>(source);
    const auto end = static_cast<ogg_int64_t>(memory->bytes->size());
    const ogg_int64_t origin = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(memory->position) : end;
    // The end itself is a valid target. With 100 bytes and position 40, SEEK_CUR by -50 gives -10
    // and is refused, leaving position as it was.
    if (origin + offset < 0 || origin + offset > end)
        return -1;
    memory->position = static_cast<size_t>(origin + offset);
    return 0;
}

long memoryTell(void* source)
{
    return static_cast<long>(static_cast<Memory*>(source)->position);
}

// What the refill costs with vorbisfile alone: the same loop over ov_read.
void BM_VorbisfileMemoryRefill(benchmark::State& state)
{
    Memory memory{&thirtySecondsOfStereo(), 0};
    OggVorbis_File vorbis{};
    // The null close callback leaves memory to this function, which owns it.
    if (ov_open_callbacks(&memory, &vorbis, nullptr, 0, {memoryRead, memorySeek, nullptr, memoryTell}) != 0) {
        state.SkipWithError("the tone does not open");
        return;
    }
    std::vector<char> scratch(kRefillBytes);
    for (auto _ : state) {
        long total = 0;
        // ov_read may return far fewer bytes than asked, so it is called until the buffer is full;
        // 0 at the end of the stream and negative errors both stop the refill. The arguments 0, 2,
        // 1 ask for little-endian, 16-bit, signed samples.
        while (total < kRefillBytes) {
            int section = 0;
            const long result = ov_read(&vorbis, scratch.data() + total, static_cast<int>(kRefillBytes - total), 0, 2, 1, &section);
            if (result <= 0)
                break;
            total += result;
        }
        if (total < kRefillBytes)
            ov_pcm_seek(&vorbis, 0);
        benchmark::DoNotOptimize(scratch.data());
    }
    ov_clear(&vorbis);
    state.SetBytesProcessed(state.iterations() * kRefillBytes);
}
BENCHMARK(BM_VorbisfileMemoryRefill);

}
