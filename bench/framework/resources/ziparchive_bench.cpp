// Packing and unpacking a module's worth of scripts in memory; packing is
// bounded by deflate, unpacking should run at inflate speed.

#include <framework/resources/ziparchive.h>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

namespace {

// A module's worth of scripts: many small, compressible files.
ZipArchive::Files scriptFiles(size_t count, size_t size)
{
    ZipArchive::Files files;
    for (size_t i = 0; i < count; ++i) {
        std::string contents;
        while (contents.size() < size)
            contents += fmt::format("local value{} = compute({}, '{}')\n", contents.size(), i, contents.size() * 31);
        contents.resize(size);
        files.emplace(fmt::format("modules/game_{}/script{}.lua", i % 8, i), std::move(contents));
    }
    return files;
}

void BM_CreateArchive(benchmark::State& state)
{
    const auto files = scriptFiles(static_cast<size_t>(state.range(0)), 64 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZipArchive::createArchive(files));
    state.SetBytesProcessed(state.iterations() * state.range(0) * 64 * 1024);
}
BENCHMARK(BM_CreateArchive)->Arg(8)->Arg(128);

void BM_DecompressArchive(benchmark::State& state)
{
    const std::string archive = ZipArchive::createArchive(scriptFiles(static_cast<size_t>(state.range(0)), 64 * 1024));
    const ZipArchive::FileSource noFiles{[](const std::string&) { return false; }, [](const std::string&) { return std::string(); }};
    for (auto _ : state)
        benchmark::DoNotOptimize(ZipArchive::decompressArchive(archive, noFiles));
    state.SetBytesProcessed(state.iterations() * state.range(0) * 64 * 1024);
}
BENCHMARK(BM_DecompressArchive)->Arg(8)->Arg(128);

}
