// The item ambience around the local player: one single step, which scans
// only the tiles that can change, beside the full rescan of the audible
// square that a jump costs, in the same world: an audible radius of 16
// tiles and 200 emitting tiles around the player, on OpenAL's null output.

#include <support/oggwriter.h>
#include <support/soundbankwriter.h>

#include <framework/resources/resourcemanager.h>
#include <framework/sound/soundmanager.h>
#include <framework/sound/soundworld.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// Times how SoundManager keeps item loops up to date around the player. AmbienceBench builds a
// temporary sound catalogue and a fixed-seed set of tiles, then runs one update, so that the first
// scan stays out of the timed loops. The manager gets the player's position and the items on tiles
// through the SoundWorld interface. One benchmark moves the player to and fro; the other stands
// still and requests rescans. Both check the ambient sources after the loop, so a run without the
// expected result reports an error.
constexpr Position kAmbienceBenchPlayer{1000, 1000, 7};
constexpr int kAmbienceBenchRadius = 16;
constexpr int kEmittingTiles = 200;

class AmbienceBenchWorld : public SoundWorld
{
public:
    std::optional<Position> getLocalPlayerPosition() const override { return player; }
    std::vector<uint32_t> getItemIdsAt(const Position& position) const override
    {
        const auto tile = tiles.find(position);
        return tile != tiles.end() ? tile->second : std::vector<uint32_t>();
    }

    Position player = kAmbienceBenchPlayer;
    std::unordered_map<Position, std::vector<uint32_t>> tiles;
};

// A sound manager on the null output with a catalogue of four ambiences
// (reaching 16, 12, 8 and 4 tiles) and their loops, and the world around
// the player.
class AmbienceBench
{
public:
    AmbienceBench()
    {
        setenv("ALSOFT_DRIVERS", "null", 0);
        std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        SoundBankWriter bank;
        bank.sound(1, "/loop.ogg");
        // Ids 1 to 4 tie items 101 to 104 to reaches of 16, 12, 8 and 4 in that order.
        for (uint32_t id = 1; id <= 4; ++id)
            bank.ambience(id, {100 + id}, {{1, 1}}, 20 - 4 * id);
        std::ofstream(m_dir / "loop.ogg", std::ios::binary) << encodeOggTone({.frames = framesOf(0.2, 44100)});
        std::ofstream(m_dir / "bank.dat", std::ios::binary) << bank.bytes();
        std::ofstream(m_dir / "catalog-sound.json") << soundCatalogJson({{"sounds", "bank.dat"}});
        g_resources.init(nullptr);
        g_resources.addSearchPath(m_dir.string());

        std::mt19937 random(2024);
        std::uniform_int_distribution<int> offset(-kAmbienceBenchRadius, kAmbienceBenchRadius);
        std::uniform_int_distribution<uint32_t> item(101, 104);
        // Counts distinct tiles: a position drawn twice gets a second item and does not bring the
        // loop nearer its end.
        while (static_cast<int>(world.tiles.size()) < kEmittingTiles) {
            const int dx = offset(random);
            const int dy = offset(random);
            // Keeps a disc out of the square: (16, 0) gives 256 and stays, (12, 11) gives 265 and
            // is drawn again.
            if (dx * dx + dy * dy <= kAmbienceBenchRadius * kAmbienceBenchRadius)
                world.tiles[Position(kAmbienceBenchPlayer.x + dx, kAmbienceBenchPlayer.y + dy, 7)].push_back(item(random));
        }

        sounds.setWorld(&world);
        sounds.init();
        sounds.preload("/loop");
        sounds.loadClientFiles("/");
        sounds.updateItemAmbience();
    }
    ~AmbienceBench()
    {
        // The sounds stop before the resource system and the files under it go away.
        sounds.terminate();
        g_resources.terminate();
        std::filesystem::remove_all(m_dir);
    }

    AmbienceBench(const AmbienceBench&) = delete;
    AmbienceBench& operator=(const AmbienceBench&) = delete;

    // Declared before sounds, so that it is destroyed after the manager that was given its
    // address.
    AmbienceBenchWorld world;
    SoundManager sounds;

private:
    std::filesystem::path m_dir;
};

void BM_AmbienceStep(benchmark::State& state)
{
    AmbienceBench bench;
    const Position sides[] = {kAmbienceBenchPlayer, Position(kAmbienceBenchPlayer.x + 1, kAmbienceBenchPlayer.y + 1, 7)};
    size_t side = 0;
    for (auto _ : state) {
        const Position from = sides[side];
        side ^= 1;
        // The world has to move first, so that getLocalPlayerPosition already gives the new
        // position when the manager is told of the step.
        bench.world.player = sides[side];
        bench.sounds.onLocalPlayerMoved(sides[side], from);
    }
    if (bench.sounds.isAmbienceRescanRequested() || bench.sounds.getItemAmbientSources().size() != 4)
        state.SkipWithError("the steps were not incremental");
}
BENCHMARK(BM_AmbienceStep);

void BM_AmbienceRescan(benchmark::State& state)
{
    AmbienceBench bench;
    for (auto _ : state) {
        bench.sounds.requestAmbienceRescan();
        bench.sounds.updateItemAmbience();
    }
    if (bench.sounds.getItemAmbientSources().size() != 4)
        state.SkipWithError("the loops did not play");
}
BENCHMARK(BM_AmbienceRescan);

}
