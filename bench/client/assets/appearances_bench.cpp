// Loading an asset catalog of 30,000 objects, beside the protobuf parse of
// its appearances file alone (on the heap, and into an arena as the loader
// parses).

#include <client/assets/spriteappearances.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <framework/resources/resourcemanager.h>

#include <support/catalogwriter.h>

#include <benchmark/benchmark.h>
#include <google/protobuf/arena.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Times the asset loader against two bare protobuf parses of the same appearances file.
// CatalogScene writes a synthetic catalog into a temporary directory, mounts it and sets up the
// global managers, and its destructor undoes that; each benchmark builds one before its timed
// loop. The scenes share g_resources, g_game and g_things, so only one may be alive at a time.
constexpr uint32_t kObjects = 30000;

// Objects of one to four frames, flagged as items commonly are, in a file
// system of their own.
class CatalogScene
{
public:
    CatalogScene()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so the pattern has to be a writable
        // local.
        m_dir = mkdtemp(pattern.data());
        CatalogWriter writer = CatalogWriter::fixture();
        for (uint32_t id = 102; id < 100 + kObjects; ++id) {
            // The object must come with a frame group already in it, as mutable_frame_group(0)
            // replaces an entry and cannot add one. Id 107, for example, gets the arguments 2, 2,
            // 1, 2 and 8.
            auto& object = writer.object(id);
            object.set_name("object");
            *object.mutable_frame_group(0) = CatalogWriter::frameGroup(1 + id % 2, 1 + id % 3 / 2, 1, 1 + static_cast<int>(id % 4 / 3), 1 + id % 100);
            auto& flags = *object.mutable_flags();
            flags.set_take(id % 2 == 0);
            flags.set_unpass(id % 3 == 0);
            if (id % 5 == 0)
                flags.mutable_market()->set_category(zembra::protobuf::appearances::ITEM_CATEGORY_TOOLS);
            if (id % 7 == 0)
                flags.mutable_light()->set_brightness(2);
        }
        // Every stream is a temporary, closed and so flushed at the end of its statement, before
        // anything reads the files.
        for (const auto& [name, bytes] : writer.files())
            std::ofstream(m_dir / name, std::ios::binary) << bytes;
        m_appearances = writer.appearances.SerializeAsString();
        g_resources.init(nullptr);
        g_resources.addSearchPath(m_dir.string());
        g_game.setClientVersion(1300);
        g_things.init();
    }
    ~CatalogScene()
    {
        g_spriteAppearances.unload();
        g_things.terminate();
        g_resources.terminate();
        // Removed last, once the managers that read from the directory are shut down.
        std::filesystem::remove_all(m_dir);
    }
    const std::string& appearancesFile() const { return m_appearances; }

private:
    std::filesystem::path m_dir;
    std::string m_appearances;
};

void BM_LoadAppearances(benchmark::State& state)
{
    const CatalogScene scene;
    for (auto _ : state)
        benchmark::DoNotOptimize(g_things.loadAppearances("/"));
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LoadAppearances)->Unit(benchmark::kMillisecond);

void BM_ParseAppearancesBaseline(benchmark::State& state)
{
    const CatalogScene scene;
    for (auto _ : state) {
        // Made anew in each round, so freeing the message is timed along with reading the file and
        // parsing.
        zembra::protobuf::appearances::Appearances appearances;
        benchmark::DoNotOptimize(appearances.ParseFromString(g_resources.readFileContents("/appearances.dat")));
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ParseAppearancesBaseline)->Unit(benchmark::kMillisecond);

// The same parse into an arena, as the loader parses: what the load adds to
// the parse it makes.
void BM_ParseAppearancesArenaBaseline(benchmark::State& state)
{
    const CatalogScene scene;
    for (auto _ : state) {
        google::protobuf::ArenaOptions options;
        options.start_block_size = 64 * 1024;
        options.max_block_size = 1024 * 1024;
        // The arena owns the message, so nothing deletes it: its memory goes when the arena leaves
        // scope, inside the timed round.
        google::protobuf::Arena arena(options);
        auto* appearances = google::protobuf::Arena::CreateMessage<zembra::protobuf::appearances::Appearances>(&arena);
        benchmark::DoNotOptimize(appearances->ParseFromString(g_resources.readFileContents("/appearances.dat")));
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ParseAppearancesArenaBaseline)->Unit(benchmark::kMillisecond);

} // namespace
