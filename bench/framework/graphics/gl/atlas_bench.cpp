// Placing the sprites of a play session into atlas layers: best fit over the
// free rectangles with reuse of given-up regions, against a trivial shelf
// packer that reuses given-up cells the same way.

#include <framework/graphics/gl/atlasregion.h>
#include <framework/graphics/gl/atlasspace.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int kLayerSize = 2048;
constexpr int kSprites = 10000;

// Place a sprite, or release the one at a live index.
struct Operation
{
    bool place;
    int side;
    size_t victim;
};

// 10,000 sprites, three in four of 32 x 32 and the rest 64 x 64; after each
// placement, one live sprite in four is released again.
const std::vector<Operation>& session()
{
    static const std::vector<Operation> operations = [] {
        std::mt19937 random(20240611);
        std::uniform_int_distribution<int> percent(0, 99);
        std::vector<Operation> list;
        size_t live = 0;
        for (int i = 0; i < kSprites; ++i) {
            list.push_back({true, percent(random) < 75 ? 32 : 64, 0});
            ++live;
            if (percent(random) < 25) {
                list.push_back({false, 0, std::uniform_int_distribution<size_t>(0, live - 1)(random)});
                --live;
            }
        }
        return list;
    }();
    return operations;
}

// Both packers keep their live sprites in a list reserved up front, so that
// its growth is not what is measured.
class BestFitPacker
{
public:
    BestFitPacker() { m_live.reserve(kSprites); }

    void place(int side)
    {
        std::unique_ptr<AtlasRegion> region = m_space.reuseInactive(side, side);
        if (!region) {
            std::optional<FreeRect> cell = m_space.take(side, side);
            if (!cell) {
                m_space.addLayer(m_layers++, kLayerSize, kLayerSize);
                cell = m_space.take(side, side);
            }
            region = std::make_unique<AtlasRegion>();
            region->x = cell->x;
            region->y = cell->y;
            region->layer = cell->layer;
            region->width = side;
            region->height = side;
        }
        m_live.push_back(std::move(region));
    }

    void release(size_t index)
    {
        std::swap(m_live[index], m_live.back());
        m_space.keepInactive(std::move(m_live.back()));
        m_live.pop_back();
    }

    int layers() const { return m_layers; }

private:
    AtlasSpace m_space;
    std::vector<std::unique_ptr<AtlasRegion>> m_live;
    int m_layers = 0;
};

class ShelfPacker
{
public:
    ShelfPacker() { m_live.reserve(kSprites); }

    void place(int side)
    {
        std::vector<Cell>& reusable = m_released[side];
        if (!reusable.empty()) {
            m_live.push_back(reusable.back());
            reusable.pop_back();
            return;
        }
        m_live.push_back(placeOnShelf(side));
    }

    void release(size_t index)
    {
        std::swap(m_live[index], m_live.back());
        m_released[m_live.back().side].push_back(m_live.back());
        m_live.pop_back();
    }

    int layers() const { return m_layer + 1; }

private:
    struct Cell
    {
        int x, y, layer, side;
    };
    struct Shelf
    {
        int y, used;
    };

    // One open shelf per sprite height; a layer too full for a new shelf
    // makes the next layer current.
    Cell placeOnShelf(int side)
    {
        auto shelf = m_openShelves.find(side);
        if (shelf == m_openShelves.end() || shelf->second.used + side > kLayerSize) {
            if (m_top + side > kLayerSize) {
                ++m_layer;
                m_top = 0;
                m_openShelves.clear();
            }
            shelf = m_openShelves.insert_or_assign(side, Shelf{m_top, 0}).first;
            m_top += side;
        }
        const Cell cell{shelf->second.used, shelf->second.y, m_layer, side};
        shelf->second.used += side;
        return cell;
    }

    std::map<int, Shelf> m_openShelves;
    int m_top = 0;
    int m_layer = 0;
    std::vector<Cell> m_live;
    std::map<int, std::vector<Cell>> m_released;
};

template<typename Packer>
void runSession(benchmark::State& state)
{
    const std::vector<Operation>& operations = session();
    int layers = 0;
    for (auto _ : state) {
        Packer packer;
        for (const Operation& operation : operations) {
            if (operation.place)
                packer.place(operation.side);
            else
                packer.release(operation.victim);
        }
        layers = packer.layers();
        benchmark::DoNotOptimize(layers);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(operations.size()));
    state.counters["layers"] = layers;
}

void BM_BaselineShelfPacker(benchmark::State& state)
{
    runSession<ShelfPacker>(state);
}

void BM_AtlasBestFitPlacement(benchmark::State& state)
{
    runSession<BestFitPacker>(state);
}

BENCHMARK(BM_BaselineShelfPacker);
BENCHMARK(BM_AtlasBestFitPlacement);

} // namespace
